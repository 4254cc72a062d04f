// Spreadsheet-like editing in the matrix grid of the main window: undo and redo by their
// shortcuts and popup items, copy and paste of tab-separated blocks, Delete over a range,
// and the undo history that a save and a load end.
#include "common/gui/application.h"
#include "editor/matrix/matrixgridview.h"
#include "editor/matrix/matrixpage.h"
#include "tests/editor/matrixkey.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>

using editor::MatrixPage;
using editor::TMainForm;

namespace {

// Grid of "Fák" (matrixkey.h): rows 1 Levél (inner), 2 tojásdad, 3 karéjos, 4 Termés (inner),
// 5 makk, 6 Kéreg; columns 1 Acer, 2 Fagus, 3 Quercus. Stored: (1,3) "b", (1,5) "b",
// (1,6) "B", (2,5) "+".
class Fixture {
public:
    EditorFixture f;

    Fixture()
    {
        seedMatrixKey(f.db);
        putAttr(f.db, 3, 4, "b");
        putAttr(f.db, 5, 4, "b");
        putAttr(f.db, 6, 4, "B");
        putAttr(f.db, 5, 2, "+");
        f.w = std::make_unique<TMainForm>(f.programFolder(), f.userDir.path(), nullptr, nullptr);
        f.w->DataModuleCreate();
        f.w->show();
        if (!QTest::qWaitForWindowExposed(f.w.get()))
            qFatal("window not shown");
        f.choose(QStringLiteral("Fák"));
        f.w->PageControl1->setCurrentIndex(TMainForm::MatrixPageIndex);
        f.w->activateWindow();
        if (!QTest::qWaitForWindowActive(f.w.get()))
            qFatal("window not active");
    }

    MatrixPage &page() { return *f.w->TabSheet2; }
    editor::MatrixGridView &grid() { return *page().SuperGrid1; }
    bool modified() { return f.w->context().matrixModified(); }
    QStringList rows()
    {
        QStringList out;
        const editor::MatrixGrid &g = page().grid();
        for (int r = 1; r < g.RowCount(); ++r) {
            QStringList row;
            for (int c = 1; c < g.ColCount(); ++c)
                row << g.cell(c, r);
            out << row.join(u'|');
        }
        return out;
    }
    void current(int col, int row)
    {
        grid().setFocus();
        grid().setCurrentCell(col, row);
    }
    void select(int col1, int row1, int col2, int row2)
    {
        current(col1, row1);
        const QItemSelection range(page().model().indexOfCell(col1, row1), page().model().indexOfCell(col2, row2));
        grid().selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    }
    QWidget *focus() { return QApplication::focusWidget(); }
    void keys(QKeyCombination k) { QTest::keyClick(focus(), k.key(), k.keyboardModifiers()); }
};

const QStringList kStored = {"||", "||", "b||", "||", "b|+|", "B||"};

} // namespace

class TestMatrixEditing : public QObject {
    Q_OBJECT
private slots:
    void undoRedoByShortcuts();
    void undoRedoFromThePopup();
    void copyGivesCalcText();
    void pasteBlockIsOneStep();
    void pasteDropsWhatFallsOutside();
    void pasteRefused_data();
    void pasteRefused();
    void deleteClearsTheSelection();
    void saveAndLoadEndTheHistory();
};

