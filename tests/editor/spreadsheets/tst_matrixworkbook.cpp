// The matrix workbooks on the matrix page of the main window, on a real key database and
// real XLSX and ODS files: the export of the grid as shown, the staging preview with its
// marks, counts and warnings, the copy into the grid as one change on "Módosítások
// végrehajtása", nothing on "Mégse", the refused files, and round trips through LibreOffice.
#include "common/gui/application.h"
#include "editor/matrix/matrixpage.h"
#include "editor/spreadsheets/utree_matrix_importxls.h"
#include "tests/editor/matrixkey.h"
#include "tests/editor/spreadsheets/flowsupport.h"
#include "tests/support/scripted_dialogs.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QUndoStack>

using editor::MatrixPage;
using editor::MatrixWorkbooks;
using editor::TMainForm;
using editor::TMatrixImportxlsForm;

namespace {

// This is the first dialog text of the import command. answerNoEndsTheCommand expects it alone,
// and unreadableFilesAreRefused expects it first.
const QString kQuestion = QStringLiteral("Az aktív, Fák csoportba kíván importálni?");
// The trailing space is part of the text and is compared exactly.
const QString kUnreadable = QStringLiteral("Hiba a file beolvasása közben! ");
using Rows = QList<QStringList>;

// Grid of "Fák" (see matrixkey.h): rows 1 Levél (inner), 2 tojásdad, 3 karéjos, 4 Termés
// (inner), 5 makk, 6 Kéreg; columns 1 Acer campestre, 2 Fagus sylvatica, 3 Quercus robur.
// Stored: (1,3) "b", (1,5) "b", (1,6) "B", (2,5) "+".
class Fixture {
public:
    // The editor fixture carries the database, the user folder and the main window that the
    // constructor builds.
    EditorFixture f;
    // This holds every workbook, CSV file and LibreOffice profile of one test; it is removed when
    // the Fixture goes out of scope.
    QTemporaryDir files;

    Fixture()
    {
        seedMatrixKey(f.db);
        putAttr(f.db, 3, 4, "b");
        putAttr(f.db, 5, 4, "b");
        putAttr(f.db, 6, 4, "B");
        putAttr(f.db, 5, 2, "+");
        // The window is created, given its data module, shown and exposed before Fák is chosen and
        // the matrix page is selected, so each test starts on the matrix page with Fák active.
        f.w = std::make_unique<TMainForm>(f.programFolder(), f.userDir.path(), nullptr, nullptr);
        f.w->DataModuleCreate();
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        f.choose(QStringLiteral("Fák"));
        f.w->PageControl1->setCurrentIndex(TMainForm::MatrixPageIndex);
    }

    MatrixPage &page() { return *f.w->TabSheet2; }
    // This is the first MatrixWorkbooks child of the page, found by type.
    MatrixWorkbooks &flows() { return *page().findChild<MatrixWorkbooks *>(); }
    // The modified state is read from the window's context rather than from the page.
    bool modified() { return f.w->context().matrixModified(); }
    QString path(const QString &name) const { return files.filePath(name); }

    // Every cell of the grid, headings included, row by row.
    Rows gridRows()
    {
        // Cells takes the column first, while the loops run rows outermost, so out[r][c] is the
        // cell at column c, row r.
        const editor::MatrixGrid &g = page().grid();
        Rows out;
        for (int r = 0; r < g.RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < g.ColCount(); ++c)
                row << g.Cells(c, r);
            out << row;
        }
        return out;
    }

    // The answers are queued before the click because the click runs the command to its end,
    // including its modal dialogs. The export must end with the information text "Kész! ",
    // trailing space included.
    void exportTo(ScriptedDialogs &dialogs, const QString &file)
    {
        dialogs.answerSaveFile(file);
        dialogs.expectInformation();
        QTest::mouseClick(flows().btnSaveMatrix2Excel, Qt::LeftButton);
        QCOMPARE(dialogs.lastText(), QStringLiteral("Kész! "));
    }

