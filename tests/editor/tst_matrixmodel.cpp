// The matrix without widgets: the compact grid with its headings and id tables, the item
// model and its bulk edits, the question rows read from the database, and the load and the
// differential save on real database files.
#include "db/tableview.h"
#include "editor/matrix/matrixgrid.h"
#include "editor/matrix/matrixmodel.h"
#include "editor/matrix/matrixstore.h"
#include "editor/matrix/questionrows.h"
#include "tests/editor/matrixkey.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace editor;

namespace {

// Builds one tree row from the given fields; every other field of TreeRow, such as parentId and
// depth, keeps its default.
TreeRow node(qint64 id, const QString &text, bool leaf, bool exported = true)
{
    TreeRow r;
    r.id = id;
    r.text = text;
    r.leaf = leaf;
    r.exported = exported;
    return r;
}

// Rows: 1 "A" inner, 2 "   a1" (q 11), 3 "   a2" (q 12, not exported), 4 "B" inner,
// 5 "   b1" (q 11 again: first match wins), 6 "   c" (q 13).
TreeRows handRows()
{
    // The texts are given without indentation. The layout test shows that leaf headings come out
    // with three leading blanks and inner ones without. Ids 11 and 12 are reused on purpose to
    // test lookup.
    return {node(1, QStringLiteral("A"), false), node(11, QStringLiteral("a1"), true),
            node(12, QStringLiteral("a2"), true, false), node(2, QStringLiteral("B"), false),
            node(11, QStringLiteral("b1"), true), node(13, QStringLiteral("c"), true)};
}

std::vector<TaxonColumn> handColumns()
{
    // Each column is id, Latin name, export flag: Acer (7) is not exported, Betula (5) and
    // Carpinus (9) are.
    return {{7, QStringLiteral("Acer"), false}, {5, QStringLiteral("Betula"), true}, {9, QStringLiteral("Carpinus"), true}};
}

// The taxon table of the editor, filtered to a group and ordered by Latin name.
class TaxonTable {
public:
    // A view over TAXONNAMES that reads the id, the Latin name and the export flag, keyed by
    // TAXNAME_ID.
    db::TableView view;
    TaxonTable(TestDb &db, int group)
        : view(db.db, db.ro, QStringLiteral("TAXONNAMES"),
               {QStringLiteral("TAXNAME_ID"), QStringLiteral("TAXNAME_LAT"), QStringLiteral("EXPORT")}, QStringLiteral("TAXNAME_ID"))
    {
        // Rows come ordered by Latin name. The filter keeps one group and takes effect only once
        // setFiltered(true) is set, before open().
        view.setOrderBy(QStringLiteral("TAXNAME_LAT, TAXNAME_TAXGRP"));
        view.setFilter(QStringLiteral("taxname_taxgrp=%1").arg(group));
        view.setFiltered(true);
        view.open();
    }
};

// A grid of group 1 read as the page reads it.
MatrixGrid loadGrid(TestDb &db)
{
    // Rows come from the question tree and columns from the group's taxa, in the same order the
    // page uses. Stored values are then read into the cells, so this grid is what the user would
    // see.
    TaxonTable taxa(db, 1);
    MatrixGrid g;
    g.setLayout(1, QStringLiteral("Fák"), readQuestionRows(db.db, db.ro, 1), taxonColumns(taxa.view));
    readStoredValues(g, db.db, db.ro, 1);
    return g;
}

class MatrixDb {
public:
    TestDb db;
    // Declared after db, so it is constructed after the database it uses; members are initialised
    // in the order they are declared.
    fb::Transaction rw{db.db, readWriteTransactionParams()};
    MatrixDb()
    {
        seedGroups(db);
        seedMatrixKey(db);
    }
    // Compares the grid with what is stored, reading through db.ro and writing through rw. It
    // returns the counts of updates and inserts it sent.
    SaveCounts save(const MatrixGrid &g) { return saveMatrix(g, db.db, db.ro, rw); }
};

} // namespace

