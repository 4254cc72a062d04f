// The matrix page in the main window: loading through the page switch, typing into the
// grid, the popup fills with their question, the pointer's status text and hint, the
// colours and turned headings of the painted grid, and the load and save buttons.
#include "common/gui/application.h"
#include "editor/matrix/matrixgridview.h"
#include "editor/matrix/matrixpage.h"
#include "editor/shell/utree_progressbar.h"
#include "identify/screen/graphichintwindow.h"
#include "tests/editor/matrixkey.h"
#include "tests/support/scripted_dialogs.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QTabWidget>

using editor::MatrixGridView;
using editor::MatrixPage;
using editor::TMainForm;

namespace {

// The main window with its real pages on the small matrix key, the matrix page shown.
class PageFixture {
public:
    EditorFixture f;

    PageFixture()
    {
        seedMatrixKey(f.db);
        putAttr(f.db, 3, 4, "b");
        putAttr(f.db, 5, 4, "b");
        putAttr(f.db, 6, 4, "B");
        putAttr(f.db, 5, 2, "+");
    }

    // Opens the window, picks "Fák" and shows the matrix page (which loads the grid).
    void open()
    {
        f.w = std::make_unique<TMainForm>(f.programFolder(), f.userDir.path(), nullptr, nullptr);
        f.w->DataModuleCreate();
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        f.choose(QStringLiteral("Fák"));
        f.w->PageControl1->setCurrentIndex(TMainForm::MatrixPageIndex);
        QCOMPARE(f.w->PageControl1->currentIndex(), int(TMainForm::MatrixPageIndex));
    }

    TMainForm &w() { return *f.w; }
    MatrixPage &page() { return *f.w->TabSheet2; }
    MatrixGridView &grid() { return *page().SuperGrid1; }
    bool modified() { return f.w->context().matrixModified(); }
    QString cell(int col, int row) { return page().grid().cell(col, row); }

    // A point inside a cell, in the coordinates of the widget that shows it.
    QPoint inCell(int col, int row, QWidget **where)
    {
        const QRect r = grid().CellRect(col, row);
        QWidget *w = col == 0 || row == 0 ? (col == 0 && row == 0 ? grid().headingCorner()
                                                                  : (row == 0 ? static_cast<QWidget *>(grid().horizontalHeader())
                                                                              : grid().verticalHeader()))
                                          : grid().viewport();
        *where = w;
        return w->mapFrom(&grid(), r.center());
    }

    void hover(int col, int row)
    {
        QWidget *w = nullptr;
        const QPoint p = inCell(col, row, &w);
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }

    void click(int col, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *w = nullptr;
        const QPoint p = inCell(col, row, &w);
        QTest::mouseClick(w, button, {}, p);
    }

    QWidget *editor()
    {
        return grid().indexWidget(grid().currentIndex());
    }

    // Keys with their text, one per character (also characters no key name exists for).
    void type(const QString &text)
    {
        QWidget *e = editor();
        QVERIFY(e);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(e, &press);
            QCoreApplication::sendEvent(e, &release);
        }
    }

    void key(Qt::Key k)
    {
        QWidget *target = editor() ? editor() : grid().viewport();
        QTest::keyClick(target, k);
    }

    // Opens the popup over a data cell and chooses an item.
    void popupChoose(int col, int row, QAction *item)
    {
        click(col, row, Qt::RightButton);
        QVERIFY(page().PopupMenu1->isVisible());
        item->trigger();
        page().PopupMenu1->close();
    }

    QStringList column(int col)
    {
        QStringList out;
        for (int r = 1; r < page().grid().RowCount(); ++r)
            out << cell(col, r);
        return out;
    }
};

QImage grabGrid(MatrixGridView &grid)
{
    return grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool dark(QRgb c)
{
    return qGray(c) < 110;
}

// Dark pixels of an area: their bounding box, and the longest run of them along one pixel
// row (horizontal) or column (vertical).
struct Ink {
    QRect box;
    int longestRow = 0;
    int longestColumn = 0;
};

Ink inkIn(const QImage &img, const QRect &area)
{
    Ink ink;
    std::vector<int> columns(static_cast<size_t>(area.width()), 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int row = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!dark(img.pixel(x, y)))
                continue;
            ++row;
            ++columns[static_cast<size_t>(x - area.left())];
            ink.box = ink.box.united(QRect(x, y, 1, 1));
        }
        ink.longestRow = std::max(ink.longestRow, row);
    }
    for (int n : columns)
        ink.longestColumn = std::max(ink.longestColumn, n);
    return ink;
}

} // namespace

