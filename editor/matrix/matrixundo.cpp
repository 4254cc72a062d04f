/*
 * Keeps undo data for grid edits in a compact form. CellSnapshot packs a set of cell texts into
 * runs of grid positions plus one code byte per cell, and holds texts that do not fit a code
 * beside them. CellsCommand keeps one snapshot. On undo or redo it writes that snapshot into the
 * model through setCells and keeps the texts it replaced as its new snapshot. m_applied makes the
 * redo that comes with the push do nothing.
 */
#include "editor/matrix/matrixundo.h"

#include <algorithm>

namespace editor {

CellSnapshot CellSnapshot::fromEdits(const CellEdits &edits, const MatrixGrid &grid)
{
    struct Entry {
        std::size_t index;
        std::size_t order;
    };
    std::vector<Entry> entries;
    entries.reserve(edits.size());
    // Edits that name a heading or a place outside the grid are dropped.
    for (std::size_t i = 0; i < edits.size(); ++i)
        if (grid.isDataCell(edits[i].col, edits[i].row))
            entries.push_back({grid.index(edits[i].col, edits[i].row), i});
    // Ascending grid positions, so that a column, a row or a block makes few runs; of two
    // entries for one cell the earlier is kept.
    const auto before = [](const Entry &a, const Entry &b) { return a.index != b.index ? a.index < b.index : a.order < b.order; };
    // The sort uses the edit's order as a tie-breaker, so std::unique keeps the earliest entry for
    // each cell. With edits (5, "a"), (2, ""), (5, "b"), the entries sort as (2,1), (5,0), (5,2),
    // and cell 5 keeps "a".
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::sort(entries.begin(), entries.end(), before);
    entries.erase(std::unique(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.index == b.index; }),
                  entries.end());

    CellSnapshot s;
    s.m_codes.reserve(entries.size());
    for (const Entry &e : entries) {
        const QString &text = edits[e.order].text;
        // An empty text gets code 0. A single character from 1 to kSideTable - 1 is its own code.
        // Anything else gets kSideTable, and its text is stored in m_long under its position in
        // m_codes.
        std::uint8_t code = CellStore::kSideTable;
        if (text.isEmpty())
            code = 0;
        else if (text.size() == 1 && text.at(0).unicode() > 0 && text.at(0).unicode() < CellStore::kSideTable)
            code = static_cast<std::uint8_t>(text.at(0).unicode());
        if (code == CellStore::kSideTable)
            s.m_long.emplace_back(static_cast<std::uint32_t>(s.m_codes.size()), text);
        s.m_codes.push_back(code);

        // A run of one takes any gap as its stride. A longer run grows only on an equal gap.
        // Positions 3, 10, 17, 18 give the run {3, count 3, stride 7} and then a new run {18}.
        // Sorted, unique positions keep e.index above last.
        if (!s.m_runs.empty()) {
            Run &run = s.m_runs.back();
            const std::size_t last = run.start + static_cast<std::size_t>(run.count - 1) * run.stride;
            if (run.count == 1 && e.index - last <= UINT32_MAX) {
                run.stride = static_cast<std::uint32_t>(e.index - last);
                run.count = 2;
                continue;
            }
            if (e.index - last == run.stride && run.count < UINT32_MAX) {
                ++run.count;
                continue;
            }
        }
        s.m_runs.push_back({e.index, 1, 1});
    }
    // bytes() counts capacity, so spare run slots are released.
    s.m_runs.shrink_to_fit();
    return s;
}

CellEdits CellSnapshot::toEdits(const MatrixGrid &grid) const
{
    CellEdits edits;
    edits.reserve(m_codes.size());
    // Positions are decoded column-major, with dataRows cells per column: with 40 rows, index 85
    // gives column 3, row 6. max(1, …) keeps an empty grid from dividing by zero.
    const std::size_t rows = static_cast<std::size_t>(std::max(1, grid.dataRows()));
    std::size_t k = 0;
    auto nextLong = m_long.begin();
    for (const Run &run : m_runs) {
        for (std::uint32_t i = 0; i < run.count; ++i, ++k) {
            const std::size_t index = run.start + static_cast<std::size_t>(i) * run.stride;
            const int col = static_cast<int>(index / rows) + 1;
            const int row = static_cast<int>(index % rows) + 1;
            const std::uint8_t code = m_codes[k];
            QString text;
            // m_long is in ascending code position, the same order in which the codes are walked,
            // so one iterator serves all runs.
            if (code == CellStore::kSideTable) {
                text = nextLong->second;
                ++nextLong;
            } else if (code != 0) {
                text = QString(QChar(code));
            }
            edits.push_back({col, row, std::move(text)});
        }
    }
    return edits;
}

std::size_t CellSnapshot::bytes() const
{
    std::size_t n = m_runs.capacity() * sizeof(Run) + m_codes.capacity() + m_long.capacity() * sizeof(m_long[0]);
    for (const auto &l : m_long)
        n += static_cast<std::size_t>(l.second.size()) * sizeof(QChar);
    return n;
}

CellsCommand::CellsCommand(MatrixModel &model, const CellEdits &undo, const QString &text)
    : QUndoCommand(text), m_model(model), m_held(CellSnapshot::fromEdits(undo, model.grid()))
{
}

void CellsCommand::swap()
{
    // setCells returns what undoes this change, and that becomes the snapshot for the opposite
    // step.
    const CellEdits back = m_model.setCells(m_held.toEdits(m_model.grid()));
    m_held = CellSnapshot::fromEdits(back, m_model.grid());
}

void CellsCommand::undo()
{
    if (!m_applied)
        return;
    swap();
    m_applied = false;
}

void CellsCommand::redo()
{
    if (m_applied) // the push after the edit itself
        return;
    swap();
    m_applied = true;
}

} // namespace editor