class TestMatrixModel : public QObject {
    Q_OBJECT
private slots:
    void layoutHeadingsAndIds();
    void findFirstMatchAndNoPlaceForZero();
    void cellStoreTexts_data();
    void cellStoreTexts();
    void cellStoreLatin2_data();
    void cellStoreLatin2();
    void modelPassesTheTester();
    void setCellsReturnsUndoAndNotifiesOnce();
    void setCellsWithoutChangeIsSilent();
    void cellsInReadsABlock();
    void failedLoadLeavesAnEmptyGrid();

    void questionRowsFollowOrderAndParents();
    void loadReadsTheStoredValues();
    void loadEmptyGroupsKeepHeadings();
    void unchangedSaveSendsNothing();
    void saveUpdatesAndInserts();
    void clearedCellKeepsItsRow();
    void refilledCellUpdatesItsBlankRow();
    void duplicateRowsLastWinsAndStayUntouched();
    void longStoredValueIsKeptUnlessChanged();
    void innerRowsAreNeverWritten();
    void failedSaveUnderALockCommitsNothing();
};

void TestMatrixModel::layoutHeadingsAndIds()
{
    MatrixGrid g;
    g.setLayout(3, QStringLiteral("Fák"), handRows(), handColumns());
    QCOMPARE(g.groupId(), 3);
    // Six tree rows plus heading row 0 give 7 rows; three taxa plus heading column 0 give 4
    // columns.
    QCOMPARE(g.RowCount(), 7);
    QCOMPARE(g.ColCount(), 4);
    // Cells takes column first: (0, r) is a row heading, (c, 0) a column heading, and (0, 0) the
    // group's name.
    QCOMPARE(g.Cells(0, 0), QStringLiteral("Fák"));
    QCOMPARE(g.Cells(0, 1), QStringLiteral("A"));
    QCOMPARE(g.Cells(0, 2), QStringLiteral("   a1"));
    QCOMPARE(g.Cells(0, 6), QStringLiteral("   c"));
    QCOMPARE(g.Cells(1, 0), QStringLiteral("Acer"));
    QCOMPARE(g.Cells(3, 0), QStringLiteral("Carpinus"));
    QCOMPARE(g.Cells(2, 2), QString());
    // Export flags in the headings' slots.
    QCOMPARE(g.Objects(1, 0), 0);
    QCOMPARE(g.Objects(2, 0), 1);
    QCOMPARE(g.Objects(0, 2), 1);
    QCOMPARE(g.Objects(0, 3), 0);
    QCOMPARE(g.Objects(2, 2), 0);
    // Id tables: 0 for inner rows.
    const std::vector<qint64> rowIds{0, 11, 12, 0, 11, 13};
    for (int r = 1; r < g.RowCount(); ++r) {
        QCOMPARE(g.Kerdeskodok(r), rowIds[static_cast<size_t>(r - 1)]);
        QCOMPARE(g.isAnswerRow(r), rowIds[static_cast<size_t>(r - 1)] != 0);
    }
    QCOMPARE(g.TaxonKodok(1), 7);
    QCOMPARE(g.TaxonKodok(3), 9);
}

void TestMatrixModel::findFirstMatchAndNoPlaceForZero()
{
    MatrixGrid g;
    g.setLayout(1, QString(), handRows(), handColumns());
    // Lookups return the first row or column whose id matches, and 0 when none does. Inner rows
    // store 0, so the inner question 1 is never found, and asking for 0 also gives 0, not an inner
    // row.
    QCOMPARE(g.FindKerdesRow(11), 2); // also on row 5: the first one wins
    QCOMPARE(g.FindKerdesRow(13), 6);
    QCOMPARE(g.FindKerdesRow(1), 0);  // an inner question has no place for values
    QCOMPARE(g.FindKerdesRow(0), 0);
    QCOMPARE(g.FindKerdesRow(99), 0);
    QCOMPARE(g.FindTaxonCol(5), 2);
    QCOMPARE(g.FindTaxonCol(0), 0);
    QCOMPARE(g.FindTaxonCol(6), 0);
}

