// Undo and redo of grid edits: what a command keeps, and the matrix page's funnel with its
// undo stack and the MatrixModified flag that follows the stack's clean state.
#include "db/utree_dm.h"
#include "editor/matrix/cellclipboard.h"
#include "editor/matrix/matrixpage.h"
#include "editor/matrix/matrixundo.h"
#include "editor/shell/pagecontext.h"
#include "editor/shell/utree_progressbar.h"

#include <QApplication>
#include <QTest>
#include <QUndoStack>

using editor::CellEdit;
using editor::CellEdits;
using editor::CellSnapshot;
using editor::MatrixGrid;
using editor::MatrixModel;

namespace {

// Rows: 1 inner, 2..rows answers; columns 1..cols.
editor::TreeRows treeRows(int rows)
{
    // treeRows(5) gives five rows: row 1 is the inner row "Levél" and rows 2..5 are the answers
    // "válasz 2" to "válasz 5".
    editor::TreeRows out;
    out.push_back({1, 0, QStringLiteral("Levél"), 1, false, true});
    for (int r = 2; r <= rows; ++r)
        out.push_back({r, 1, QStringLiteral("válasz %1").arg(r), 2, true, true});
    return out;
}

// taxonColumns(3) gives "Taxon 1" to "Taxon 3" with ids 1..3, which the edits below address as
// columns 1..3.
std::vector<editor::TaxonColumn> taxonColumns(int cols)
{
    std::vector<editor::TaxonColumn> out;
    for (int c = 1; c <= cols; ++c)
        out.push_back({c, QStringLiteral("Taxon %1").arg(c), true});
    return out;
}

// Every test lays out through the model's load callback, with group 1 named "Fák". The undo tests
// expect the grid as loaded to be the stack's clean state, with MatrixModified off. layOut(m, 3,
// 4) gives three taxon columns and answer rows 2..4.
void layOut(MatrixModel &model, int cols, int rows)
{
    model.load([&](MatrixGrid &g) { g.setLayout(1, QStringLiteral("Fák"), treeRows(rows), taxonColumns(cols)); });
}

// Reads the grid row by row starting at index 1, so row 0 and column 0 stay out, and joins each
// row's cells with '|'. A 3 x 4 layout gives four strings of three cells each, the first one for
// the inner row, such as "||" and "|+|".
QStringList texts(const MatrixGrid &g)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < g.ColCount(); ++c)
            row << g.cell(c, r);
        out << row.join(u'|');
    }
    return out;
}

// The page context handed to MatrixPage: group 1 named "Fák", with its own data module and
// progress form. The members are mutable because the overrides are const yet return non-const
// references.
class Context : public editor::PageContext {
public:
    qint64 groupId() const override { return 1; }
    QString groupName() const override { return QStringLiteral("Fák"); }
    TDM &dm() const override { return m_dm; }
    editor::TProgressForm &progress() const override { return m_progress; }

private:
    mutable TDM m_dm;
    mutable editor::TProgressForm m_progress;
};

} // namespace

// Registers CellEdits with the meta-type system so it can be a column of QTest data rows.
Q_DECLARE_METATYPE(CellEdits)

class TestMatrixUndo : public QObject {
    Q_OBJECT
private slots:
    void snapshotKeepsEachCellOnce_data();
    void snapshotKeepsEachCellOnce();
    void snapshotIsCompact();
    void fillPasteUndoRedoAndTheFlag();
    void undoBackToCleanThenNewEdit();
    void emptyEditsPushNothing();
};

