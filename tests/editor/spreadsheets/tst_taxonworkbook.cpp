// The taxon list workbooks on the taxon page, on a real key database and real XLSX and ODS
// files: the export's layout, the import's checks with their messages, the coloured preview
// with its marks, applying in one transaction, and round trips through LibreOffice.
#include "common/gui/application.h"
#include "editor/shell/pagecontext.h"
#include "editor/shell/utree_progressbar.h"
#include "editor/spreadsheets/utree_taxon_importxls.h"
#include "editor/taxa/taxonpage.h"
#include "tests/editor/editorfixture.h"
#include "tests/editor/spreadsheets/flowsupport.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using editor::TaxonPage;
using editor::TaxonWorkbooks;
using editor::TTaxonImportXLSForm;

namespace {

// Drives the taxon page's workbook export and import end to end by clicking its buttons, while
// ScriptedDialogs answers each message box and file dialog from a queue. The queue must be filled
// before the click that opens the dialogs. A Fixture seeds a key database, opens the data module
// on it and shows a TaxonPage whose TaxonWorkbooks owns the two buttons. The tests then compare
// the dialog texts, the preview form's per-row marks, colours and notes, and the taxonnames rows
// before and after. Marks hold one digit per preview column (Hungarian name, URL, description): 0
// unchanged, 1 new, 2 modified, as the expected values show.
const QString kQuestion = QStringLiteral("Az aktív, Fák csoportba kíván importálni?");
// Expected as the last dialog text whenever a sheet is refused as a taxon list, after the question
// and the file dialog.
const QString kUnreadable = QStringLiteral("Hiba a file beolvasása közben!");
// Expected after the apply button fails inside the preview, for example on a unique-index
// violation.
const QString kApplyFailed = QStringLiteral("Hiba a módosítások végrehajtása során!");
// The exact heading row both written by the export and demanded by the import; case and blanks
// count, as the refused-sheet cases show.
const QStringList kHeading{QStringLiteral("Latin név"), QStringLiteral("Magyar név"), QStringLiteral("URL"), QStringLiteral("Leírás")};

// Page context whose group id the tests can switch; the group name stays fixed, so kQuestion names
// the same group whatever the group id is.
class TestContext : public editor::PageContext {
public:
    explicit TestContext(TDM &dm) : m_dm(dm) {}
    // Read by groupId(); tests set it to choose which group the import compares against and writes
    // into.
    qint64 group = 0;
    qint64 groupId() const override { return group; }
    QString groupName() const override { return QStringLiteral("Fák"); }
    TDM &dm() const override { return m_dm; }
    // The progress form is mutable so that this const accessor can hand out a non-const reference.
    editor::TProgressForm &progress() const override { return m_progress; }

private:
    // Refers to the fixture's data module, which is declared before the context and therefore
    // outlives it.
    TDM &m_dm;
    mutable editor::TProgressForm m_progress;
};

using Rows = QList<QStringList>;

// Members are destroyed in reverse order, so the page goes before the context and data module it
// was built on, and those before the database.
class Fixture {
public:
    TestDb db;
    TDM dm;
    std::unique_ptr<TestContext> context;
    std::unique_ptr<TaxonPage> page;
    TaxonWorkbooks *flows = nullptr;
    QTemporaryDir files;