void TestMatrixModel::cellStoreTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plus") << QStringLiteral("+") << QStringLiteral("+");
    QTest::newRow("letter") << QStringLiteral("B") << QStringLiteral("B");
    QTest::newRow("blank") << QStringLiteral(" ") << QString();
    QTest::newRow("latin-2 letter") << QStringLiteral("ő") << QStringLiteral("ő");
    QTest::newRow("several characters") << QStringLiteral("+-") << QStringLiteral("+-");
    QTest::newRow("padded") << QStringLiteral(" a ") << QStringLiteral("a");
}

void TestMatrixModel::cellStoreTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    CellStore s;
    s.reset(3);
    s.setText(0, QStringLiteral("é")); // a side-table text before, which must go
    // setText returns true only when the stored text changes. Set again to the same text, it
    // returns false.
    QCOMPARE(s.setText(0, text), true);
    QCOMPARE(s.setText(0, text), false);
    QCOMPARE(s.text(0), text);
    // trimmedText drops blanks at both ends (" a " gives "a", " " gives ""), while text and
    // isEmpty see the raw text, so a lone blank counts as not empty.
    QCOMPARE(s.trimmedText(0), trimmed);
    QCOMPARE(s.isEmpty(0), text.isEmpty());
    QCOMPARE(s.text(1), QString()); // neighbours untouched
    // Compared trimmed with a store that holds the trimmed text.
    CellStore other;
    other.reset(1);
    other.setText(0, trimmed);
    // sameTrimmed compares trimmed forms across two stores, so " a " equals "a", but "x" differs.
    QVERIFY(s.sameTrimmed(0, other, 0));
    other.setText(0, QStringLiteral("x"));
    QVERIFY(!s.sameTrimmed(0, other, 0));
}

void TestMatrixModel::cellStoreLatin2_data()
{
    // Each stored value is a fixed-width field padded with blanks, as read from the database.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded plus") << QByteArray("+    ") << QStringLiteral("+");
    QTest::newRow("blank") << QByteArray("     ") << QString();
    QTest::newRow("nothing") << QByteArray() << QString();
    QTest::newRow("two characters") << QByteArray(" ab  ") << QStringLiteral("ab");
    QTest::newRow("o double acute") << QByteArray("\xF5    ") << QStringLiteral("ő");
}

void TestMatrixModel::cellStoreLatin2()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    CellStore s;
    s.reset(2);
    s.setText(0, QStringLiteral("régi"));
    // setLatin2 decodes the bytes as Latin-2, drops the padding, and replaces the earlier text: "+
    // " gives "+", five blanks or no bytes give "".
    s.setLatin2(0, std::string_view(stored.constData(), static_cast<size_t>(stored.size())));
    QCOMPARE(s.text(0), text);
}

void TestMatrixModel::modelPassesTheTester()
{
    MatrixModel model;
    // The tester checks the model's structure and signals after every change and fails the test on
    // any breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // load() hands the callback a grid to fill and then resets the model over it.
    model.load([](MatrixGrid &g) { g.setLayout(1, QStringLiteral("Fák"), handRows(), handColumns()); });
    // The model leaves out the heading row and column, so 7 x 4 grid cells make 6 x 3 items.
    // Headings come through headerData, and indexOfCell takes grid coordinates, column first.
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Acer"));
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("   a1"));
    model.setCells({{1, 2, QStringLiteral("+")}, {3, 6, QStringLiteral("-")}});
    QCOMPARE(model.data(model.indexOfCell(1, 2)).toString(), QStringLiteral("+"));
    QVERIFY(model.setData(model.indexOfCell(2, 3), QStringLiteral("?")));
    QCOMPARE(model.grid().cell(2, 3), QStringLiteral("?"));
    // Inner rows take nothing and offer nothing to select.
    QVERIFY(!model.setData(model.indexOfCell(2, 4), QStringLiteral("?")));
    QCOMPARE(model.flags(model.indexOfCell(2, 4)), Qt::NoItemFlags);
    QVERIFY(model.flags(model.indexOfCell(2, 5)) & Qt::ItemIsEditable);
    // Loading with no tree rows gives no rows, while the three taxon columns stay.
    model.load([](MatrixGrid &g) { g.setLayout(1, QString(), {}, handColumns()); });
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 3);
}