    static Rows read(const QString &file)
    {
        // Only book.sheet is turned into rows.
        const workbook::Workbook book = workbook::readWorkbook(file);
        Rows out;
        for (int r = 0; r < book.sheet.rowCount(); ++r)
            out << book.sheet.row(r);
        return out;
    }

    // A fresh sheet takes the cells of row 0 without addRow, so addRow is called only before rows
    // 1 and later. For example, {{a,b},{c}} gives addCell a, addCell b, addRow, addCell c.
    QString write(const QString &name, const Rows &rows)
    {
        workbook::Workbook book;
        for (int r = 0; r < rows.size(); ++r) {
            if (r > 0)
                book.sheet.addRow();
            for (const QString &cell : rows[r])
                book.sheet.addCell(cell);
        }
        workbook::writeWorkbook(book, path(name));
        return path(name);
    }

    // The exported workbook's rows with cells set: {col, row, text} in grid coordinates.
    Rows edited(const Rows &base, const std::vector<editor::CellEdit> &edits)
    {
        // e.row must already exist in base; only the row is padded. Because a read row ends at its
        // last non-empty cell, an edit at column 2 of {"   tojásdad"} first pads that row to three
        // cells.
        Rows rows = base;
        for (const editor::CellEdit &e : edits) {
            while (rows[e.row].size() <= e.col)
                rows[e.row] << QString();
            rows[e.row][e.col] = e.text;
        }
        return rows;
    }

    // Yes answers kQuestion and the file dialog gets the path. whileShown is armed before the
    // click because the modal preview blocks the click until it closes, so steps must close the
    // form.
    void import(ScriptedDialogs &dialogs, const QString &file, const std::function<void(TMatrixImportxlsForm &)> &steps)
    {
        dialogs.answerYes();
        dialogs.answerFile(file);
        bool ran = false;
        flows::whileShown<TMatrixImportxlsForm>([this] { return flows().preview(); }, steps, &ran);
        QTest::mouseClick(flows().btn_matriximportxls, Qt::LeftButton);
        QVERIFY2(ran, "the preview did not show");
    }
};

// Every place of the grid whose mark is not 0, as "col,row:mark".
QStringList marked(const TMatrixImportxlsForm &form)
{
    // The loops go row by row, so expected lists are ordered by row and then column, e.g. "2,2:1",
    // "1,3:2", "2,5:3". The tests use mark 1 for new, 2 for modified and 3 for removed.
    QStringList out;
    const matrixxls::Comparison &cmp = form.comparison();
    for (int r = 0; r < cmp.rows; ++r)
        for (int c = 0; c < cmp.cols; ++c)
            if (cmp.mark(c, r) != 0)
                out << QStringLiteral("%1,%2:%3").arg(c).arg(r).arg(cmp.mark(c, r));
    return out;
}

// Pixels of a painted staging cell of a kind of ink (text is smoothed into the fill, so
// the ink is told by which channels lead).
enum class Ink { Green, Red, Purple, Black };

// The cell is painted into a white 20×24 image at rect (0,0,19,23), and then pixels are counted by
// their leading channels. For example, (200,80,210) counts as Purple, since r and b each exceed g
// by more than 60. It is not Red, because 200 is not 80 above b.
int inkOf(const TMatrixImportxlsForm &form, int col, int row, Ink ink)
{
    QImage img(20, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read, so the painting is finished
        // by then.
        QPainter p(&img);
        form.tmpgrid2DrawCell(p, col, row, QRect(0, 0, 19, 23));
    }
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            switch (ink) {
            case Ink::Green: n += g > r + 50 && g > b + 50; break;
            case Ink::Red: n += r > g + 80 && r > b + 80; break;
            case Ink::Purple: n += r > g + 60 && b > g + 60; break;
            case Ink::Black: n += r < 90 && g < 90 && b < 90; break;
            }
        }
    return n;
}

} // namespace