    // Opens the data module on the seeded file, builds the page and filters the read-only taxon
    // table to group 1, so that exports list only Fagus sylvatica and Quercus robur.
    Fixture()
    {
        // Group 1 "Fák": Fagus sylvatica (bükk), Quercus robur (kocsányos tölgy); group 3 has
        // Corylus avellana.
        seedGroups(db);
        // Gives Quercus robur a link and a description, so that it exports all four cells while
        // Fagus sylvatica exports only two.
        db.exec(QStringLiteral("update taxonnames set taxname_link='https://fa.example/quercus', "
                               "taxname_desc='Lombhullató fa.' where taxname_lat='Quercus robur'"));
        // The database name must be set before DataModuleCreate opens the connection.
        dm.DB_Zuderirav.databaseName = db.path();
        dm.DataModuleCreate(QString(), QString());
        context = std::make_unique<TestContext>(dm);
        page = std::make_unique<TaxonPage>(*context);
        // Uses the workbook flows if the page already made them, and otherwise attaches a new
        // instance to the page.
        flows = page->findChild<TaxonWorkbooks *>();
        if (!flows)
            flows = new TaxonWorkbooks(*context, *page);
        // Shown with a fixed size so that button geometry and visibility checks have real values.
        page->resize(900, 500);
        page->show();
        context->group = 1;
        db::TableView &taxa = dm.t_ro_taxon;
        taxa.setFilter(QStringLiteral("taxname_taxgrp=1"));
        taxa.setFiltered(true);
        taxa.refresh();
        taxa.first();
    }

    QString path(const QString &name) const { return files.filePath(name); }

    // A workbook of string cells, written by the library.
    QString write(const QString &name, const Rows &rows)
    {
        workbook::Workbook book;
        // The sheet already holds its first row, so a new row is added only from the second one
        // on; an empty Rows writes an empty sheet, and an empty QStringList writes a blank row.
        for (int r = 0; r < rows.size(); ++r) {
            if (r > 0)
                book.sheet.addRow();
            for (const QString &cell : rows[r])
                book.sheet.addCell(cell);
        }
        const QString file = path(name);
        workbook::writeWorkbook(book, file);
        return file;
    }

    // Every taxon of a group as "lat|hun|link|desc", by Latin name.
    QStringList taxa(int group = 1)
    {
        // Reads straight from the database file, not through the data module, so it sees exactly
        // what an apply committed.
        fb::Query q(db.db, db.ro);
        q.setSql(QStringLiteral("select taxname_lat, taxname_hun, taxname_link, taxname_desc from taxonnames "
                                "where taxname_taxgrp=%1 order by taxname_lat").arg(group));
        QStringList out;
        // NULL columns become empty strings, so a taxon with no link or description reads as
        // "name|hun||".
        for (const auto &row : q.fetchAll())
            out << QStringList{row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString()}.join(QLatin1Char('|'));
        return out;
    }

    // Starts the import of a file; the preview's steps run while it shows.
    void import(ScriptedDialogs &dialogs, const QString &file, const std::function<void(TTaxonImportXLSForm &)> &steps)
    {
        // Queues yes for the confirmation question and the file for the open dialog, both before
        // the click that asks them.
        dialogs.answerYes();
        dialogs.answerFile(file);
        bool ran = false;
        // Registers the steps to run once the preview form appears; ran turns true only if they
        // ran.
        flows::whileShown<TTaxonImportXLSForm>([this] { return flows->preview(); }, steps, &ran);
        QTest::mouseClick(flows->btntaximport, Qt::LeftButton);
        // Checked after the click returns, because the whole import, preview included, runs inside
        // that click.
        QVERIFY2(ran, "the preview did not show");
    }

    // Marks of the preview's rows: "latin:m0m1m2".
    static QStringList marks(const TTaxonImportXLSForm &f)
    {
        QStringList out;
        // One entry per preview row in preview order, for example "Acer campestre:111" for a taxon
        // the group does not yet have.
        for (const taxonxls::Row &r : f.rows())
            out << QStringLiteral("%1:%2%3%4").arg(r.latin).arg(r.marks[0]).arg(r.marks[1]).arg(r.marks[2]);
        return out;
    }
};

// Starts from a black text colour and returns whatever the form's cell painter leaves in the
// palette, so black means the cell was left in its normal colour.
QColor textColor(const TTaxonImportXLSForm &f, int col, int row)
{
    QStyleOptionViewItem option;
    option.palette.setColor(QPalette::Text, Qt::black);
    f.tmpgridDrawCell(col, row, option);
    return option.palette.color(QPalette::Text);
}

} // namespace