void TestMatrixModel::setCellsReturnsUndoAndNotifiesOnce()
{
    MatrixModel model;
    model.load([](MatrixGrid &g) { g.setLayout(1, QString(), handRows(), handColumns()); });
    model.setCells({{2, 3, QStringLiteral("a")}});
    QSignalSpy changed(&model, &MatrixModel::dataChanged);
    QSignalSpy cells(&model, &MatrixModel::cellsChanged);

    // Only cells that change are listed in the returned undo list, each with its old text. Inner
    // row 4, column 9 (past the third) and heading column 0 are passed over.
    const CellEdits undo = model.setCells({
        {1, 2, QStringLiteral("+")},
        {2, 3, QStringLiteral("b")},
        {3, 4, QStringLiteral("+")}, // inner row: passed over
        {3, 5, QStringLiteral("-")},
        {9, 2, QStringLiteral("+")}, // outside
        {0, 2, QStringLiteral("+")}, // the heading column is no data cell
    });
    const CellEdits expectedUndo{{1, 2, QString()}, {2, 3, QStringLiteral("a")}, {3, 5, QString()}};
    QCOMPARE(undo, expectedUndo);
    QCOMPARE(cells.count(), 1);
    // The whole batch raises one cellsChanged and one dataChanged, however many cells it touches.
    QCOMPARE(changed.count(), 1);
    // One notification over the changed cells' bounding rectangle.
    QCOMPARE(changed[0][0].toModelIndex(), model.indexOfCell(1, 2));
    QCOMPARE(changed[0][1].toModelIndex(), model.indexOfCell(3, 5));
    QCOMPARE(model.grid().cell(3, 4), QString());
    QCOMPARE(model.grid().cell(3, 5), QStringLiteral("-"));

    // Applying the undo list restores every cell and gives back the redo list.
    const CellEdits redo = model.setCells(undo);
    QCOMPARE(model.grid().cell(1, 2), QString());
    QCOMPARE(model.grid().cell(2, 3), QStringLiteral("a"));
    QCOMPARE(model.grid().cell(3, 5), QString());
    const CellEdits expectedRedo{{1, 2, QStringLiteral("+")}, {2, 3, QStringLiteral("b")}, {3, 5, QStringLiteral("-")}};
    QCOMPARE(redo, expectedRedo);
    QCOMPARE(cells.count(), 2);
}

void TestMatrixModel::setCellsWithoutChangeIsSilent()
{
    MatrixModel model;
    model.load([](MatrixGrid &g) { g.setLayout(1, QString(), handRows(), handColumns()); });
    model.setCells({{1, 2, QStringLiteral("+")}});
    QSignalSpy changed(&model, &MatrixModel::dataChanged);
    QSignalSpy cells(&model, &MatrixModel::cellsChanged);
    // (1,2) already holds "+", and (2,1) is an inner row. Nothing changes, so the result is empty
    // and no signal is raised.
    QVERIFY(model.setCells({{1, 2, QStringLiteral("+")}, {2, 1, QStringLiteral("+")}}).empty());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(cells.count(), 0);
}

void TestMatrixModel::cellsInReadsABlock()
{
    MatrixModel model;
    model.load([](MatrixGrid &g) { g.setLayout(1, QString(), handRows(), handColumns()); });
    model.setCells({{2, 2, QStringLiteral("+")}, {3, 3, QStringLiteral("-")}});
    // The rectangle covers columns 2 to 6 of rows 2 and 3, but the grid has three data columns, so
    // only columns 2 and 3 are read. Cells are listed row by row, empty ones included.
    const CellEdits block = model.cellsIn(QRect(2, 2, 5, 2)); // clipped to the data area
    const CellEdits expected{{2, 2, QStringLiteral("+")}, {3, 2, QString()}, {2, 3, QString()}, {3, 3, QStringLiteral("-")}};
    QCOMPARE(block, expected);
}

void TestMatrixModel::failedLoadLeavesAnEmptyGrid()
{
    MatrixModel model;
    model.load([](MatrixGrid &g) { g.setLayout(1, QStringLiteral("Fák"), handRows(), handColumns()); });
    QSignalSpy reset(&model, &MatrixModel::modelReset);
    // The callback fills part of a new grid and throws. The exception passes out of load(), and
    // the model ends with one reset and an empty grid whose group id is 0.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, model.load([](MatrixGrid &g) {
        g.setLayout(2, QStringLiteral("Más"), handRows(), handColumns());
        g.setCell(1, 2, QStringLiteral("+"));
        throw std::runtime_error("read failed");
    }));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.grid().groupId(), 0);
}