class TestMatrixPage : public QObject {
    Q_OBJECT
private slots:
    void pageSwitchLoadsTheGrid();
    void loadFailureLeavesAnEmptyGrid();
    void innerCellsCannotBecomeCurrent();
    void movingDoesNotModifyTypingDoes();
    void keysGoToTheCurrentCell();
    void typingSwitchedPageAsks();
    void refusedCharacter();
    void columnFill_data();
    void columnFill();
    void rowFill_data();
    void rowFill();
    void popupOnlyOverDataCells_data();
    void popupOnlyOverDataCells();
    void statusTextAndLetterHint();
    void cellColours();
    void headingsTurnedAndStruckOut();
    void saveButton();
    void failedSaveKeepsEverything();
    void reloadButton_data();
    void reloadButton();
};

void TestMatrixPage::pageSwitchLoadsTheGrid()
{
    PageFixture p;
    p.open();
    p.w().dm().t_ro_taxon.setCurrent(2);
    p.page().LoadMatrixDataFromDB();
    const editor::MatrixGrid &g = p.page().grid();
    QCOMPARE(g.RowCount(), 7);
    QCOMPARE(g.ColCount(), 4);
    QCOMPARE(g.Cells(0, 0), QStringLiteral("Fák"));
    QCOMPARE(g.Cells(2, 0), QStringLiteral("Fagus sylvatica"));
    QCOMPARE(g.Cells(0, 5), QStringLiteral("   makk"));
    QCOMPARE(p.column(1), (QStringList{"", "", "b", "", "b", "B"}));
    QCOMPARE(p.grid().Col(), 1);
    QCOMPARE(p.grid().Row(), 2);
    QVERIFY(p.editor()); // the current cell shows its editor
    QVERIFY(!p.modified());
    QVERIFY(!p.w().context().reloadMatrixNeeded());
    QCOMPARE(p.w().dm().t_ro_taxon.current(), 0);
    // The fixed sizes: headings 200, taxon columns 20.
    QCOMPARE(p.grid().ColWidths(0), 200);
    QCOMPARE(p.grid().RowHeights(0), 200);
    QCOMPARE(p.grid().ColWidths(3), 20);
}

