#pragma once
// Reading a group's matrix from ATTRS into a grid and saving the grid back by comparing it
// with what is stored. Plain functions on a connection and its transactions; the matrix
// page adds the cursor, the progress window and the messages.

#include "editor/matrix/matrixgrid.h"

#include <functional>

namespace db {
class TableView;
}
namespace fb {
class Database;
class Transaction;
} // namespace fb

namespace editor {

// The taxon columns in the order of the taxon table (Latin name), from its first row.
std::vector<TaxonColumn> taxonColumns(const db::TableView &taxa);

// Fills the grid's cells from the group's ATTRS rows. Rows are read in the order they were
// written, so of several rows for one (question, taxon) the newest fills the cell, and the
// save's snapshot meets the same one. Rows without a place in the grid are passed over.
void readStoredValues(MatrixGrid &grid, fb::Database &db, fb::Transaction &readOnly, qint64 groupId);

// What is stored for every cell of the grid, read the same way as the grid: the trimmed
// value, and whether the triple has a row at all (a blank row is updated in place, not
// given a second row).
class StoredSnapshot {
public:
    void read(const MatrixGrid &grid, fb::Database &db, fb::Transaction &readOnly, qint64 groupId);
    const CellStore &values() const { return m_values; }
    bool hasRow(std::size_t i) const { return m_hasRow[i]; }

private:
    CellStore m_values;
    std::vector<bool> m_hasRow;
};

struct SaveCounts {
    int updates = 0;
    int inserts = 0;
    int statements() const { return updates + inserts; }
};

// Writes every answer cell that differs from what is stored in the grid's group: an update
// where the triple has a row, an insert where it has none. One transaction through the write scope, both
// statements prepared once; a failure rolls everything back and throws. progress is called
// with each taxon column (1 .. ColCount - 1) before its cells are compared.
SaveCounts saveMatrix(const MatrixGrid &grid, fb::Database &db, fb::Transaction &readOnly,
                      fb::Transaction &readWrite,
                      const std::function<void(int column)> &progress = {});

} // namespace editor