void TestMatrixModel::questionRowsFollowOrderAndParents()
{
    TestDb db;
    seedGroups(db);
    seedMatrixKey(db);
    // A row whose parent comes later in the order, one whose parent does not exist (with a
    // child of its own), a NULL parent, and another group's row.
    db.exec("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_tmporder) values (20,21,1,'korai',7)");
    db.exec("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_tmporder) values (21,0,1,'késői',8)");
    db.exec("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_tmporder) values (22,999,1,'árva',9)");
    db.exec("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_tmporder) values (23,22,1,'árva gyermeke',10)");
    db.exec("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_tmporder,export) values (24,null,1,'Szín',11,'y')");
    db.exec("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_tmporder) values (25,0,3,'más csoport',1)");

    // Rows come in q_tmporder, and a row is kept only when its parent is 0, NULL or a row already
    // kept. So 20 is dropped (its parent 21 comes later), 22 is dropped with its child 23, 24
    // becomes a top-level row with parent 0, and 25 belongs to group 3.
    const TreeRows rows = readQuestionRows(db.db, db.ro, 1);
    QStringList shape;
    for (const TreeRow &r : rows)
        shape << QStringLiteral("%1:%2:%3:%4:%5:%6")
                     .arg(r.id)
                     .arg(r.parentId)
                     .arg(r.depth)
                     .arg(r.leaf ? "leaf" : "inner")
                     .arg(r.exported ? "T" : "F")
                     .arg(r.text);
    const QStringList expected{
        "1:0:1:inner:T:Levél", "2:1:2:leaf:T:tojásdad", "3:1:2:leaf:F:karéjos", "4:0:1:inner:T:Termés",
        "5:4:2:leaf:T:makk",   "6:0:1:leaf:T:Kéreg",    "21:0:1:leaf:T:késői", "24:0:1:leaf:T:Szín",
    };
    QCOMPARE(shape, expected);
}

void TestMatrixModel::loadReadsTheStoredValues()
{
    MatrixDb m;
    TestDb &db = m.db;
    putAttr(db, 2, 2, "+");
    putAttr(db, 2, 2, "-");  // a later row for the same triple fills the cell
    putAttr(db, 5, 1, "  ");  // blank
    putAttr(db, 5, 4, "+-");  // several characters
    putAttr(db, 6, 1, "ő");   // a Latin-2 letter
    putAttr(db, 3, 4, "b");
    putAttr(db, 1, 2, "+");   // an inner question: no place
    putAttr(db, 99, 2, "+");  // a question not in the tree
    putAttr(db, 2, 3, "+");   // a taxon of another group
    putAttr(db, 3, 1, "?", 3); // another group's row

    // Columns follow the Latin names, not the ids: taxon 4 is column 1, taxon 2 column 2, taxon 1
    // column 3. So (2,2) lands in column 2 and (6,1) in column 3.
    const MatrixGrid g = loadGrid(db);
    QCOMPARE(g.ColCount(), 4);
    QCOMPARE(g.Cells(1, 0), QStringLiteral("Acer campestre"));
    QCOMPARE(g.Objects(1, 0), 0);
    QCOMPARE(g.Objects(2, 0), 1);
    QCOMPARE(g.Objects(0, 3), 0);
    QStringList cells;
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < g.ColCount(); ++c)
            row << (g.cell(c, r).isEmpty() ? QStringLiteral(".") : g.cell(c, r));
        cells << row.join(u' ');
    }
    // Row 2 shows the later "-" for its triple. The blank in row 5 of Acer reads as empty, the
    // two-character value is kept whole, and the rows with no place leave no trace.
    const QStringList expected{". . .", ". - .", "b . .", ". . .", "+- . .", ". . ő"};
    QCOMPARE(cells, expected);
}