class TestTaxonWorkbook : public QObject {
    Q_OBJECT
private slots:
    // Checks the left-to-right order on the page: delete button, export, then import.
    void buttonsSitAfterTheDeleteButton()
    {
        Fixture f;
        QCOMPARE(f.flows->btn_taxexport->text(), QStringLiteral("Export xls-be"));
        QCOMPARE(f.flows->btn_taxexport->toolTip(), QStringLiteral("Az adatok rögzítése XLSX vagy ODS formátumba"));
        QCOMPARE(f.flows->btntaximport->text(), QStringLiteral("Import xls-ből"));
        QVERIFY(f.flows->btn_taxexport->isVisible());
        QVERIFY(f.page->btn_taxondel->geometry().right() < f.flows->btn_taxexport->geometry().left());
        QVERIFY(f.flows->btn_taxexport->geometry().right() < f.flows->btntaximport->geometry().left());
    }

    void exportWritesTheTaxonList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << QStringLiteral("fajok.xlsx");
        QTest::newRow("ods") << QStringLiteral("fajok.ods");
    }

    void exportWritesTheTaxonList()
    {
        QFETCH(QString, name);
        Fixture f;
        // Moves off the first record so that the test can show the export rewinds the table
        // afterwards.
        f.dm.t_ro_taxon.setCurrent(1);
        ScriptedDialogs dialogs;
        dialogs.answerSaveFile(f.path(name));
        dialogs.expectInformation();
        QTest::mouseClick(f.flows->btn_taxexport, Qt::LeftButton);
        // The save dialog contributes an empty text, and the closing information box contributes
        // "Kesz".
        QCOMPARE(dialogs.texts(), (QStringList{QString(), QStringLiteral("Kesz")}));
        // The table is back on its first record.
        QCOMPARE(f.dm.t_ro_taxon.current(), 0);

        const workbook::Workbook book = workbook::readWorkbook(f.path(name));
        QCOMPARE(book.author, QStringLiteral("ZEPRA Ravarorud határozó keretrendszer"));
        QCOMPARE(book.sheet.title, QStringLiteral("Fajok listája"));
        QCOMPARE(book.sheet.rowCount(), 3);
        QCOMPARE(book.sheet.row(0), kHeading);
        // Fagus sylvatica has no link or description, so the read row stops after two cells.
        QCOMPARE(book.sheet.row(1), (QStringList{QStringLiteral("Fagus sylvatica"), QStringLiteral("bükk")}));
        QCOMPARE(book.sheet.row(2), (QStringList{QStringLiteral("Quercus robur"), QStringLiteral("kocsányos tölgy"),
                                                 QStringLiteral("https://fa.example/quercus"), QStringLiteral("Lombhullató fa.")}));
        // Formats and widths as handed to the writer (the reader gives texts only).
        const workbook::Workbook built = taxonxls::taxonWorkbook(f.dm.t_ro_taxon);
        for (int c = 0; c < 4; ++c) {
            // Heading cells are expected bold on a grey fill; data rows carry the default style.
            QCOMPARE(built.sheet.cellStyle(0, c), (workbook::CellStyle{true, QColor(0xC0, 0xC0, 0xC0)}));
            QCOMPARE(built.sheet.cellStyle(2, c), workbook::CellStyle{});
            QCOMPARE(built.sheet.columnWidth(c), 400);
        }
    }

    void cancelledExportWritesNothing()
    {
        Fixture f;
        ScriptedDialogs dialogs;
        // An empty save path stands for a cancelled dialog: only that dialog is asked and no file
        // appears.
        dialogs.answerSaveFile(QString());
        QTest::mouseClick(f.flows->btn_taxexport, Qt::LeftButton);
        QCOMPARE(dialogs.asked().size(), std::size_t(1));
        QVERIFY(QDir(f.files.path()).isEmpty());
    }

    void roundTripMarksNothingAndChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << QStringLiteral("vissza.xlsx");
        QTest::newRow("ods") << QStringLiteral("vissza.ods");
    }

    void roundTripMarksNothingAndChangesNothing()
    {
        QFETCH(QString, name);
        Fixture f;
        // Captured before the export so the unchanged import can be compared with the database as
        // it was.
        const QStringList before = f.taxa();
        ScriptedDialogs dialogs;
        dialogs.answerSaveFile(f.path(name));
        dialogs.expectInformation();
        QTest::mouseClick(f.flows->btn_taxexport, Qt::LeftButton);

        f.import(dialogs, f.path(name), [](TTaxonImportXLSForm &form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Fajok adatainak betöltése Excelből"));
            // A file just exported from the same group matches every stored value, so each row is
            // 000.
            QCOMPARE(Fixture::marks(form), (QStringList{QStringLiteral("Fagus sylvatica:000"), QStringLiteral("Quercus robur:000")}));
            QVERIFY(form.BitBtn1->isEnabled());
            QVERIFY(!form.NoteLabel->isVisible());
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        });
        // The export's two dialog texts come first, then the import's question and its file
        // dialog, with nothing after applying.
        QCOMPARE(dialogs.texts(), (QStringList{QString(), QStringLiteral("Kesz"), kQuestion, QString()}));
        QCOMPARE(f.taxa(), before);
    }

    void previewMarksNewAndModifiedAndApplyWritesThem()
    {
        Fixture f;
        // Row 1 pads the Latin name with blanks, row 3 is empty, and the last row names only two
        // cells.
        const QString file = f.write(QStringLiteral("uj.xlsx"),
                                     {kHeading,
                                      {QStringLiteral(" Quercus robur "), QStringLiteral("kocsányos tölgy"), QStringLiteral("https://fa.example/quercus"),
                                       QStringLiteral("Lombhullató fa, makkal.")},
                                      {},
                                      {QStringLiteral("Acer campestre"), QStringLiteral("mezei juhar"), QString(), QStringLiteral("Kis fa.")},
                                      {QStringLiteral("Fagus sylvatica"), QStringLiteral("közönséges bükk")}});
        ScriptedDialogs dialogs;
        // Counts reload notifications so the test can show a successful apply sends exactly one.
        QSignalSpy reload(f.context.get(), &editor::PageContext::reloadMatrixNeededChanged);
        f.import(dialogs, file, [](TTaxonImportXLSForm &form) {
            // The empty sheet row is passed over; names and cells are trimmed.
            QCOMPARE(Fixture::marks(form), (QStringList{QStringLiteral("Quercus robur:002"), QStringLiteral("Acer campestre:111"),
                                                        QStringLiteral("Fagus sylvatica:200")}));
            // Checks the model's consistency for as long as the tester is in scope.
            QAbstractItemModelTester tester(form.tmpgrid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            QCOMPARE(form.tmpgrid->model()->rowCount(), 3);
            // Latin names are the vertical header, so the grid's columns start with the Hungarian
            // name.
            QCOMPARE(form.tmpgrid->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("Acer campestre"));
            QCOMPARE(form.tmpgrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Magyar név"));
            QCOMPARE(form.tmpgrid->model()->index(2, 0).data().toString(), QStringLiteral("közönséges bükk"));
            QCOMPARE(form.tmpgrid->verticalHeader()->width(), 180);
            QCOMPARE(form.tmpgrid->columnWidth(2), 150);
            // Green for new, red for modified, the normal colour otherwise.
            QCOMPARE(textColor(form, 0, 1), QColor(0x00, 0x80, 0x00));
            QCOMPARE(textColor(form, 2, 0), QColor(0xFF, 0x00, 0x00));
            QCOMPARE(textColor(form, 0, 0), QColor(Qt::black));
            QCOMPARE(form.LegendModified->text(), QStringLiteral("Módosított adat"));
            QCOMPARE(form.LegendNew->text(), QStringLiteral("Új adat"));
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(dialogs.texts(), (QStringList{kQuestion, QString()}));
        // The row with two cells clears the link and description it does not name.
        QCOMPARE(f.taxa(), (QStringList{QStringLiteral("Acer campestre|mezei juhar||Kis fa."), QStringLiteral("Fagus sylvatica|közönséges bükk||"),
                                        QStringLiteral("Quercus robur|kocsányos tölgy|https://fa.example/quercus|Lombhullató fa, makkal.")}));
        // Group 3 keeps its taxon, so applying touches only the active group.
        QCOMPARE(f.taxa(3), QStringList{QStringLiteral("Corylus avellana|||")});
        // The page shows the new taxon, and the matrix must be reloaded.
        QCOMPARE(f.dm.t_ro_taxon.rowCount(), 3);
        // The page's taxon grid reflects the inserted taxon without a manual refresh.
        QCOMPARE(f.page->dbgrid_fajok->model()->rowCount(), 3);
        QVERIFY(f.context->reloadMatrixNeeded());
        QCOMPARE(reload.count(), 1);
    }

    void cancelChangesNothing()
    {
        Fixture f;
        const QStringList before = f.taxa();
        const QString file = f.write(QStringLiteral("megse.ods"), {kHeading, {QStringLiteral("Acer campestre"), QStringLiteral("mezei juhar")}});
        ScriptedDialogs dialogs;
        f.import(dialogs, file, [](TTaxonImportXLSForm &form) {
            QCOMPARE(Fixture::marks(form), QStringList{QStringLiteral("Acer campestre:111")});
            // The second button closes the preview without writing, and the matrix reload flag
            // stays false.
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        });
        QCOMPARE(f.taxa(), before);
        QVERIFY(!f.context->reloadMatrixNeeded());
    }

    void groupWithoutTaxaTakesEveryRow()
    {
        Fixture f;
        // Group 2 holds no taxa in the seeded database, so every sheet row is new.
        f.context->group = 2;
        const QString file = f.write(QStringLiteral("ures.xlsx"), {kHeading, {QStringLiteral("Tilia cordata"), QStringLiteral("kislevelű hárs")},
                                                                  {QStringLiteral("Quercus robur"), QStringLiteral("tölgy")}});
        ScriptedDialogs dialogs;
        f.import(dialogs, file, [](TTaxonImportXLSForm &form) {
            // Quercus robur already exists in group 1, yet it is marked new, because rows are
            // compared only with the active group.
            QCOMPARE(Fixture::marks(form), (QStringList{QStringLiteral("Tilia cordata:111"), QStringLiteral("Quercus robur:111")}));
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(f.taxa(2), (QStringList{QStringLiteral("Quercus robur|tölgy||"), QStringLiteral("Tilia cordata|kislevelű hárs||")}));
        // Group 1 still has its two seeded taxa.
        QCOMPARE(f.taxa(1).size(), 2);
    }

    void answerNoOrNoFileEndsTheCommand()
    {
        Fixture f;
        ScriptedDialogs dialogs;
        // After No, no file dialog follows; after an empty file, no preview opens, as the three
        // texts show.
        dialogs.answerNo();
        QTest::mouseClick(f.flows->btntaximport, Qt::LeftButton);
        dialogs.answerYes();
        dialogs.answerFile(QString());
        QTest::mouseClick(f.flows->btntaximport, Qt::LeftButton);
        QCOMPARE(dialogs.texts(), (QStringList{kQuestion, kQuestion, QString()}));
        QVERIFY(!f.flows->preview());
    }

    void sheetsThatAreNoTaxonListAreRefused_data()
    {
        QTest::addColumn<Rows>("rows");
        const QStringList taxon{QStringLiteral("Acer campestre"), QStringLiteral("mezei juhar")};
        // Each case breaks one rule of the taxon-list layout: the heading's width or text, a row
        // wider than four cells, a row above the heading, no rows at all, or more rows than the
        // import takes.
        QTest::newRow("first row of three cells") << Rows{kHeading.mid(0, 3), taxon};
        QTest::newRow("a row of five cells") << Rows{kHeading, taxon, {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}};
        QTest::newRow("heading differs") << Rows{{QStringLiteral("Latin név"), QStringLiteral("Magyar név"), QStringLiteral("URL"), QStringLiteral("leírás")}, taxon};
        QTest::newRow("heading with a blank") << Rows{{QStringLiteral("Latin név "), QStringLiteral("Magyar név"), QStringLiteral("URL"), QStringLiteral("Leírás")}, taxon};
        QTest::newRow("title row above the heading") << Rows{{QStringLiteral("Fajok")}, kHeading, taxon};
        QTest::newRow("empty sheet") << Rows{};
        Rows many{kHeading};
        // 10001 data rows under the heading; tenThousandTaxaAreTaken shows 10000 are still
        // accepted.
        for (int i = 0; i < 10001; ++i)
            many << QStringList{QStringLiteral("Taxon %1").arg(i)};
        QTest::newRow("10001 taxa") << many;
    }

    void sheetsThatAreNoTaxonListAreRefused()
    {
        QFETCH(Rows, rows);
        Fixture f;
        const QStringList before = f.taxa();
        const QString file = f.write(QStringLiteral("rossz.xlsx"), rows);
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        dialogs.answerFile(file);
        // The refusal arrives as an error box after the file dialog, and nothing is written.
        dialogs.expectError();
        QTest::mouseClick(f.flows->btntaximport, Qt::LeftButton);
        QCOMPARE(dialogs.texts(), (QStringList{kQuestion, QString(), kUnreadable}));
        QCOMPARE(f.taxa(), before);
    }

    void tenThousandTaxaAreTaken()
    {
        Fixture f;
        Rows many{kHeading};
        for (int i = 0; i < 10000; ++i)
            many << QStringList{QStringLiteral("Taxon %1").arg(i)};
        ScriptedDialogs dialogs;
        f.import(dialogs, f.write(QStringLiteral("sok.xlsx"), many), [](TTaxonImportXLSForm &form) {
            // All 10000 rows reach the preview; it is then cancelled so nothing is inserted.
            QCOMPARE(int(form.rows().size()), 10000);
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        });
    }

    void unreadableFileShowsTheReadersOwnError()
    {
        Fixture f;
        const QString file = f.path(QStringLiteral("nem.xlsx"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Bytes that are no workbook, so the reader throws.
        out.write("ez nem munkafüzet");
        out.close();
        QString readerMessage;
        // Reads the file once directly to capture the reader's own error text, which the import
        // must show unchanged.
        try {
            workbook::readWorkbook(file);
        } catch (const workbook::Error &e) {
            readerMessage = e.message();
        }
        QVERIFY(!readerMessage.isEmpty());
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        dialogs.answerFile(file);
        dialogs.expectError();
        // Through the application's general error handler, as a click delivers it.
        QTest::mouseClick(f.flows->btntaximport, Qt::LeftButton);
        QCOMPARE(dialogs.texts(), (QStringList{kQuestion, QString(), readerMessage}));
        // The failed read leaves no preview behind.
        QVERIFY(!f.flows->preview());
    }

    void emptyLatinNameEndsThePreviewAndSaysWhatWasLeftOut()
    {
        Fixture f;
        // With the heading as sheet row 1, the blank Latin name is in sheet row 3; the rows below
        // it are never previewed, although one of them is named.
        const QString file = f.write(QStringLiteral("hezag.xlsx"),
                                     {kHeading,
                                      {QStringLiteral("Acer campestre"), QStringLiteral("mezei juhar")},
                                      {QStringLiteral("  "), QStringLiteral("névtelen")},
                                      {QStringLiteral("Tilia cordata")},
                                      {},
                                      {QStringLiteral("Ulmus minor")}});
        ScriptedDialogs dialogs;
        f.import(dialogs, file, [](TTaxonImportXLSForm &form) {
            QCOMPARE(Fixture::marks(form), QStringList{QStringLiteral("Acer campestre:111")});
            // The count of left-out rows, 3 here, matches the number in the note.
            QCOMPARE(form.droppedRows(), 3);
            QVERIFY(form.NoteLabel->isVisible());
            QCOMPARE(form.NoteLabel->text(), QStringLiteral("Üres latin név a munkalap 3. sorában: az előnézet itt véget ér, "
                                                            "a munkalap 3 sora kimaradt, ezeket nem importálja."));
            QVERIFY(form.BitBtn1->isEnabled());
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        });
        // Group 1 grows from two taxa to three with Acer campestre only.
        QCOMPARE(f.taxa().size(), 3);
        QVERIFY(f.taxa().contains(QStringLiteral("Acer campestre|mezei juhar||")));
    }

    void cellsTheDatabaseCannotTakeBlockApplying_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("note");
        // The offending row is sheet row 3, below the heading and the Tilia row. The Hungarian and
        // Latin names allow 80 characters and the link 250, while the euro sign cannot be stored
        // at all.
        QTest::newRow("Hungarian name of 81") << QStringList{QStringLiteral("Acer campestre"), QString(81, QLatin1Char('j'))}
                                              << QStringLiteral("Nem rögzíthető adat a munkalap 3. sorában, a(z) „Magyar név” oszlopban "
                                                                "(81 karakter hosszú, legfeljebb 80 fér el).");
        QTest::newRow("link of 251") << QStringList{QStringLiteral("Acer campestre"), QString(), QString(251, QLatin1Char('h'))}
                                     << QStringLiteral("Nem rögzíthető adat a munkalap 3. sorában, a(z) „URL” oszlopban "
                                                       "(251 karakter hosszú, legfeljebb 250 fér el).");
        QTest::newRow("euro in the description") << QStringList{QStringLiteral("Acer campestre"), QString(), QString(), QStringLiteral("Ára 5 €.")}
                                                 << QStringLiteral("Nem rögzíthető adat a munkalap 3. sorában, a(z) „Leírás” oszlopban "
                                                                   "(a(z) „€” karakter nem tárolható).");
        QTest::newRow("Latin name of 81") << QStringList{QString(81, QLatin1Char('a'))}
                                          << QStringLiteral("Nem rögzíthető adat a munkalap 3. sorában, a(z) „Latin név” oszlopban "
                                                            "(81 karakter hosszú, legfeljebb 80 fér el).");
    }

    void cellsTheDatabaseCannotTakeBlockApplying()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, note);
        Fixture f;
        const QStringList before = f.taxa();
        const QString file = f.write(QStringLiteral("hosszu.xlsx"), {kHeading, {QStringLiteral("Tilia cordata")}, row});
        ScriptedDialogs dialogs;
        f.import(dialogs, file, [note](TTaxonImportXLSForm &form) {
            // One bad cell disables the apply button and shows the bad-cell legend.
            QVERIFY(!form.BitBtn1->isEnabled());
            QVERIFY(form.LegendBad->isVisible());
            // The note ends with a fixed request to correct the workbook and import it again.
            QCOMPARE(form.NoteLabel->text(), note + QStringLiteral(" Javítsa a munkafüzetet, majd importálja újra."));
            QCOMPARE(int(form.badCells().size()), 1);
            // The form stays open after the click on the disabled button, and only the cancel
            // button closes it.
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);   // disabled: nothing happens
            QVERIFY(form.isVisible());
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        });
        QCOMPARE(f.taxa(), before);
    }

    void failureWhileApplyingRollsBackAndKeepsThePreview()
    {
        Fixture f;
        const QStringList before = f.taxa();
        // The same new name twice: the unique index refuses the second insert.
        const QString file = f.write(QStringLiteral("ketszer.xlsx"),
                                     {kHeading,
                                      {QStringLiteral("Fagus sylvatica"), QStringLiteral("bükkfa")},
                                      {QStringLiteral("Tilia cordata"), QStringLiteral("hárs")},
                                      {QStringLiteral("Tilia cordata"), QStringLiteral("hárs")}});
        ScriptedDialogs dialogs;
        // Captures by reference so the steps can queue the error box and read the fixture's data
        // module.
        f.import(dialogs, file, [&](TTaxonImportXLSForm &form) {
            dialogs.expectError();
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
            // After the error the preview stays open, and no read-write transaction is left
            // active.
            QCOMPARE(dialogs.lastText(), kApplyFailed);
            QVERIFY(form.isVisible());
            QVERIFY(!f.dm.trans_readwrite.isActive());
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        });
        QCOMPARE(f.taxa(), before);
        // A failed apply neither changes the database nor raises the reload flag.
        QVERIFY(!f.context->reloadMatrixNeeded());
    }

    void libreOfficeEditedListMarksExactlyTheEdits()
    {
        Fixture f;
        ScriptedDialogs dialogs;
        dialogs.answerSaveFile(f.path(QStringLiteral("sajat.xlsx")));
        dialogs.expectInformation();
        QTest::mouseClick(f.flows->btn_taxexport, Qt::LeftButton);
        // The author's edits, saved by LibreOffice in both formats.
        const workbook::Workbook ours = workbook::readWorkbook(f.path(QStringLiteral("sajat.xlsx")));
        Rows rows;
        for (int r = 0; r < ours.sheet.rowCount(); ++r) {
            QStringList row = ours.sheet.row(r);
            // The reader drops trailing empty cells, so rows are padded to four columns before
            // being written as CSV.
            while (row.size() < 4)
                row << QString();
            rows << row;
        }
        // Row 1 is Fagus sylvatica; only its Hungarian name is edited.
        rows[1][1] = QStringLiteral("erdei bükk");
        rows << QStringList{QStringLiteral("Tilia cordata"), QStringLiteral("kislevelű hárs"), QString(), QStringLiteral("Illatos virág.")};
        QFile csv(f.path(QStringLiteral("szerkesztett.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(flows::csvOf(rows));
        csv.close();
        for (const QString &to : {QStringLiteral("xlsx"), QStringLiteral("ods")}) {
            QString log;
            // LibreOffice converts the CSV into both formats under "lo", using its own profile
            // directory; on failure its log is printed.
            QVERIFY2(flows::convert(f.path(QStringLiteral("profile")), flows::kCsvFilter, to, {csv.fileName()}, f.path(QStringLiteral("lo")), &log),
                     qPrintable(log));
        }
        for (const QString &name : {QStringLiteral("lo/szerkesztett.xlsx"), QStringLiteral("lo/szerkesztett.ods")}) {
            // The same queue of dialog answers serves both imports, since import() refills it
            // before each click.
            f.import(dialogs, f.path(name), [](TTaxonImportXLSForm &form) {
                // Padded empty link and description cells match Fagus's empty stored values, so
                // only its Hungarian name is marked.
                QCOMPARE(Fixture::marks(form), (QStringList{QStringLiteral("Fagus sylvatica:200"), QStringLiteral("Quercus robur:000"),
                                                            QStringLiteral("Tilia cordata:111")}));
                QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
            });
        }
    }
};

int main(int argc, char **argv)
{
    // The key application object must exist before the test object is built and its slots run.
    KeyApplication app(argc, argv);
    TestTaxonWorkbook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_taxonworkbook.moc"
