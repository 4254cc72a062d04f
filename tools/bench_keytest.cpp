/*
 * Runs three editor benchmarks and writes one line for each. The first builds the key test's key
 * from the editor's in-memory working copies of a synthetic 2000 × 1000 key and compares it with
 * loading the finder's key from the database. The second undoes a fill of 10000 cells in one taxon
 * column. The third parses and applies a 1000 × 100 paste with its undo command. Each figure is
 * the median of five runs. A result that does not match what is expected throws
 * std::runtime_error.
 */
#include "tools/bench_keytest.h"

#include "db/schema.h"
#include "db/tableview.h"
#include "db/utree_dm.h"
#include "editor/keytest/testkeyinput.h"
#include "editor/matrix/cellclipboard.h"
#include "editor/matrix/matrixstore.h"
#include "editor/matrix/matrixundo.h"
#include "editor/matrix/questionrows.h"
#include "identify/loader.h"
#include "identify/testkey.h"
#include "tools/synthkey.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Builds a synthetic key in a new database. It then reads the taxon table, question rows and grid
// values into memory once, as the editor would, before any timing starts.
void benchTestKey(std::ostream &out, int taxa, int answers)
{
    QTemporaryDir dir;
    fb::Database db;
    db.params = connectionParams();
    fb::Transaction ddl(db, readWriteParams());
    schema::createKeyDatabase(db, ddl, dir.filePath(QStringLiteral("keytest.fdb")));
    db.setForcedWrites(false);
    const int group = synth::makeKey(db, {taxa, answers});
    fb::Transaction ro(db, readOnlyParams());
    ro.start();
    // Both queries use the same read-only transaction and are handed together to each key loader.
    fb::Query q1(db, ro), q2(db, ro);

    // The editor's working copies, in memory before the page is shown: the tree, the taxon
    // table and the grid.
    db::TableView taxonTable(db, ro, QStringLiteral("TAXONNAMES"),
                             {QStringLiteral("TAXNAME_ID"), QStringLiteral("TAXNAME_LAT"), QStringLiteral("TAXNAME_HUN"),
                              QStringLiteral("TAXNAME_LINK"), QStringLiteral("EXPORT")},
                             QStringLiteral("TAXNAME_ID"));
    taxonTable.setOrderBy(QStringLiteral("TAXNAME_LAT, TAXNAME_TAXGRP"));
    taxonTable.setFilter(QStringLiteral("taxname_taxgrp=%1").arg(group));
    // The taxon table is limited to the synthetic group and ordered by Latin name, then by group.
    taxonTable.setFiltered(true);
    taxonTable.open();
    const editor::TreeRows rows = editor::readQuestionRows(db, ro, group);
    editor::MatrixGrid grid;
    grid.setLayout(group, QStringLiteral("Synth"), rows, editor::taxonColumns(taxonTable));
    editor::readStoredValues(grid, db, ro, group);

    std::vector<double> test, finder;
    identify::Key finderKey, testKey;
    // This first load is not timed; it only brings the database pages into the cache.
    identify::loadFinderKey(finderKey, q1, q2, group); // warms the page cache for both
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // Each run rebuilds the tree, the taxon list and the grid values from memory before
        // building the test key. The timer is then restarted for the finder load alone.
        const auto tree = editor::testTree(QStringLiteral("Synth"), rows);
        const auto taxonList = editor::testTaxa(taxonTable);
        const editor::GridTestValues values(grid, taxonList);
        identify::buildTestKey(testKey, tree, taxonList, values, q1, q2, group);
        test.push_back(ms(t));
        t.start();
        identify::loadFinderKey(finderKey, q1, q2, group);
        finder.push_back(ms(t));
    }
    // Both keys must hold the same values and species, and the test key must have exactly one node
    // more than the finder's key.
    if (testKey.AttrList != finderKey.AttrList || testKey.SpeciesList != finderKey.SpeciesList ||
        testKey.nodes.size() != finderKey.nodes.size() + 1)
        throw std::runtime_error("the test key differs from the finder's key");
    const double a = median(test), b = median(finder);
    out << "test key " << taxa << "x" << answers << ": " << QString::number(a, 'f', 0).toStdString()
        << " ms, finder load " << QString::number(b, 'f', 0).toStdString() << " ms, ratio "
        << QString::number(a / b, 'f', 2).toStdString() << std::endl;
}