void TestMatrixPage::loadFailureLeavesAnEmptyGrid()
{
    PageFixture p;
    p.open();
    p.page().treeRowsSource = []() -> editor::TreeRows { throw fb::Error(QStringLiteral("lost connection")); };
    QVERIFY_THROWS_EXCEPTION(fb::Error, p.page().LoadMatrixDataFromDB());
    QCOMPARE(p.page().grid().RowCount(), 1);
    QCOMPARE(p.page().grid().ColCount(), 1);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestMatrixPage::innerCellsCannotBecomeCurrent()
{
    PageFixture p;
    p.open();
    p.click(2, 4); // "Termés": inner
    QCOMPARE(p.grid().Col(), 1);
    QCOMPARE(p.grid().Row(), 2);
    p.click(2, 5);
    QCOMPARE(p.grid().Col(), 2);
    QCOMPARE(p.grid().Row(), 5);
    // Upward the cursor passes over the inner row.
    p.key(Qt::Key_Up);
    QCOMPARE(p.grid().Row(), 3);
    QVERIFY(!p.modified());
}

void TestMatrixPage::movingDoesNotModifyTypingDoes()
{
    PageFixture p;
    p.open();
    p.key(Qt::Key_Down); // (1, 3) holds "b"
    p.key(Qt::Key_Right);
    p.key(Qt::Key_Left);
    QCOMPARE(p.grid().Col(), 1);
    QCOMPARE(p.grid().Row(), 3);
    p.type(QStringLiteral("b")); // the same text: no change
    QVERIFY(!p.modified());
    QCOMPARE(p.cell(1, 3), QStringLiteral("b"));

    p.type(QStringLiteral("+"));
    QCOMPARE(p.cell(1, 3), QStringLiteral("+"));
    QVERIFY(p.modified());

    // One character per cell: the next key replaces it; Delete clears it. Down passes
    // over the inner row 4.
    p.key(Qt::Key_Down);
    QCOMPARE(p.grid().Row(), 5);
    p.type(QStringLiteral("?*"));
    QCOMPARE(p.cell(1, 5), QStringLiteral("*"));
    p.key(Qt::Key_Delete);
    QCOMPARE(p.cell(1, 5), QString());
}

void TestMatrixPage::keysGoToTheCurrentCell()
{
    PageFixture p;
    p.open();
    p.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.w()));
    p.click(2, 5);
    QVERIFY(p.editor());
    QCOMPARE(QApplication::focusWidget(), p.editor());
    QTest::keyClick(QApplication::focusWidget(), '-');
    QCOMPARE(p.cell(2, 5), QStringLiteral("-"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(p.grid().Col(), 3);
    QCOMPARE(QApplication::focusWidget(), p.editor());
    QTest::keyClick(QApplication::focusWidget(), 'a');
    QCOMPARE(p.cell(3, 5), QStringLiteral("a"));
    // Shortcuts with Ctrl reach the page's actions (undo, redo), not the cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(p.cell(3, 5), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(p.cell(3, 5), QStringLiteral("a"));
    // Away to a button and back: the cell's editor has the keys again.
    p.page().btnLoadMatrixFromDB->setFocus();
    QVERIFY(p.editor());
    p.click(1, 6);
    QCOMPARE(QApplication::focusWidget(), p.editor());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QCOMPARE(p.cell(1, 6), QString());
    QCOMPARE(p.cell(3, 5), QStringLiteral("a"));
}

void TestMatrixPage::typingSwitchedPageAsks()
{
    PageFixture p;
    p.open();
    ScriptedDialogs dialogs;
    p.type(QStringLiteral("+"));
    dialogs.answerNo();
    p.w().PageControl1->setCurrentIndex(TMainForm::QuestionPageIndex);
    QCOMPARE(dialogs.texts(), QStringList{TMainForm::pageSwitchQuestion()});
    QCOMPARE(p.w().PageControl1->currentIndex(), int(TMainForm::MatrixPageIndex));
    QCOMPARE(p.cell(1, 2), QStringLiteral("+"));
}

void TestMatrixPage::refusedCharacter()
{
    PageFixture p;
    p.open();
    p.type(QStringLiteral("€")); // no room for it in the key database
    QCOMPARE(p.cell(1, 2), QString());
    QVERIFY(!p.modified());
    p.type(QStringLiteral("ő"));
    QCOMPARE(p.cell(1, 2), QStringLiteral("ő"));
    QVERIFY(p.modified());
}

// Column 1 (Acer) holds "b" on rows 3 and 5 and "B" on row 6; answer rows are 2, 3, 5, 6.
void TestMatrixPage::columnFill_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("answer"); // "" when no question may come
    QTest::addColumn<QStringList>("after");
    QTest::newRow("empty column: no question") << 3 << "N1" << "" << QStringList{"", "+", "+", "", "+", "+"};
    QTest::newRow("minus writes '-'") << 3 << "N2" << "" << QStringList{"", "-", "-", "", "-", "-"};
    QTest::newRow("filled cells, No: only the empty ones") << 1 << "N3" << "no" << QStringList{"", "?", "b", "", "b", "B"};
    QTest::newRow("filled cells, Yes: every answer cell") << 1 << "N4" << "yes" << QStringList{"", "*", "*", "", "*", "*"};
}

void TestMatrixPage::columnFill()
{
    QFETCH(int, col);
    QFETCH(QString, item);
    QFETCH(QString, answer);
    QFETCH(QStringList, after);
    PageFixture p;
    p.open();
    ScriptedDialogs dialogs;
    if (answer == "yes")
        dialogs.answerYes();
    else if (answer == "no")
        dialogs.answerNo();
    p.popupChoose(col, 4, p.page().findChild<QAction *>(item)); // opened over an inner row: the column still fills
    QCOMPARE(p.page().mycol, col);
    QCOMPARE(p.page().myrow, 4);
    QCOMPARE(p.column(col), after);
    QCOMPARE(dialogs.texts(), answer.isEmpty() ? QStringList() : QStringList{MatrixPage::overwriteQuestion()});
    QVERIFY(p.modified());
    QCOMPARE(p.grid().Row(), 2); // the current cell stayed
}

void TestMatrixPage::rowFill_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("after"); // the row's cells, columns 1 to 3
    QTest::newRow("row 5, No") << 5 << "N9" << "no" << QStringList{"b", "+", "-"};
    QTest::newRow("row 5, Yes") << 5 << "N11" << "yes" << QStringList{"*", "*", "*"};
    QTest::newRow("empty row") << 2 << "N8" << "" << QStringList{"+", "+", "+"};
    QTest::newRow("inner row: nothing") << 4 << "N10" << "" << QStringList{"", "", ""};
}

