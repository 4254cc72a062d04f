#pragma once
// The character matrix of one group in memory: one row per question tree node below the
// top node, one column per taxon, and the value of every cell. Coordinates are those of
// the matrix grid: column 0 and row 0 are the headings, data cells start at (1, 1).
//
// Real keys reach 2,500 taxa x 8,000 answer options, so a cell is one byte: 0 for an empty
// cell, an ASCII character as itself, and a mark for the rare other text (a Latin-2 letter,
// or a stored value of several characters), which a side table holds.

#include "editor/questions/treerows.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace editor {

// A taxon column as the grid takes it from the taxon table.
struct TaxonColumn {
    qint64 id = 0;        // TAXNAME_ID
    QString name;         // TAXNAME_LAT
    bool exported = true; // EXPORT
};

// Texts of many cells at one byte per cell.
class CellStore {
public:
    // A cell's byte: 0 empty, below kSideTable the one ASCII character itself.
    static constexpr std::uint8_t kSideTable = 0x80;

    void reset(std::size_t count);
    std::size_t size() const { return m_codes.size(); }
    std::size_t bytes() const;

    QString text(std::size_t i) const;
    bool isEmpty(std::size_t i) const { return m_codes[i] == 0; }
    // True when the text is exactly this one character.
    bool isChar(std::size_t i, QChar c) const
    {
        return c.unicode() > 0 && c.unicode() < kSideTable ? m_codes[i] == c.unicode()
                                                            : m_codes[i] == kSideTable && m_long.value(i) == QString(c);
    }
    // Sets the text; true when it changed.
    bool setText(std::size_t i, const QString &text);
    // The same for Latin-2 bytes as the database delivers them (a one-byte ASCII value
    // takes no conversion).
    void setLatin2(std::size_t i, std::string_view bytes);
    // Text trimmed of blanks, as the save compares and writes it.
    QString trimmedText(std::size_t i) const;
    bool sameTrimmed(std::size_t i, const CellStore &other, std::size_t j) const;

    std::uint8_t code(std::size_t i) const { return m_codes[i]; }

private:
    std::vector<std::uint8_t> m_codes;
    QHash<std::size_t, QString> m_long;
};

class MatrixGrid {
public:
    // A grid without rows and columns, of no group.
    void clear();
    // The headings, kinds and id tables of a new grid for a group; every data cell empty.
    void setLayout(qint64 groupId, const QString &corner, const TreeRows &rows, const std::vector<TaxonColumn> &columns);
    // The group the grid was laid out for (0: none); a save writes there.
    qint64 groupId() const { return m_groupId; }

    // Counts include the heading row and column, as the grid counts them.
    int RowCount() const { return static_cast<int>(m_rowIds.size()) + 1; }
    int ColCount() const { return static_cast<int>(m_colIds.size()) + 1; }
    int dataRows() const { return RowCount() - 1; }
    int dataCols() const { return ColCount() - 1; }
    bool isDataCell(int col, int row) const { return col >= 1 && row >= 1 && col < ColCount() && row < RowCount(); }

    // What the grid shows at (col, row): the corner, a heading or a data cell.
    QString Cells(int col, int row) const;
    // The heading's flag: 1 when the taxon (row 0) or the question (column 0) is marked
    // for export, else 0.
    int Objects(int col, int row) const;

    const QString &cornerText() const { return m_corner; }
    // Question heading: "   " in front of an answer option's text.
    const QString &rowHeading(int row) const { return m_rowHeadings[static_cast<std::size_t>(row - 1)]; }
    const QString &colHeading(int col) const { return m_colHeadings[static_cast<std::size_t>(col - 1)]; }
    bool rowExported(int row) const { return m_rowExported[static_cast<std::size_t>(row - 1)]; }
    bool colExported(int col) const { return m_colExported[static_cast<std::size_t>(col - 1)]; }
    // An answer row: its node has no children (the tree's shape at the load decides). Only
    // answer rows take values; inner rows stay empty.
    bool isAnswerRow(int row) const { return row >= 1 && row < RowCount() && m_rowAnswer[static_cast<std::size_t>(row - 1)]; }

    // Question id of an answer row, 0 for an inner row; taxon id of a column.
    qint64 Kerdeskodok(int row) const { return m_rowIds[static_cast<std::size_t>(row - 1)]; }
    qint64 TaxonKodok(int col) const { return m_colIds[static_cast<std::size_t>(col - 1)]; }
    // The first answer row with this question id, the first column with this taxon id;
    // 0 when there is none (also for id 0: inner rows have no place for values).
    int FindKerdesRow(qint64 questionId) const { return m_rowOfId.value(questionId, 0); }
    int FindTaxonCol(qint64 taxonId) const { return m_colOfId.value(taxonId, 0); }

    // Data cells, col and row from 1.
    QString cell(int col, int row) const { return m_cells.text(index(col, row)); }
    bool cellIsEmpty(int col, int row) const { return m_cells.isEmpty(index(col, row)); }
    bool cellIs(int col, int row, QChar c) const { return m_cells.isChar(index(col, row), c); }
    std::uint8_t cellCode(int col, int row) const { return m_cells.code(index(col, row)); }
    bool setCell(int col, int row, const QString &text) { return m_cells.setText(index(col, row), text); }
    void setStoredLatin2(int col, int row, std::string_view bytes) { m_cells.setLatin2(index(col, row), bytes); }
    QString trimmedCell(int col, int row) const { return m_cells.trimmedText(index(col, row)); }

    const CellStore &cells() const { return m_cells; }
    // Cells are kept column by column: a taxon's values lie together, as the save, the
    // test key and the exports walk them.
    std::size_t index(int col, int row) const
    {
        return static_cast<std::size_t>(col - 1) * m_rowIds.size() + static_cast<std::size_t>(row - 1);
    }

private:
    qint64 m_groupId = 0;
    QString m_corner;
    std::vector<QString> m_rowHeadings;
    std::vector<bool> m_rowExported;
    std::vector<bool> m_rowAnswer;
    std::vector<qint64> m_rowIds;
    std::vector<QString> m_colHeadings;
    std::vector<bool> m_colExported;
    std::vector<qint64> m_colIds;
    QHash<qint64, int> m_rowOfId;
    QHash<qint64, int> m_colOfId;
    CellStore m_cells;
};

} // namespace editor
