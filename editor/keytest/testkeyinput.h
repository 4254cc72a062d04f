#pragma once
// What the key test page hands to the test key builder: plain copies of the question tree,
// the taxon table and a view of the matrix grid's values. No widgets.

#include "editor/matrix/matrixgrid.h"
#include "editor/questions/treerows.h"
#include "identify/testkey.h"

namespace db {
class TableView;
}

namespace editor {

// The tree with the group's top node first, then the rows in pre-order.
std::vector<identify::TestTreeNode> testTree(const QString &topText, const TreeRows &rows);
// The taxa of the taxon table in its order.
std::vector<identify::TestTaxon> testTaxa(const db::TableView &taxa);

// The grid's cells for the test key: answer option a is the a-th answer row of the grid,
// taxon t the grid column of its taxon id (column t + 1 while the grid and the taxon table
// agree). Cells the grid has no place for read as empty.
class GridTestValues : public identify::TestValues {
public:
    GridTestValues(const MatrixGrid &grid, const std::vector<identify::TestTaxon> &taxa);
    std::string_view cell(int taxon, int answer, std::string &scratch) const override;

private:
    const MatrixGrid &m_grid;
    std::vector<int> m_answerRows;
    std::vector<int> m_columns;
};

} // namespace editor