void TestMatrixPage::rowFill()
{
    QFETCH(int, row);
    QFETCH(QString, item);
    QFETCH(QString, answer);
    QFETCH(QStringList, after);
    PageFixture p;
    p.open();
    ScriptedDialogs dialogs;
    if (answer == "yes")
        dialogs.answerYes();
    else if (answer == "no")
        dialogs.answerNo();
    p.popupChoose(2, row, p.page().findChild<QAction *>(item));
    QCOMPARE((QStringList{p.cell(1, row), p.cell(2, row), p.cell(3, row)}), after);
    QCOMPARE(p.modified(), row != 4);
}

void TestMatrixPage::popupOnlyOverDataCells_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("menu");
    QTest::newRow("data cell, right") << 2 << 3 << int(Qt::RightButton) << true;
    QTest::newRow("data cell, middle") << 3 << 6 << int(Qt::MiddleButton) << true;
    QTest::newRow("taxon heading") << 2 << 0 << int(Qt::RightButton) << false;
    QTest::newRow("question heading") << 0 << 3 << int(Qt::RightButton) << false;
    QTest::newRow("corner") << 0 << 0 << int(Qt::MiddleButton) << false;
}

void TestMatrixPage::popupOnlyOverDataCells()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, button);
    QFETCH(bool, menu);
    PageFixture p;
    p.open();
    p.page().mycol = p.page().myrow = 77;
    p.click(col, row, Qt::MouseButton(button));
    QCOMPARE(p.page().PopupMenu1->isVisible(), menu);
    QCOMPARE(p.page().mycol, menu ? col : -1);
    QCOMPARE(p.page().myrow, menu ? row : -1);
    // The item captions in their order.
    QStringList captions;
    for (QAction *a : p.page().PopupMenu1->actions())
        captions << (a->isSeparator() ? QStringLiteral("|") : a->text());
    // The editing items (undo, redo, copy, paste, clear) come before the closing item.
    QCOMPARE(captions, (QStringList{"Faj jellemzőinek kitöltése", "|", "+", " -", "?", "*", "|",
                                    "Jellemző kitöltése minden fajra", "|", "+", " -", "?", "*", "|",
                                    "Visszavonás", "Mégis", "Másolás", "Beillesztés", "Törlés", "|", "Mégsem"}));
    p.page().PopupMenu1->close();
    QCOMPARE(p.grid().Row(), 2); // no button but the left one moves the current cell
    QVERIFY(!p.modified());
}

void TestMatrixPage::statusTextAndLetterHint()
{
    PageFixture p;
    p.open();
    p.hover(1, 3); // "b"
    QCOMPARE(p.page().statusText(), QStringLiteral("Acer campestre"));
    QCOMPARE(p.w().StatusPanel0->text(), QStringLiteral("Acer campestre"));
    QCOMPARE(p.grid().toolTip(), QStringLiteral("b:    karéjos /    makk / "));
    // The program's hint window shows it when the pointer rests over the grid.
    {
        QWidget *w = nullptr;
        const QPoint at = p.inCell(1, 3, &w);
        QHelpEvent rest(QEvent::ToolTip, at, w->mapToGlobal(at));
        QCoreApplication::sendEvent(w, &rest);
        identify::TGraphicHintWindow *hint = identify::graphicHintWindow();
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->caption(), QStringLiteral("b:    karéjos /    makk / "));
        identify::cancelGraphicHint();
    }
    p.hover(1, 6); // "B": letters count by case
    QCOMPARE(p.grid().toolTip(), QStringLiteral("B:    Kéreg / "));
    p.hover(0, 5); // the heading column: no taxon, the hint stays
    QCOMPARE(p.page().statusText(), QString());
    QCOMPARE(p.grid().toolTip(), QStringLiteral("B:    Kéreg / "));
    p.hover(2, 0); // a taxon heading
    QCOMPARE(p.w().StatusPanel0->text(), QStringLiteral("Fagus sylvatica"));
    p.hover(2, 5); // "+": no hint
    QCOMPARE(p.grid().toolTip(), QString());
    p.hover(3, 2); // empty
    QCOMPARE(p.grid().toolTip(), QString());
    QCOMPARE(p.page().statusText(), QStringLiteral("Quercus robur"));
}

