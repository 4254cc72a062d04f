/*
 * Turns the editor's in-memory state into the plain inputs of the test key. testTree puts the
 * group's top node in front of the tree rows, and testTaxa copies four columns of the taxon table
 * row by row. GridTestValues maps test key coordinates (taxon index, answer index) onto grid
 * columns and answer rows. It looks both up once, in the constructor, and keeps a reference to the
 * grid, so the grid must outlive it and keep the layout it had then.
 */
#include "editor/keytest/testkeyinput.h"

#include "db/latin2.h"
#include "db/tableview.h"

#include <array>

namespace editor {

std::vector<identify::TestTreeNode> testTree(const QString &topText, const TreeRows &rows)
{
    std::vector<identify::TestTreeNode> tree;
    tree.reserve(rows.size() + 1);
    // The top node takes id 0 and depth 0; every row keeps its own id and depth.
    tree.push_back({topText, 0, 0});
    for (const TreeRow &r : rows)
        tree.push_back({r.text, r.id, r.depth});
    return tree;
}

std::vector<identify::TestTaxon> testTaxa(const db::TableView &taxa)
{
    const int idCol = taxa.columnIndex(QStringLiteral("TAXNAME_ID"));
    const int latCol = taxa.columnIndex(QStringLiteral("TAXNAME_LAT"));
    const int hunCol = taxa.columnIndex(QStringLiteral("TAXNAME_HUN"));
    const int linkCol = taxa.columnIndex(QStringLiteral("TAXNAME_LINK"));
    std::vector<identify::TestTaxon> out;
    out.reserve(static_cast<std::size_t>(taxa.rowCount()));
    for (int row = 0; row < taxa.rowCount(); ++row)
        out.push_back({taxa.value(row, idCol).toInt(), taxa.value(row, latCol).toString(),
                       taxa.value(row, hunCol).toString(), taxa.value(row, linkCol).toString()});
    return out;
}

GridTestValues::GridTestValues(const MatrixGrid &grid, const std::vector<identify::TestTaxon> &taxa) : m_grid(grid)
{
    // Row 0 is the heading row. Answer option a is the a-th leaf row in grid order, so inner rows
    // leave no gaps in the numbering.
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.isAnswerRow(r))
            m_answerRows.push_back(r);
    m_columns.reserve(taxa.size());
    for (const identify::TestTaxon &t : taxa)
        m_columns.push_back(grid.FindTaxonCol(t.id));
}

std::string_view GridTestValues::cell(int taxon, int answer, std::string &scratch) const
{
    // Every one-byte cell code below the side-table mark is the ASCII character itself.
    static const std::array<char, 128> ascii = [] {
        std::array<char, 128> a{};
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<char>(i);
        return a;
    }();
    if (taxon < 0 || static_cast<std::size_t>(taxon) >= m_columns.size() || answer < 0 ||
        static_cast<std::size_t>(answer) >= m_answerRows.size())
        return {};
    const int col = m_columns[static_cast<std::size_t>(taxon)];
    if (col < 1)
        return {};
    const int row = m_answerRows[static_cast<std::size_t>(answer)];
    const std::uint8_t code = m_grid.cellCode(col, row);
    if (code == 0)
        return {};
    if (code < CellStore::kSideTable)
        return std::string_view(&ascii[code], 1);
    try {
        const QByteArray bytes = latin2::fromUnicode(m_grid.cell(col, row));
        scratch.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } catch (const latin2::EncodingError &) {
        // A value the database could not store either counts as unknown.
        return {};
    }
    return scratch;
}

} // namespace editor