void TestMatrixModel::loadEmptyGroupsKeepHeadings()
{
    TestDb db;
    seedGroups(db);
    // Group 2 "Üres" has neither questions nor taxa; group 3 has a taxon but no questions.
    for (int group : {2, 3}) {
        TaxonTable taxa(db, group);
        MatrixGrid g;
        g.setLayout(group, QStringLiteral("x"), readQuestionRows(db.db, db.ro, group), taxonColumns(taxa.view));
        readStoredValues(g, db.db, db.ro, group);
        QCOMPARE(g.RowCount(), 1);
        // With no questions, both grids have only the heading row; group 2 has no taxa and group 3
        // one, giving 1 and 2 columns. Such a grid sends nothing on save.
        QCOMPARE(g.ColCount(), group == 2 ? 1 : 2);
        fb::Transaction rw(db.db, readWriteTransactionParams());
        QCOMPARE(saveMatrix(g, db.db, db.ro, rw).statements(), 0);
    }
}

void TestMatrixModel::unchangedSaveSendsNothing()
{
    MatrixDb m;
    putAttr(m.db, 2, 2, "+");
    putAttr(m.db, 5, 1, "?");
    putAttr(m.db, 6, 4, " ");
    const MatrixGrid g = loadGrid(m.db);
    // An unchanged grid sends no statement, even twice. The blank stored at (6,4) reads back as an
    // empty value and is left alone.
    QCOMPARE(m.save(g).statements(), 0);
    QCOMPARE(m.save(g).statements(), 0);
    QCOMPARE(attrRows(m.db), (QStringList{"2/2/+", "5/1/?", "6/4/"}));
}

void TestMatrixModel::saveUpdatesAndInserts()
{
    MatrixDb m;
    putAttr(m.db, 2, 2, "+");
    putAttr(m.db, 5, 1, "?");
    MatrixGrid g = loadGrid(m.db);
    g.setCell(2, 2, QStringLiteral("-"));  // stored: update
    g.setCell(3, 5, QStringLiteral("?"));  // unchanged
    g.setCell(1, 6, QStringLiteral("*"));  // no row: insert
    g.setCell(3, 3, QStringLiteral(" "));  // a blank without a row stays without one
    const SaveCounts counts = m.save(g);
    // The change at (2,2) is one update and the new "*" one insert. The unchanged cell and the
    // blank with no stored row send nothing.
    QCOMPARE(counts.updates, 1);
    QCOMPARE(counts.inserts, 1);
    QCOMPARE(attrRows(m.db), (QStringList{"2/2/-", "5/1/?", "6/4/*"}));
    QCOMPARE(m.db.scalar("select count(*) from attrs where a_taxgrp_id=1 and a_kerdes_id=6 and a_taxon_id=4 and a_ertek='*'"),
             QStringLiteral("1"));
    // Saving the same grid again finds nothing left to send.
    QCOMPARE(m.save(g).statements(), 0);
}

void TestMatrixModel::clearedCellKeepsItsRow()
{
    MatrixDb m;
    putAttr(m.db, 2, 2, "+");
    MatrixGrid g = loadGrid(m.db);
    // A cleared cell keeps its row with an empty value instead of losing it, so it counts as an
    // update.
    g.setCell(2, 2, QString());
    const SaveCounts counts = m.save(g);
    QCOMPARE(counts.updates, 1);
    QCOMPARE(counts.inserts, 0);
    QCOMPARE(attrRows(m.db), QStringList{"2/2/"});
    QCOMPARE(m.save(g).statements(), 0);
    // Neither the same grid nor a fresh load of the cleared row sends anything.
    QCOMPARE(m.save(loadGrid(m.db)).statements(), 0);
}

void TestMatrixModel::refilledCellUpdatesItsBlankRow()
{
    MatrixDb m;
    putAttr(m.db, 2, 2, "+");
    MatrixGrid g = loadGrid(m.db);
    g.setCell(2, 2, QString());
    m.save(g);
    g = loadGrid(m.db);
    g.setCell(2, 2, QStringLiteral("-"));
    const SaveCounts counts = m.save(g);
    QCOMPARE(counts.updates, 1);
    QCOMPARE(counts.inserts, 0);
    QCOMPARE(attrRows(m.db), QStringList{"2/2/-"}); // still one row for the triple
}