// Each edit reads {column, row, text}, and the layout below gives columns 1..3 and answer rows
// 2..5. In "row, scattered" the edits (3,4), (1,4), (2,4) come back as (1,4), (2,4), (3,4). In
// "block" both cells of column 1 come before those of column 2.
void TestMatrixUndo::snapshotKeepsEachCellOnce_data()
{
    QTest::addColumn<CellEdits>("given");
    QTest::addColumn<CellEdits>("kept"); // in grid order: column by column
    const QString plus = QStringLiteral("+"), minus = QStringLiteral("-");
    QTest::newRow("column") << CellEdits{{2, 2, plus}, {2, 3, {}}, {2, 4, minus}}
                            << CellEdits{{2, 2, plus}, {2, 3, {}}, {2, 4, minus}};
    QTest::newRow("row, scattered") << CellEdits{{3, 4, plus}, {1, 4, minus}, {2, 4, {}}}
                                    << CellEdits{{1, 4, minus}, {2, 4, {}}, {3, 4, plus}};
    QTest::newRow("block") << CellEdits{{1, 2, plus}, {2, 2, plus}, {1, 3, minus}, {2, 3, minus}}
                           << CellEdits{{1, 2, plus}, {1, 3, minus}, {2, 2, plus}, {2, 3, minus}};
    // A cell given twice is kept once, with the text of its first edit: (2,2) "+" and then (2,2)
    // "-" keeps "+".
    QTest::newRow("a cell twice: the first text") << CellEdits{{2, 2, plus}, {2, 2, minus}} << CellEdits{{2, 2, plus}};
    QTest::newRow("long and non-ASCII texts") << CellEdits{{1, 5, QStringLiteral("+-")}, {3, 2, QStringLiteral("é")}, {2, 2, plus}}
                                              << CellEdits{{1, 5, QStringLiteral("+-")}, {2, 2, plus}, {3, 2, QStringLiteral("é")}};
    // Column 9 lies beyond the three columns and row 0 is outside the answer rows, so fromEdits
    // keeps only (1,2).
    QTest::newRow("outside the grid dropped") << CellEdits{{9, 2, plus}, {1, 0, plus}, {1, 2, plus}} << CellEdits{{1, 2, plus}};
}

// cellCount() must equal the size of the kept list, and toEdits() must rebuild exactly that list,
// in grid order, from the same grid.
void TestMatrixUndo::snapshotKeepsEachCellOnce()
{
    QFETCH(CellEdits, given);
    QFETCH(CellEdits, kept);
    MatrixModel model;
    layOut(model, 3, 5);
    const CellSnapshot s = CellSnapshot::fromEdits(given, model.grid());
    QCOMPARE(s.cellCount(), kept.size());
    QCOMPARE(s.toEdits(model.grid()), kept);
}

void TestMatrixUndo::snapshotIsCompact()
{
    MatrixModel model;
    // treeRows(201) yields rows 1..201, of which 2..201 are answers, so 40 000 answer cells in
    // all.
    layOut(model, 200, 201); // 200 x 200 answer cells
    const MatrixGrid &g = model.grid();
    // A fill of one column and of one row: a run each, one byte per cell.
    CellEdits column, row, all;
    // Column 7 over rows 2..201 gives 200 cells of "+", which must fit in 200 bytes plus 64 of
    // overhead.
    for (int r = 2; r < g.RowCount(); ++r)
        column.push_back({7, r, QStringLiteral("+")});
    for (int c = 1; c < g.ColCount(); ++c)
        row.push_back({c, 9, QStringLiteral("-")});
    // Every answer cell gets "?", which makes 40 000 edits in column order.
    for (int c = 1; c < g.ColCount(); ++c)
        for (int r = 2; r < g.RowCount(); ++r)
            all.push_back({c, r, QStringLiteral("?")});
    QVERIFY(CellSnapshot::fromEdits(column, g).bytes() <= 200 + 64);
    QVERIFY(CellSnapshot::fromEdits(row, g).bytes() <= 200 + 64);
    // The whole grid: no more than the grid's own cells take, plus a run per column.
    const std::size_t whole = CellSnapshot::fromEdits(all, g).bytes();
    // 200 * 24 allows 24 bytes per column run on top of the grid's own cell storage. QVERIFY2
    // prints the measured size when the bound fails.
    QVERIFY2(whole <= g.cells().bytes() + 200 * 24, qPrintable(QString::number(whole)));
}