// A grid of `answers` answer rows below one inner row, `cols` taxa.
void layOut(editor::MatrixModel &model, int cols, int answers)
{
    editor::TreeRows rows;
    rows.push_back({1, 0, QStringLiteral("Kérdés"), 1, false, true});
    for (int r = 0; r < answers; ++r)
        rows.push_back({r + 2, 1, QStringLiteral("válasz"), 2, true, true});
    std::vector<editor::TaxonColumn> columns;
    for (int c = 0; c < cols; ++c)
        columns.push_back({c + 1, QStringLiteral("Taxon"), true});
    model.load([&](editor::MatrixGrid &g) { g.setLayout(1, QStringLiteral("Synth"), rows, columns); });
}

void benchUndoFill(std::ostream &out)
{
    editor::MatrixModel model;
    layOut(model, 50, 10000);
    QUndoStack stack;
    std::vector<double> undo;
    for (int run = 0; run < 5; ++run) {
        // What the popup fill of a taxon column sends through the page's funnel.
        editor::CellEdits fill;
        // Each run fills a different column (run + 1), and the value alternates between "-" and
        // "+".
        const QString value = run % 2 ? QStringLiteral("+") : QStringLiteral("-");
        for (int r = 2; r < model.grid().RowCount(); ++r)
            fill.push_back({run + 1, r, value});
        // setCells returns the edits that restore the cells' earlier values. The undo command is
        // built from those edits.
        const editor::CellEdits back = model.setCells(fill);
        stack.push(new editor::CellsCommand(model, back));
        QElapsedTimer t;
        t.start();
        // Only the undo is timed; the fill and the push are not.
        stack.undo();
        undo.push_back(ms(t));
        // After the undo, the filled column's first answer row must be empty again.
        if (!model.grid().cellIsEmpty(run + 1, 2))
            throw std::runtime_error("undo left the fill");
    }
    out << "undo fill 10000 cells: " << QString::number(median(undo), 'f', 1).toStdString() << " ms" << std::endl;
}

void benchPaste(std::ostream &out)
{
    QString text;
    for (int r = 0; r < 1000; ++r) {
        for (int c = 0; c < 100; ++c) {
            if (c)
                text += u'\t';
            // Cell texts cycle through "+", "-", "?" and "*" by (row + column) % 4. Tabs separate
            // the cells and each row ends with a newline.
            text += QChar(u"+-?*"[(r + c) % 4]);
        }
        text += u'\n';
    }
    std::vector<double> paste;
    for (int run = 0; run < 5; ++run) {
        editor::MatrixModel model;
        // A new, empty model is built for each run, so every pasted cell is a change. The 200 ×
        // 2000 grid is large enough to take the whole block.
        layOut(model, 200, 2000);
        QUndoStack stack;
        QElapsedTimer t;
        t.start();
        // The timing covers parsing the text, mapping it onto the grid at (3, 2), applying the
        // edits and pushing the undo command.
        const editor::PasteEdits edits = editor::pasteEdits(model.grid(), 3, 2, editor::parseCellText(text));
        const editor::CellEdits back = model.setCells(edits.edits);
        stack.push(new editor::CellsCommand(model, back));
        paste.push_back(ms(t));
        // 1000 rows × 100 cells must give 100000 restoring edits.
        if (back.size() != 100000)
            throw std::runtime_error("the paste did not change 1000 x 100 cells");
    }
    out << "paste 1000x100: " << QString::number(median(paste), 'f', 1).toStdString() << " ms" << std::endl;
}

} // namespace

void benchKeyTest(std::ostream &out)
{
    benchTestKey(out, 2000, 1000);
    benchUndoFill(out);
    benchPaste(out);
}