void TestMatrixEditing::undoRedoByShortcuts()
{
    Fixture x;
    x.current(2, 2);
    QVERIFY(x.focus() == x.grid().indexWidget(x.grid().currentIndex()));
    QTest::keyClick(x.focus(), '-');
    QTest::keyClick(x.focus(), '*');
    QCOMPARE(x.page().grid().cell(2, 2), QStringLiteral("*"));
    QVERIFY(x.modified());
    x.keys(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(x.page().grid().cell(2, 2), QStringLiteral("-"));
    x.keys(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(x.rows(), kStored);
    QVERIFY(!x.modified());
    // The cell's editor shows what the undo wrote.
    QCOMPARE(static_cast<QLineEdit *>(x.focus())->text(), QString());
    x.keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QCOMPARE(x.page().grid().cell(2, 2), QStringLiteral("-"));
    QVERIFY(x.modified());
    x.keys(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(x.page().grid().cell(2, 2), QStringLiteral("*"));
    QVERIFY(!x.page().undoStack().canRedo());
}

void TestMatrixEditing::undoRedoFromThePopup()
{
    Fixture x;
    ScriptedDialogs dialogs;
    QVERIFY(!x.page().UndoAction->isEnabled());
    x.page().mycol = 1;
    x.page().myrow = 2;
    dialogs.answerYes(); // overwrite the filled cells
    x.page().N1->trigger();
    QCOMPARE(dialogs.texts(), QStringList{MatrixPage::overwriteQuestion()});
    QCOMPARE(x.rows(), QStringList({"||", "+||", "+||", "||", "+|+|", "+||"}));
    QVERIFY(x.page().UndoAction->isEnabled());
    QVERIFY(x.page().PopupMenu1->actions().contains(x.page().UndoAction));
    x.page().UndoAction->trigger();
    QCOMPARE(x.rows(), kStored);
    QVERIFY(!x.modified());
    QVERIFY(x.page().RedoAction->isEnabled());
    x.page().RedoAction->trigger();
    QCOMPARE(x.rows(), QStringList({"||", "+||", "+||", "||", "+|+|", "+||"}));
    QVERIFY(x.modified());
}

void TestMatrixEditing::copyGivesCalcText()
{
    Fixture x;
    x.select(1, 2, 2, 5);
    x.keys(Qt::CTRL | Qt::Key_C);
    // Rows 2 to 5 of Acer and Fagus; the inner row 4 as a row of empty cells.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\t\nb\t\n\t\nb\t+\n"));
    // Nothing selected: the current cell alone.
    x.grid().clearSelection();
    x.current(1, 6);
    x.grid().clearSelection();
    x.keys(Qt::CTRL | Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("B\n"));
}

void TestMatrixEditing::pasteBlockIsOneStep()
{
    Fixture x;
    x.select(1, 2, 2, 5);
    x.keys(Qt::CTRL | Qt::Key_C);
    x.current(2, 2);
    x.keys(Qt::CTRL | Qt::Key_V);
    // The block lands at (2, 2): its inner row falls on the inner row 4 and is skipped.
    QCOMPARE(x.rows(), QStringList({"||", "||", "b|b|", "||", "b|b|+", "B||"}));
    QVERIFY(x.modified());
    QCOMPARE(x.page().undoStack().count(), 1);
    x.keys(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(x.rows(), kStored);
    QVERIFY(!x.modified());

    // As Calc gives it: CR LF line ends, a quoted cell, blanks around a value.
    QGuiApplication::clipboard()->setText(QStringLiteral("\"\"\"\"\t + \r\n?\t*\r\n"));
    x.current(2, 2);
    x.keys(Qt::CTRL | Qt::Key_V);
    QCOMPARE(x.rows(), QStringList({"||", "|\"|+", "b|?|*", "||", "b|+|", "B||"}));
}

void TestMatrixEditing::pasteDropsWhatFallsOutside()
{
    Fixture x;
    // Three columns from column 2: the third is beyond the grid. Rows from row 5: rows
    // beyond the last one are dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ty\tz\n-\t*\tw\nq\tq\tq\n"));
    x.current(2, 5);
    x.keys(Qt::CTRL | Qt::Key_V);
    QCOMPARE(x.rows(), QStringList({"||", "||", "b||", "||", "b|x|y", "B|-|*"}));
    QCOMPARE(x.page().undoStack().count(), 1);
}

void TestMatrixEditing::pasteRefused_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("message");
    QTest::newRow("two characters") << QStringLiteral("+\t-\n?\tab\tabc\n")
                                    << MatrixPage::pasteTooLongMessage(QStringLiteral("ab"), QStringLiteral("Quercus robur"),
                                                                       QStringLiteral("karéjos"));
    QTest::newRow("a character the database cannot hold")
        << QStringLiteral("+\t\u0416\n") << MatrixPage::pasteBadCharMessage(QStringLiteral("\u0416"), QStringLiteral("Quercus robur"),
                                                                        QStringLiteral("tojásdad"));
}

void TestMatrixEditing::pasteRefused()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, message);
    Fixture x;
    ScriptedDialogs dialogs;
    dialogs.expectError();
    QGuiApplication::clipboard()->setText(clipboard);
    x.current(2, 2);
    x.keys(Qt::CTRL | Qt::Key_V);
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(x.rows(), kStored);
    QVERIFY(!x.modified());
    QCOMPARE(x.page().undoStack().count(), 0);
}

void TestMatrixEditing::deleteClearsTheSelection()
{
    Fixture x;
    x.select(1, 3, 2, 6);
    QTest::keyClick(x.focus(), Qt::Key_Delete);
    QCOMPARE(x.rows(), QStringList({"||", "||", "||", "||", "||", "||"}));
    QVERIFY(x.modified());
    QCOMPARE(x.page().undoStack().count(), 1);
    x.keys(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(x.rows(), kStored);
    // Without a range, Delete clears the current cell.
    x.grid().clearSelection();
    x.current(1, 6);
    x.grid().clearSelection();
    QTest::keyClick(x.focus(), Qt::Key_Delete);
    QCOMPARE(x.rows(), QStringList({"||", "||", "b||", "||", "b|+|", "||"}));
}

void TestMatrixEditing::saveAndLoadEndTheHistory()
{
    Fixture x;
    ScriptedDialogs dialogs;
    x.current(3, 2);
    QTest::keyClick(x.focus(), '+');
    QVERIFY(x.page().UndoAction->isEnabled());
    dialogs.expectInformation();
    x.page().BtnsaveMatrixToDB->click();
    QCOMPARE(dialogs.lastText(), QStringLiteral("Kész"));
    QVERIFY(!x.modified());
    QCOMPARE(x.page().undoStack().count(), 0);
    QVERIFY(!x.page().UndoAction->isEnabled());
    // A change after the save, undone, is back at the saved state, not before it. (The
    // progress window came and went, leaving no window active offscreen: the edits go
    // through the page's funnel and its items here.)
    x.page().applyEdits({{3, 3, QStringLiteral("-")}});
    QVERIFY(x.modified());
    x.page().UndoAction->trigger();
    QVERIFY(!x.modified());
    QCOMPARE(x.page().grid().cell(3, 2), QStringLiteral("+"));
    QCOMPARE(x.page().grid().cell(3, 3), QString());

    x.page().applyEdits({{3, 5, QStringLiteral("*")}});
    QVERIFY(x.modified());
    dialogs.answerYes();
    x.page().btnLoadMatrixFromDB->click();
    QCOMPARE(dialogs.lastText(), MatrixPage::reloadQuestion());
    QCOMPARE(x.page().undoStack().count(), 0);
    QVERIFY(!x.modified());
    QCOMPARE(x.page().grid().cell(3, 5), QString());
    QCOMPARE(x.page().grid().cell(3, 2), QStringLiteral("+"));
}

int main(int argc, char **argv)
{
    KeyApplication app(argc, argv);
    TestMatrixEditing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_matrixediting.moc"