void TestMatrixUndo::fillPasteUndoRedoAndTheFlag()
{
    Context context;
    editor::MatrixPage page(context);
    // A 3 x 4 layout: columns 1..3 and answer rows 2..4, all empty after loading, so
    // MatrixModified starts off.
    layOut(page.model(), 3, 4);
    QVERIFY(!context.matrixModified());

    // A fill of column 2, then a block of two rows pasted at (1, 3).
    page.applyEdits({{2, 2, QStringLiteral("+")}, {2, 3, QStringLiteral("+")}, {2, 4, QStringLiteral("+")}});
    QVERIFY(context.matrixModified());
    // The text holds two rows, "-" "*" and "?" "", placed with their top left at column 1, row 3.
    // That writes (1,3) "-", (2,3) "*", (1,4) "?", and empties (2,4), which is why row 4 loses the
    // "+" from the fill.
    const auto paste = editor::pasteEdits(page.grid(), 1, 3, editor::parseCellText(QStringLiteral("-\t*\n?\t\n")));
    QVERIFY(!paste.refused());
    page.applyEdits(paste.edits);
    const QStringList filled = {"||", "|+|", "-|*|", "?||"};
    QCOMPARE(texts(page.grid()), filled);
    // One command per applyEdits call: the fill and the paste.
    QCOMPARE(page.undoStack().count(), 2);

    // Undoing the paste restores "+" in (2,3) and (2,4) and clears (1,3) and (1,4). The stack is
    // still one step past clean, so the flag stays on.
    page.undoStack().undo(); // the paste
    QCOMPARE(texts(page.grid()), QStringList({"||", "|+|", "|+|", "|+|"}));
    QVERIFY(context.matrixModified());
    // Back at the clean index the flag goes off, because it follows the stack's clean state.
    page.undoStack().undo(); // the fill: back to the loaded grid
    QCOMPARE(texts(page.grid()), QStringList({"||", "||", "||", "||"}));
    QVERIFY(!context.matrixModified());
    // A single redo already leaves the clean index, so the flag is on again before the grid is
    // fully filled.
    page.undoStack().redo();
    QVERIFY(context.matrixModified());
    page.undoStack().redo();
    QCOMPARE(texts(page.grid()), filled);
    // Both commands are redone and none is left to redo.
    QVERIFY(!page.undoStack().canRedo());
}

void TestMatrixUndo::undoBackToCleanThenNewEdit()
{
    Context context;
    editor::MatrixPage page(context);
    // A 2 x 3 layout: columns 1..2 and answer rows 2..3.
    layOut(page.model(), 2, 3);
    page.applyEdits({{1, 2, QStringLiteral("+")}});
    page.undoStack().undo();
    QVERIFY(!context.matrixModified());
    // A new edit after the undo drops the redo and is a change again.
    page.applyEdits({{2, 3, QStringLiteral("-")}});
    QVERIFY(context.matrixModified());
    QVERIFY(!page.undoStack().canRedo());
    // QUndoStack drops the undone fill when a new command is pushed after it, so only the new edit
    // is counted.
    QCOMPARE(page.undoStack().count(), 1);
    page.undoStack().undo();
    QVERIFY(!context.matrixModified());
    // Three rows of two empty cells, the grid as loaded.
    QCOMPARE(texts(page.grid()), QStringList({"|", "|", "|"}));
}

void TestMatrixUndo::emptyEditsPushNothing()
{
    Context context;
    editor::MatrixPage page(context);
    layOut(page.model(), 2, 3);
    // No command is pushed for an empty edit list, for an edit on inner row 1, or for writing an
    // empty text into an empty cell. With nothing pushed, the stack stays clean and the flag stays
    // off.
    page.applyEdits({});
    page.applyEdits({{1, 1, QStringLiteral("+")}}); // an inner row takes nothing
    page.applyEdits({{1, 2, QString()}});           // already empty
    QCOMPARE(page.undoStack().count(), 0);
    QVERIFY(!context.matrixModified());
}

// QTEST_MAIN builds the application object and runs the private slots in the order they are
// declared, each data function before its test.
QTEST_MAIN(TestMatrixUndo)
#include "tst_matrixundo.moc"