void TestMatrixPage::cellColours()
{
    PageFixture p;
    p.open();
    p.click(3, 6); // the editor away from the cells looked at
    const QColor info = p.grid().palette().color(QPalette::ToolTipBase);
    QVERIFY(info != QColor(Qt::white));
    const QColor buttonFace = p.grid().palette().color(QPalette::Button);
    const QImage img = grabGrid(p.grid());

    auto at = [&](int col, int row, QPoint offset = {}) {
        const QRect r = p.grid().CellRect(col, row);
        // Empty data cells are checked at their centre; headings beside their text.
        const QPoint pt = offset.isNull() ? r.center() : r.topLeft() + offset;
        return img.pixelColor(pt);
    };
    QCOMPARE(at(2, 2), info);                       // even row
    QCOMPARE(at(3, 2), info);
    QCOMPARE(at(3, 3), QColor(0xFF, 0xF7, 0xE7));   // odd row, odd column: cream
    QCOMPARE(at(2, 3), QColor(Qt::white));          // odd row, even column
    QCOMPARE(at(2, 1), QColor(0x00, 0x80, 0x80));   // inner rows: teal
    QCOMPARE(at(3, 4), QColor(0x00, 0x80, 0x80));
    QCOMPARE(at(0, 0, {5, 5}), QColor(0xF0, 0xF0, 0xF0));     // corner
    QCOMPARE(at(0, 1, {190, 12}), QColor(0xF0, 0xF0, 0xF0));  // odd question row
    QCOMPARE(at(0, 2, {190, 12}), QColor(0xE8, 0xE8, 0xE8));  // even question row
    QCOMPARE(at(2, 0, {10, 5}), buttonFace);                 // taxon heading, above its name
    // The cell's value is drawn in black.
    QVERIFY(inkIn(img, p.grid().CellRect(1, 3).adjusted(1, 1, -2, -2)).box.isValid());
    QVERIFY(!inkIn(img, p.grid().CellRect(2, 3).adjusted(1, 1, -2, -2)).box.isValid());
}

void TestMatrixPage::headingsTurnedAndStruckOut()
{
    PageFixture p;
    p.f.db.exec("update questions set q_question='karéj' where q_id=2"); // rows 2 and 3 alike but for export
    p.f.db.exec("update questions set q_question='karéj' where q_id=3");
    p.open();
    const QImage img = grabGrid(p.grid());

    // Taxon names run upward: taller than wide.
    const Ink acer = inkIn(img, p.grid().CellRect(1, 0).adjusted(0, 0, -1, -1));
    const Ink fagus = inkIn(img, p.grid().CellRect(2, 0).adjusted(0, 0, -1, -1));
    QVERIFY(fagus.box.height() > 4 * fagus.box.width());
    QVERIFY(acer.box.height() > 4 * acer.box.width());
    // The unexported Acer is struck out: one unbroken line along its name.
    QVERIFY2(acer.longestColumn >= acer.box.height() * 9 / 10, qPrintable(QString::number(acer.longestColumn)));
    QVERIFY(fagus.longestColumn < fagus.box.height() * 9 / 10);

    const Ink exported = inkIn(img, p.grid().CellRect(0, 2).adjusted(0, 0, -1, -1));
    const Ink struck = inkIn(img, p.grid().CellRect(0, 3).adjusted(0, 0, -1, -1));
    QVERIFY(exported.box.width() > exported.box.height());
    QVERIFY(struck.longestRow >= struck.box.width() * 8 / 10);
    QVERIFY(exported.longestRow < exported.box.width() * 8 / 10);
}

