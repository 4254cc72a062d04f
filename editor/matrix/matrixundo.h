#pragma once
// Undo of grid edits. A command holds, for the cells one edit changed, the texts they do not
// show now: before its undo the old texts, after it the new ones; undo and redo swap them
// with the grid's. Positions are kept as runs and texts at one byte per cell (longer or
// non-ASCII texts aside), so a fill of a column costs about one byte per changed cell and a
// change of the whole grid about one more grid's worth, never an object per cell.

#include "editor/matrix/matrixmodel.h"

#include <QUndoCommand>

#include <cstdint>
#include <vector>

namespace editor {

// Texts of a set of cells of one grid, compactly.
class CellSnapshot {
public:
    // The cells of the edits, each once (its first entry wins: the text it held before an
    // edit that named it twice).
    static CellSnapshot fromEdits(const CellEdits &edits, const MatrixGrid &grid);
    CellEdits toEdits(const MatrixGrid &grid) const;
    std::size_t cellCount() const { return m_codes.size(); }
    std::size_t bytes() const;

private:
    struct Run {
        std::size_t start = 0;   // grid index (MatrixGrid::index) of the first cell
        std::uint32_t count = 0;
        std::uint32_t stride = 1;
    };
    std::vector<Run> m_runs;
    std::vector<std::uint8_t> m_codes; // CellStore's coding: 0 empty, ASCII itself, kSideTable aside
    std::vector<std::pair<std::uint32_t, QString>> m_long; // by position in m_codes, ascending
};

// One grid edit on the undo stack. Created after the edit was applied, with what undoes it
// (MatrixModel::setCells' result); the first redo that QUndoStack::push makes does nothing.
class CellsCommand : public QUndoCommand {
public:
    CellsCommand(MatrixModel &model, const CellEdits &undo, const QString &text = {});
    void undo() override;
    void redo() override;
    const CellSnapshot &held() const { return m_held; }

private:
    void swap();
    MatrixModel &m_model;
    CellSnapshot m_held;
    bool m_applied = true;
};

} // namespace editor