// Each slot builds its own Fixture, so every test starts from the seeded grid and a fresh window.
class TestMatrixWorkbook : public QObject {
    Q_OBJECT
private slots:
    void buttonsSitBelowLoadAndSave()
    {
        Fixture x;
        MatrixWorkbooks &w = x.flows();
        QCOMPARE(w.btnSaveMatrix2Excel->text(), QStringLiteral("Exportálás excelbe"));
        QCOMPARE(w.btn_matriximportxls->text(), QStringLiteral("Importálás excelből"));
        QVERIFY(w.btnSaveMatrix2Excel->isVisible());
        // geometry() is in parent coordinates. The two comparisons require the order
        // save-to-database, then export, then import, from top to bottom.
        QVERIFY(x.page().BtnsaveMatrixToDB->geometry().bottom() < w.btnSaveMatrix2Excel->geometry().top());
        QVERIFY(w.btnSaveMatrix2Excel->geometry().bottom() < w.btn_matriximportxls->geometry().top());
    }

    void exportWritesTheGridAsShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << QStringLiteral("matrix.xlsx");
        QTest::newRow("ods") << QStringLiteral("matrix.ods");
    }

    void exportWritesTheGridAsShown()
    {
        QFETCH(QString, name);
        Fixture x;
        // An unsaved edit is exported, and stays unsaved.
        x.page().applyEdits({{3, 2, QStringLiteral("-")}});
        QVERIFY(x.modified());
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(name));
        // Exporting does not save, so the edit is still pending afterwards.
        QVERIFY(x.modified());
        const workbook::Workbook book = workbook::readWorkbook(x.path(name));
        const Rows rows = Fixture::read(x.path(name));
        Rows expected = x.gridRows();
        // The top-left heading cell is exported as the group name Fák, whatever the grid shows
        // there.
        expected[0][0] = QStringLiteral("Fák");
        // A read row ends at its last non-empty cell.
        for (QStringList &row : expected)
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
        QCOMPARE(rows, expected);
        // The question text keeps its three-space indent, and the two empty taxon columns stay as
        // empty cells before the "-".
        QCOMPARE(rows[2], (QStringList{QStringLiteral("   tojásdad"), QString(), QString(), QStringLiteral("-")}));
        QCOMPARE(book.author, QString());
        // Formats and widths as handed to the writer (the reader gives texts only).
        const QColor silver(0xC0, 0xC0, 0xC0);
        // The sheet is rebuilt with matrixWorkbook because the file reader gives back texts only.
        // cellStyle takes the row first: rows 1 and 4 (Levél, Termés) are shaded, and answer rows
        // 2 and 5 are plain.
        const workbook::Workbook built = matrixxls::matrixWorkbook(x.page().grid(), QStringLiteral("Fák"));
        const workbook::Sheet &s = built.sheet;
        QCOMPARE(s.row(2), rows[2]);
        QCOMPARE(s.cellStyle(0, 0), (workbook::CellStyle{true, silver}));
        QCOMPARE(s.cellStyle(0, 2), (workbook::CellStyle{false, silver}));
        QCOMPARE(s.cellStyle(1, 0), (workbook::CellStyle{true, silver}));
        QCOMPARE(s.cellStyle(2, 0), (workbook::CellStyle{true, silver}));
        QCOMPARE(s.cellStyle(2, 3), workbook::CellStyle{});
        QCOMPARE(s.cellStyle(5, 1), workbook::CellStyle{});
        // Inner rows shaded, answer rows plain.
        QCOMPARE(built.sheet.cellStyle(1, 2), (workbook::CellStyle{false, silver}));
        QCOMPARE(built.sheet.cellStyle(4, 3), (workbook::CellStyle{false, silver}));
        QCOMPARE(built.sheet.cellStyle(2, 1), workbook::CellStyle{});
        // The heading column is 300 wide; each of the three taxon columns is 35.
        QCOMPARE(built.sheet.columnWidth(0), 300);
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(built.sheet.columnWidth(c), 35);
        QCOMPARE(built.author, QString());
        QCOMPARE(built.sheet.title, QString());
    }

    void roundTripMarksNothingAndKeepsEveryCell_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << QStringLiteral("vissza.xlsx");
        QTest::newRow("ods") << QStringLiteral("vissza.ods");
    }

    void roundTripMarksNothingAndKeepsEveryCell()
    {
        QFETCH(QString, name);
        Fixture x;
        const Rows before = x.gridRows();
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(name));
        // The fresh export leaves the matrix unmodified, and BitBtn1 in the preview then applies
        // the import.
        QVERIFY(!x.modified());
        x.import(dialogs, x.path(name), [](TMatrixImportxlsForm &form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Határozóadatok importja xls file-ból"));
            QCOMPARE(marked(form), QStringList());
            QCOMPARE(form.LegendModified->text(), QStringLiteral("Módosított adat (0)"));
            QCOMPARE(form.LegendNew->text(), QStringLiteral("Új adat (0)"));
            QCOMPARE(form.LegendRemoved->text(), QStringLiteral("Törölt adat (0)"));
            QVERIFY(!form.NoteLabel->isVisible());
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(x.gridRows(), before);
        // Applying marks the matrix modified even though no cell changed.
        QVERIFY(x.modified());
    }

    void previewMarksTheEditsAndMegseLeavesTheGrid()
    {
        Fixture x;
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(QStringLiteral("alap.xlsx")));
        const Rows before = x.gridRows();
        // New at (2,2), modified at (1,3), removed at (2,5).
        const QString file = x.write(QStringLiteral("szerk.ods"), x.edited(Fixture::read(x.path(QStringLiteral("alap.xlsx"))),
                                                                          {{2, 2, QStringLiteral("+")}, {1, 3, QStringLiteral("a")}, {2, 5, QString()}}));
        // The marks follow the stored values: (2,2) was empty and gets "+" (new), (1,3) changes
        // from "b" to "a" (modified), and (2,5) loses its "+" (removed).
        x.import(dialogs, file, [](TMatrixImportxlsForm &form) {
            QCOMPARE(marked(form), (QStringList{QStringLiteral("2,2:1"), QStringLiteral("1,3:2"), QStringLiteral("2,5:3")}));
            QCOMPARE(form.LegendModified->text(), QStringLiteral("Módosított adat (1)"));
            QCOMPARE(form.LegendNew->text(), QStringLiteral("Új adat (1)"));
            QCOMPARE(form.LegendRemoved->text(), QStringLiteral("Törölt adat (1)"));
            // Green for new, red for modified, the lost value in the removed colour; a cell
            // without a mark in black.
            QVERIFY(inkOf(form, 2, 2, Ink::Green) > 0);
            QCOMPARE(inkOf(form, 2, 2, Ink::Red), 0);
            QVERIFY(inkOf(form, 1, 3, Ink::Red) > 0);
            QVERIFY(inkOf(form, 2, 5, Ink::Purple) > 0);
            // (1,5) keeps its stored "b", so it has no mark and shows only black ink.
            QCOMPARE(inkOf(form, 1, 5, Ink::Green) + inkOf(form, 1, 5, Ink::Red) + inkOf(form, 1, 5, Ink::Purple), 0);
            QVERIFY(inkOf(form, 1, 5, Ink::Black) > 0);
            // BitBtn2 closes the preview without copying anything.
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        });
        QCOMPARE(x.gridRows(), before);
        QVERIFY(!x.modified());
    }

    void applyCopiesTheWorkbookAsOneChange()
    {
        Fixture x;
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(QStringLiteral("alap.xlsx")));
        Rows expected = x.gridRows();
        const QString file = x.write(QStringLiteral("szerk.xlsx"), x.edited(Fixture::read(x.path(QStringLiteral("alap.xlsx"))),
                                                                           {{2, 2, QStringLiteral("+")}, {1, 3, QStringLiteral(" a")}, {2, 5, QString()}}));
        // The spy and the undo count are taken before the import, so both count only what applying
        // adds.
        QSignalSpy changes(&x.page().model(), &editor::MatrixModel::cellsChanged);
        const Rows unchanged = x.gridRows();
        const int steps = x.page().undoStack().count();
        // The workbook has " a" with a leading space at (1,3).
        x.import(dialogs, file, [](TMatrixImportxlsForm &form) { QTest::mouseClick(form.BitBtn1, Qt::LeftButton); });
        // One change, one step on the undo stack, which takes the whole import back.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(x.page().undoStack().count(), steps + 1);
        // Undo and redo check that the single step covers every cell of the import.
        x.page().undoStack().undo();
        QCOMPARE(x.gridRows(), unchanged);
        x.page().undoStack().redo();
        expected[2][2] = QStringLiteral("+");
        expected[3][1] = QStringLiteral(" a");   // untrimmed, as the workbook has it
        expected[5][2] = QString();
        QCOMPARE(x.gridRows(), expected);
        QVERIFY(x.modified());
        // The save stores what the grid now holds.
        x.page().SaveMatrixdataToDatabase();
        QVERIFY(attrRows(x.f.db).contains(QStringLiteral("3/4/a")));
        QVERIFY(attrRows(x.f.db).contains(QStringLiteral("2/2/+")));
    }

    void fewerAndMoreColumnsThanTheGrid()
    {
        Fixture x;
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(QStringLiteral("alap.xlsx")));
        const Rows base = Fixture::read(x.path(QStringLiteral("alap.xlsx")));
        // The last taxon column missing: the grid's column 3 is emptied, and the preview shows it.
        x.page().applyEdits({{3, 2, QStringLiteral("+")}});
        Rows narrow;
        // mid(0, 3) keeps the heading column and the first two taxon columns.
        for (QStringList row : base)
            narrow << row.mid(0, 3);
        x.import(dialogs, x.write(QStringLiteral("keskeny.xlsx"), narrow), [](TMatrixImportxlsForm &form) {
            // The removed marks fall on the dropped column's heading cell (3,0) and on its value
            // (3,2). In the note, column 3 becomes letter D and row 0 becomes 1, giving D1.
            QCOMPARE(marked(form), (QStringList{QStringLiteral("3,0:3"), QStringLiteral("3,2:3")}));
            QCOMPARE(form.comparison().taxonHeadingDiffs, 1);
            QVERIFY(form.NoteLabel->text().contains(QStringLiteral("D1 (üres) (a mátrixban „Quercus robur”)")));
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(x.page().grid().cell(3, 2), QString());
        // Columns the workbook still has keep their values.
        QCOMPARE(x.page().grid().cell(1, 3), QStringLiteral("b"));
        // A surplus column is ignored.
        Rows wide = base;
        // A fifth column gets a taxon heading and a "+" on row 2.
        wide[0] << QStringLiteral("Tilia cordata");
        while (wide[2].size() < 5)
            wide[2] << QString();
        wide[2][4] = QStringLiteral("+");
        const Rows before = x.gridRows();
        x.import(dialogs, x.write(QStringLiteral("szeles.xlsx"), wide), [](TMatrixImportxlsForm &form) {
            // The surplus column is counted in cols and in the heading differences, but it gets no
            // mark, and the grid is left as it was.
            QCOMPARE(form.comparison().cols, 5);
            QCOMPARE(form.comparison().mark(4, 2), 0);
            QCOMPARE(form.comparison().taxonHeadingDiffs, 1);
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(x.gridRows(), before);
    }

    void differingHeadingsAreNamedBeforeApplying()
    {
        Fixture x;
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(QStringLiteral("alap.xlsx")));
        Rows rows = Fixture::read(x.path(QStringLiteral("alap.xlsx")));
        // The three edits land in C1, A4 and A6. The note quotes the question headings without
        // their three-space indent and lists the taxon difference first.
        rows[0][2] = QStringLiteral("Fagus orientalis");
        rows[3][0] = QStringLiteral("   karéjos levél");
        rows[5][0] = QStringLiteral("   makkocska");
        x.import(dialogs, x.write(QStringLiteral("fejlec.xlsx"), rows), [](TMatrixImportxlsForm &form) {
            QCOMPARE(form.comparison().taxonHeadingDiffs, 1);
            QCOMPARE(form.comparison().questionHeadingDiffs, 2);
            QVERIFY(form.NoteLabel->isVisible());
            QCOMPARE(form.NoteLabel->text(),
                     QStringLiteral("A munkafüzet fejlécei eltérnek a mátrixétól: 1 fajnév és 2 kérdés. Az értékek helyük szerint "
                                    "kerülnek a mátrixba, így más faj vagy kérdés cellájába juthatnak. Első eltérések: "
                                    "C1 „Fagus orientalis” (a mátrixban „Fagus sylvatica”); A4 „karéjos levél” (a mátrixban "
                                    "„karéjos”); A6 „makkocska” (a mátrixban „makk”)."));
            // A warning, not a refusal.
            QVERIFY(form.BitBtn1->isEnabled());
            // BitBtn2 closes the preview, which whileShown requires.
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        });
    }

    // col and row are grid coordinates, and the message gives the workbook address. Column 2, row
    // 3 becomes C4; column 1, row 4 becomes B5; column 3, row 6 becomes D7.
    void valuesTheGridCannotHoldAreRefused_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("two characters on an answer row")
            << 2 << 3 << QStringLiteral("+-")
            << QStringLiteral("Az importálás nem hajtható végre: a munkafüzet C4 cellájának értéke („+-”) nem kerülhet a mátrix "
                              "karéjos / Fagus sylvatica cellájába. Válaszsorban legfeljebb egy, az adatbázisban tárolható "
                              "karakter állhat, belső kérdés sorában semmi. Ilyen cella összesen: 1.");
        QTest::newRow("a value on an inner row")
            << 1 << 4 << QStringLiteral("+")
            << QStringLiteral("Az importálás nem hajtható végre: a munkafüzet B5 cellájának értéke („+”) nem kerülhet a mátrix "
                              "Termés / Acer campestre cellájába. Válaszsorban legfeljebb egy, az adatbázisban tárolható "
                              "karakter állhat, belső kérdés sorában semmi. Ilyen cella összesen: 1.");
        QTest::newRow("a character the database cannot store")
            << 3 << 6 << QStringLiteral("€")
            << QStringLiteral("Az importálás nem hajtható végre: a munkafüzet D7 cellájának értéke („€”) nem kerülhet a mátrix "
                              "Kéreg / Quercus robur cellájába. Válaszsorban legfeljebb egy, az adatbázisban tárolható "
                              "karakter állhat, belső kérdés sorában semmi. Ilyen cella összesen: 1.");
    }

    void valuesTheGridCannotHoldAreRefused()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Fixture x;
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(QStringLiteral("alap.xlsx")));
        const Rows before = x.gridRows();
        const QString file = x.write(QStringLiteral("rossz.xlsx"), x.edited(Fixture::read(x.path(QStringLiteral("alap.xlsx"))), {{col, row, value}}));
        // The lambda captures dialogs by reference so that it can queue the error answer and read
        // its text.
        x.import(dialogs, file, [&](TMatrixImportxlsForm &form) {
            // The refusal comes only when applying: the error is queued before BitBtn1 is clicked,
            // the form stays open afterwards, and BitBtn2 then closes it.
            QCOMPARE(form.comparison().badCount, 1);
            QVERIFY(form.LegendBad->isVisible());
            QCOMPARE(form.NoteLabel->text(), message);
            dialogs.expectError();
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
            QCOMPARE(dialogs.lastText(), message);
            QVERIFY(form.isVisible());
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        });
        // After the refusal the grid is unchanged and nothing is left modified.
        QCOMPARE(x.gridRows(), before);
        QVERIFY(!x.modified());
    }

    void unreadableFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        // When bytes is non-empty, those raw bytes are written as the file. When it is empty, rows
        // is written as a real workbook, and Rows{} gives a sheet with no cells.
        QTest::newRow("not a workbook") << QStringLiteral("szoveg.xlsx") << QByteArray("ez nem munkafüzet") << Rows{};
        QTest::newRow("an empty row inside") << QStringLiteral("hezag.xlsx") << QByteArray()
                                             << Rows{{QStringLiteral("Fák"), QStringLiteral("Acer campestre")}, {}, {QStringLiteral("   makk"), QStringLiteral("+")}};
        QTest::newRow("an empty sheet") << QStringLiteral("ures.ods") << QByteArray() << Rows{};
    }

    void unreadableFilesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        Fixture x;
        QString file;
        if (!bytes.isEmpty()) {
            file = x.path(name);
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        } else {
            file = x.write(name, rows);
        }
        const Rows before = x.gridRows();
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        dialogs.answerFile(file);
        dialogs.expectError();
        QTest::mouseClick(x.flows().btn_matriximportxls, Qt::LeftButton);
        // The preview never shows in these cases. The texts come in the order the answers were
        // queued, and the entry from the file dialog is empty.
        QCOMPARE(dialogs.texts(), (QStringList{kQuestion, QString(), kUnreadable}));
        QCOMPARE(x.gridRows(), before);
        QVERIFY(!x.modified());
        // The override cursor must be gone after the failed read.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void extensionThatDoesNotMatchTheContentIsRefused()
    {
        Fixture x;
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(QStringLiteral("valodi.xlsx")));
        // The copy has the same bytes under an .ods name, and the import must refuse it instead of
        // reading it.
        QVERIFY(QFile::copy(x.path(QStringLiteral("valodi.xlsx")), x.path(QStringLiteral("alnev.ods"))));
        dialogs.answerYes();
        dialogs.answerFile(x.path(QStringLiteral("alnev.ods")));
        dialogs.expectError();
        QTest::mouseClick(x.flows().btn_matriximportxls, Qt::LeftButton);
        QCOMPARE(dialogs.lastText(), kUnreadable);
    }

    void answerNoEndsTheCommand()
    {
        Fixture x;
        ScriptedDialogs dialogs;
        dialogs.answerNo();
        QTest::mouseClick(x.flows().btn_matriximportxls, Qt::LeftButton);
        // No stops the command right after kQuestion, before any file dialog.
        QCOMPARE(dialogs.texts(), QStringList{kQuestion});
    }

    void libreOfficeEditedMatrixMarksExactlyTheEdits()
    {
        Fixture x;
        ScriptedDialogs dialogs;
        x.exportTo(dialogs, x.path(QStringLiteral("sajat.xlsx")));
        Rows rows = Fixture::read(x.path(QStringLiteral("sajat.xlsx")));
        // Padding every row to four cells lets column 3 be set and gives all CSV rows the same
        // width.
        for (QStringList &row : rows)
            while (row.size() < 4)
                row << QString();
        rows[2][3] = QStringLiteral("+");   // new
        rows[5][1] = QStringLiteral("-");   // modified
        rows[5][2] = QString();             // removed
        // The edited rows are written as CSV with every field quoted, and LibreOffice then turns
        // that file into both formats under lo/.
        QFile csv(x.path(QStringLiteral("matrix.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(flows::csvOf(rows));
        csv.close();
        for (const QString &to : {QStringLiteral("xlsx"), QStringLiteral("ods")}) {
            QString log;
            // Both runs use the same profile folder, and a failed conversion prints LibreOffice's
            // log.
            QVERIFY2(flows::convert(x.path(QStringLiteral("profile")), flows::kCsvFilter, to, {csv.fileName()}, x.path(QStringLiteral("lo")), &log),
                     qPrintable(log));
        }
        for (const QString &name : {QStringLiteral("lo/matrix.xlsx"), QStringLiteral("lo/matrix.ods")}) {
            // Each converted file must show exactly the three edits: (3,2) new, (1,5) changed from
            // "b" to "-", and (2,5) with its "+" removed.
            x.import(dialogs, x.path(name), [](TMatrixImportxlsForm &form) {
                QCOMPARE(marked(form), (QStringList{QStringLiteral("3,2:1"), QStringLiteral("1,5:2"), QStringLiteral("2,5:3")}));
                QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
            });
        }
    }
};

int main(int argc, char **argv)
{
    // The application object is a KeyApplication, built before the test object; qExec then runs
    // every private slot.
    KeyApplication app(argc, argv);
    TestMatrixWorkbook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_matrixworkbook.moc"