void TestMatrixModel::duplicateRowsLastWinsAndStayUntouched()
{
    MatrixDb m;
    putAttr(m.db, 2, 2, "+");
    putAttr(m.db, 5, 1, "a");
    putAttr(m.db, 2, 2, "-");
    MatrixGrid g = loadGrid(m.db);
    // Of two rows for the same question and taxon, the one stored later fills the cell.
    QCOMPARE(g.cell(2, 2), QStringLiteral("-"));
    // Nobody touched the cell: both rows stay as they are.
    QCOMPARE(m.save(g).statements(), 0);
    QCOMPARE(attrRows(m.db), (QStringList{"2/2/+", "5/1/a", "2/2/-"}));
    // A change reaches every row of the triple.
    g.setCell(2, 2, QStringLiteral("?"));
    // One update statement rewrites both rows of the triple, so it is counted once.
    QCOMPARE(m.save(g).updates, 1);
    QCOMPARE(attrRows(m.db), (QStringList{"2/2/?", "5/1/a", "2/2/?"}));
}

void TestMatrixModel::longStoredValueIsKeptUnlessChanged()
{
    MatrixDb m;
    putAttr(m.db, 5, 4, "+-");
    putAttr(m.db, 6, 1, "ő");
    MatrixGrid g = loadGrid(m.db);
    // The longer and the Latin-2 values load and save back untouched. Then column 1, row 5 (taxon
    // 4, question 5) updates "+-" to "+", and column 3, row 2 (taxon 1, question 2) inserts "é".
    QCOMPARE(m.save(g).statements(), 0);
    g.setCell(1, 5, QStringLiteral("+"));
    g.setCell(3, 2, QStringLiteral("é"));
    const SaveCounts counts = m.save(g);
    QCOMPARE(counts.updates, 1);
    QCOMPARE(counts.inserts, 1);
    QCOMPARE(attrRows(m.db), (QStringList{"5/4/+", "6/1/ő", "2/1/é"}));
}

void TestMatrixModel::innerRowsAreNeverWritten()
{
    MatrixDb m;
    MatrixGrid g = loadGrid(m.db);
    // Only through the grid itself can an inner cell get a text; the save passes it over.
    g.setCell(1, 1, QStringLiteral("+"));
    g.setCell(1, 4, QStringLiteral("+"));
    QCOMPARE(m.save(g).statements(), 0);
    QVERIFY(attrRows(m.db).isEmpty());
}

void TestMatrixModel::failedSaveUnderALockCommitsNothing()
{
    MatrixDb m;
    putAttr(m.db, 5, 1, "+");
    MatrixGrid g = loadGrid(m.db);
    g.setCell(1, 2, QStringLiteral("-")); // column 1 comes first: an insert before the failure
    g.setCell(3, 5, QStringLiteral("-")); // the locked row

    // A second connection holds the row without committing.
    fb::Database other;
    other.params = standardConnectionParams();
    other.databaseName = m.db.path();
    other.open();
    fb::Transaction lock(other, readWriteTransactionParams());
    lock.start();
    fb::Query q(other, lock);
    q.setSql("update attrs set a_ertek='?' where a_kerdes_id=5 and a_taxon_id=1");
    q.execute();

    // The update of the locked row fails with a database error, which save passes on.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m.save(g));
    QVERIFY(!m.rw.isActive()); // rolled back at once: no locks held while the error shows
    // The insert that ran before the failure was not committed, so only the original row is
    // stored.
    QCOMPARE(attrRows(m.db), QStringList{"5/1/+"});
    // The grid keeps its edits, so the same save can be tried again.
    QCOMPARE(g.cell(1, 2), QStringLiteral("-"));

    // Once the other connection lets go, the same grid saves in full: the insert for (2,4) and the
    // update for (5,1).
    lock.rollback();
    const SaveCounts counts = m.save(g);
    QCOMPARE(counts.inserts, 1);
    QCOMPARE(counts.updates, 1);
    QCOMPARE(attrRows(m.db), (QStringList{"5/1/-", "2/4/-"}));
}

// The model tests need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMatrixModel)
#include "tst_matrixmodel.moc"
