/*
 * Loads a group's ATTRS values into a MatrixGrid and writes the changed answer cells back.
 * taxonColumns builds the columns from the taxon table, and readStoredValues fills the grid's
 * cells. saveMatrix first reads a StoredSnapshot of the same rows in the same ATTR_ID order, then
 * compares each answer cell with it and sends an update or an insert. Both readers turn ids into
 * grid places through PlaceFinder and pass over any row whose row or column is not above 0.
 */
#include "editor/matrix/matrixstore.h"

#include "db/cursor.h"
#include "db/sqlhelpers.h"
#include "db/tableview.h"
#include "db/writescope.h"

namespace editor {

namespace {

// Ordered by ATTR_ID: with several rows for one triple, the grid and the save's snapshot
// must meet the same row last, or a save would overwrite a value nobody touched.
const QString kReadValuesSql =
    QStringLiteral("select a_ertek, a_kerdes_id, a_taxon_id from attrs where a_taxgrp_id=:ataxgrpid order by attr_id;");
// The same rows and order as kReadValuesSql, but the columns are question, taxon, value;
// StoredSnapshot::read takes them by these positions (0, 1, 2).
const QString kSnapshotSql =
    QStringLiteral("select a_kerdes_id,a_taxon_id,a_ertek from attrs where a_taxgrp_id=:ataxgrpid order by attr_id;");
// Matches every row of the triple, so when one (question, taxon) has several rows, all of them
// take the new value.
const QString kUpdateSql = QStringLiteral(
    "update attrs set a_ertek=:aertek where a_taxgrp_id=:ataxgrpid and a_kerdes_id=:akerdesid and a_taxon_id=:ataxonid;");
const QString kInsertSql = QStringLiteral(
    "insert into attrs (a_ertek,a_taxgrp_id,a_kerdes_id,a_taxon_id) values (:aertek, :ataxgrpid, :akerdesid, :ataxonid);");

// Maps ATTRS ids to grid places. The rows of one taxon mostly come together, so the last
// column found is tried first.
class PlaceFinder {
public:
    explicit PlaceFinder(const MatrixGrid &grid) : m_grid(grid) {}
    int row(qint64 questionId) const { return m_grid.FindKerdesRow(questionId); }
    // Looks the column up only when the taxon id changes: ids 7, 7, 7, 9 cost two FindTaxonCol
    // calls. An id of 0 matches the initial cache and gives column 0 without a lookup, which the
    // callers pass over.
    int col(qint64 taxonId)
    {
        if (taxonId != m_lastTaxon) {
            m_lastTaxon = taxonId;
            m_lastCol = m_grid.FindTaxonCol(taxonId);
        }
        return m_lastCol;
    }

private:
    const MatrixGrid &m_grid;
    qint64 m_lastTaxon = 0;
    int m_lastCol = 0;
};

} // namespace

std::vector<TaxonColumn> taxonColumns(const db::TableView &taxa)
{
    // The three column positions are found once, before the loop over the taxon rows.
    const int idCol = taxa.columnIndex(QStringLiteral("TAXNAME_ID"));
    const int latCol = taxa.columnIndex(QStringLiteral("TAXNAME_LAT"));
    const int exportCol = taxa.columnIndex(QStringLiteral("EXPORT"));
    std::vector<TaxonColumn> columns;
    columns.reserve(static_cast<std::size_t>(taxa.rowCount()));
    for (int row = 0; row < taxa.rowCount(); ++row) {
        TaxonColumn c;
        c.id = taxa.value(row, idCol).toLongLong();
        c.name = taxa.value(row, latCol).toString();
        c.exported = sql::readFlag(taxa.value(row, exportCol).toString());
        columns.push_back(std::move(c));
    }
    return columns;
}

void readStoredValues(MatrixGrid &grid, fb::Database &db, fb::Transaction &readOnly, qint64 groupId)
{
    // An empty grid has no place for any row, so the query is not run.
    if (grid.dataRows() == 0 || grid.dataCols() == 0)
        return;
    PlaceFinder find(grid);
    db::Cursor rows(db, readOnly, kReadValuesSql);
    rows.bind(QStringLiteral("ataxgrpid"), groupId);
    while (rows.next()) {
        const int r = find.row(rows.integer(1));
        const int c = find.col(rows.integer(2));
        // Row and column 0 are headings, so this skips them along with any id not found in the
        // grid. A later row for the same cell overwrites an earlier one.
        if (r > 0 && c > 0)
            grid.setStoredLatin2(c, r, rows.raw(0));
    }
}

void StoredSnapshot::read(const MatrixGrid &grid, fb::Database &db, fb::Transaction &readOnly, qint64 groupId)
{
    // Multiplied as size_t, so a large grid does not overflow int.
    const std::size_t cells = static_cast<std::size_t>(grid.dataRows()) * static_cast<std::size_t>(grid.dataCols());
    m_values.reset(cells);
    m_hasRow.assign(cells, false);
    if (cells == 0)
        return;
    PlaceFinder find(grid);
    db::Cursor rows(db, readOnly, kSnapshotSql);
    rows.bind(QStringLiteral("ataxgrpid"), groupId);
    while (rows.next()) {
        const int r = find.row(rows.integer(0));
        const int c = find.col(rows.integer(1));
        // Marks the triple as having a row even when its value is blank, so the save updates that
        // row instead of inserting a second one.
        if (r > 0 && c > 0) {
            const std::size_t i = grid.index(c, r);
            m_values.setLatin2(i, rows.raw(2));
            m_hasRow[i] = true;
        }
    }
}

SaveCounts saveMatrix(const MatrixGrid &grid, fb::Database &db, fb::Transaction &readOnly,
                      fb::Transaction &readWrite,
                      const std::function<void(int column)> &progress)
{
    const qint64 groupId = grid.groupId();
    StoredSnapshot stored;
    stored.read(grid, db, readOnly, groupId);

    SaveCounts counts;
    db::WriteScope scope(readWrite);
    fb::Query update(db, readWrite);
    fb::Query insert(db, readWrite);
    // ataxgrpid is bound once here and kept for every execution. The other parameters get
    // placeholder values before prepare and are set again for each cell.
    for (fb::Query *q : {&update, &insert}) {
        q->setSql(q == &update ? kUpdateSql : kInsertSql);
        q->setString(QStringLiteral("aertek"), QString());
        q->setInteger(QStringLiteral("ataxgrpid"), groupId);
        q->setInteger(QStringLiteral("akerdesid"), 0);
        q->setInteger(QStringLiteral("ataxonid"), 0);
        q->prepare();
    }

    // Collected once, so the loop over the columns does not test Kerdeskodok again for every
    // column. Rows whose code is not above 0 are never saved.
    std::vector<int> answerRows;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Kerdeskodok(r) > 0)
            answerRows.push_back(r);

    const CellStore &cells = grid.cells();
    for (int c = 1; c < grid.ColCount(); ++c) {
        if (progress)
            progress(c);
        for (const int r : answerRows) {
            const std::size_t i = grid.index(c, r);
            // A cell whose trimmed text equals the snapshot's is skipped. Both stores are indexed
            // by the same grid, so index i names the same cell in each.
            if (cells.sameTrimmed(i, stored.values(), i))
                continue;
            fb::Query &q = stored.hasRow(i) ? update : insert;
            q.setString(QStringLiteral("aertek"), cells.trimmedText(i));
            q.setInteger(QStringLiteral("akerdesid"), grid.Kerdeskodok(r));
            q.setInteger(QStringLiteral("ataxonid"), grid.TaxonKodok(c));
            q.execute();
            // The counter is chosen by which statement ran.
            ++(&q == &update ? counts.updates : counts.inserts);
        }
    }
    // Nothing is committed until every column has been compared.
    scope.commit();
    return counts;
}

} // namespace editor