void TestMatrixPage::saveButton()
{
    PageFixture p;
    p.open();
    ScriptedDialogs dialogs;
    p.type(QStringLiteral("+"));       // (1, 2): a new row
    p.popupChoose(3, 2, p.page().N2);  // " -" down the empty column of Quercus
    dialogs.expectInformation();
    QTest::mouseClick(p.page().BtnsaveMatrixToDB, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList{"Kész"});
    QVERIFY(!p.modified());
    QVERIFY(!p.w().ProgressForm->isVisible());
    QCOMPARE(p.w().ProgressForm->ProgressBar->maximum(), 3);
    QCOMPARE(p.w().ProgressForm->ProgressBar->value(), 3);
    QVERIFY(!QGuiApplication::overrideCursor());
    const QStringList saved{"3/4/b", "5/4/b", "6/4/B", "5/2/+", "2/4/+", "2/1/-", "3/1/-", "5/1/-", "6/1/-"};
    QCOMPARE(attrRows(p.f.db), saved);

    // Saving again sends nothing; a cleared cell keeps its row.
    dialogs.expectInformation();
    QTest::mouseClick(p.page().BtnsaveMatrixToDB, Qt::LeftButton);
    QCOMPARE(attrRows(p.f.db), saved);
    p.key(Qt::Key_Delete);
    QVERIFY(p.modified());
    dialogs.expectInformation();
    QTest::mouseClick(p.page().BtnsaveMatrixToDB, Qt::LeftButton);
    QCOMPARE(attrRows(p.f.db), (QStringList{"3/4/b", "5/4/b", "6/4/B", "5/2/+", "2/4/", "2/1/-", "3/1/-", "5/1/-", "6/1/-"}));
}

void TestMatrixPage::failedSaveKeepsEverything()
{
    PageFixture p;
    p.open();
    ScriptedDialogs dialogs;
    p.type(QStringLiteral("+")); // (1, 2): an insert, and column 1 is written first
    p.click(1, 6);
    p.type(QStringLiteral("*")); // (1, 6) holds "B": an update of the row locked below
    const QStringList stored = attrRows(p.f.db);

    // A second connection changes that row and keeps it uncommitted.
    fb::Database other;
    other.params = standardConnectionParams();
    other.databaseName = p.f.db.path();
    other.open();
    fb::Transaction lock(other, readWriteTransactionParams());
    lock.start();
    fb::Query q(other, lock);
    q.setSql("update attrs set a_ertek='?' where a_kerdes_id=6 and a_taxon_id=4");
    q.execute();

    dialogs.expectError();
    QTest::mouseClick(p.page().BtnsaveMatrixToDB, Qt::LeftButton);
    QCOMPARE(dialogs.asked().size(), size_t(1)); // the database's error, and no "Kész"
    QCOMPARE(dialogs.asked()[0].kind, ScriptedDialogs::Kind::Error);
    QVERIFY2(dialogs.lastText().contains("conflict"), qPrintable(dialogs.lastText()));
    QVERIFY(p.modified());
    QCOMPARE(p.cell(1, 2), QStringLiteral("+"));
    QCOMPARE(p.cell(1, 6), QStringLiteral("*"));
    QVERIFY(!p.w().ProgressForm->isVisible());
    QVERIFY(!QGuiApplication::overrideCursor());
    lock.rollback();
    QCOMPARE(attrRows(p.f.db), stored); // the insert before the failure was not kept either

    // Once the other connection lets go, the same grid saves.
    dialogs.expectInformation();
    QTest::mouseClick(p.page().BtnsaveMatrixToDB, Qt::LeftButton);
    QVERIFY(!p.modified());
    QCOMPARE(attrRows(p.f.db), (QStringList{"3/4/b", "5/4/b", "6/4/*", "5/2/+", "2/4/+"}));
}

void TestMatrixPage::reloadButton_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("saved: at once") << false << "" << true;
    QTest::newRow("unsaved, Yes") << true << "yes" << true;
    QTest::newRow("unsaved, No") << true << "no" << false;
}

void TestMatrixPage::reloadButton()
{
    QFETCH(bool, modified);
    QFETCH(QString, answer);
    QFETCH(bool, reloaded);
    PageFixture p;
    p.open();
    ScriptedDialogs dialogs;
    if (modified)
        p.type(QStringLiteral("+"));
    p.f.db.exec("update attrs set a_ertek='?' where a_kerdes_id=5 and a_taxon_id=2"); // stored meanwhile
    if (answer == "yes")
        dialogs.answerYes();
    else if (answer == "no")
        dialogs.answerNo();
    QTest::mouseClick(p.page().btnLoadMatrixFromDB, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), answer.isEmpty() ? QStringList() : QStringList{MatrixPage::reloadQuestion()});
    QCOMPARE(p.cell(2, 5), reloaded ? QStringLiteral("?") : QStringLiteral("+"));
    QCOMPARE(p.cell(1, 2), modified && !reloaded ? QStringLiteral("+") : QString());
    QCOMPARE(p.modified(), modified && !reloaded);
}

int main(int argc, char **argv)
{
    KeyApplication app(argc, argv);
    TestMatrixPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_matrixpage.moc"
