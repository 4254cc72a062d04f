// The taxon page and the taxon dialog on a real key database: the list with its struck-out
// rows, new, modify and delete with their questions, photos from real JPEG files, and the
// page's first photo and description.
#include "common/gui/application.h"
#include "editor/shell/utree_progressbar.h"
#include "editor/taxa/photoview.h"
#include "editor/taxa/taxonpage.h"
#include "editor/taxa/utree_faj.h"
#include "tests/editor/editorfixture.h"
#include "tests/editor/photofiles.h"
#include "tests/support/craftedjpeg.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>

using editor::TaxonPage;
using taxa::TEditFajForm;
using namespace photofiles;

namespace {

// The page's view of the program: a group chosen by the test, the test's data module.
class TestContext : public editor::PageContext {
public:
    // The data module is held by reference, so it must outlive the context. TaxaFixture declares
    // dm before context, so dm is destroyed after it.
    explicit TestContext(TDM &dm) : m_dm(dm) {}
    // Set by TaxaFixture::choose before the taxon view is refiltered, so the page reads the new
    // group while it reloads. It stays 0 until the fixture's first choose(1).
    qint64 group = 0;
    qint64 groupId() const override { return group; }
    QString groupName() const override { return QString(); }
    TDM &dm() const override { return m_dm; }
    // progress() is const but hands out a non-const reference, which is why m_progress is mutable.
    editor::TProgressForm &progress() const override { return m_progress; }

private:
    TDM &m_dm;
    mutable editor::TProgressForm m_progress;
};

// Counts showings of a dialog and ends each at once.
class ShowWatch : public QObject {
public:
    // Counts every Show event seen on the watched object since the filter was installed.
    int shows = 0;
    // Returns false, so the Show event still reaches the dialog. The reject is posted on a
    // zero-delay timer so it runs once the event loop regains control, after the dialog has
    // finished showing. Because the timer's context is the watched object, a destroyed dialog
    // drops the call. The static_cast means the filter may only be installed on QDialog objects.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            ++shows;
            QTimer::singleShot(0, watched, [watched] { static_cast<QDialog *>(watched)->reject(); });
        }
        return false;
    }
};

// Each test builds its own fixture, so every test starts from a freshly seeded database. Members
// are destroyed in reverse order: files, page, context, dm, db. The page therefore goes before the
// context and data module it refers to.
class TaxaFixture {
public:
    TestDb db;
    TDM dm;
    std::unique_ptr<TestContext> context;
    std::unique_ptr<TaxonPage> page;
    QTemporaryDir files;

    TaxaFixture()
    {
        // Ids in order: 1 Quercus robur, 2 Fagus sylvatica (group 1 "Fák"), 3 Corylus avellana
        // (group 3 "Cserjék"); group 2 "Üres" has none.
        seedGroups(db);
        // The database path must be set before DataModuleCreate, because that call opens the data
        // module's connection and data sets.
        dm.DB_Zuderirav.databaseName = db.path();
        dm.DataModuleCreate(QString(), QString());
        // The context is made before the page, because the page constructor takes a reference to
        // it.
        context = std::make_unique<TestContext>(dm);
        page = std::make_unique<TaxonPage>(*context);
        page->resize(900, 500);
        // Showing the page makes isVisible report true and gives visualRect real geometry, which
        // the mouse clicks in select() and the tests depend on.
        page->show();
        // Starts every test on group 1, so the grid lists only Fagus sylvatica and Quercus robur.
        choose(1);
    }

    // Dereferences the page's dialog pointer without a check.
    // mainWindowShowsThePageAndOwnsTheDialog asserts that the page creates it.
    TEditFajForm &dialog() const { return *page->EditFajForm; }

    // The group switch as the main window runs it for the taxon view.
    void choose(qint64 group)
    {
        context->group = group;
        db::TableView &taxa = dm.t_ro_taxon;
        // Filtering is switched off before the filter text changes and on again after it, so the
        // new text takes effect. For example, choose(3) sets "taxname_taxgrp=3".
        taxa.setFiltered(false);
        taxa.setFilter(QStringLiteral("taxname_taxgrp=") + QString::number(group));
        taxa.setFiltered(true);
        taxa.refresh();
        // Makes the first row current. For the empty group 2 there is no row, and the page's
        // hidden id field ends up empty.
        taxa.first();
    }

    // Runs the steps while the taxon dialog shows. A dialog the steps leave open is
    // cancelled, and the test fails.
    void whileShown(const std::function<void(TEditFajForm &)> &steps)
    {
        TEditFajForm *d = page->EditFajForm;
        // The zero-delay timer fires only when events are next processed, which is inside the
        // modal loop opened by the click that follows. whileShown must therefore be called before
        // that click. A QVERIFY or QCOMPARE that fails inside steps returns only from steps, so
        // the visibility check below still cancels the dialog and the test cannot hang.
        QTimer::singleShot(0, d, [d, steps] {
            if (!d->isVisible()) {
                QTest::qFail("the taxon dialog is not showing", __FILE__, __LINE__);
                return;
            }
            steps(*d);
            if (d->isVisible()) {
                d->reject();
                QTest::qFail("the taxon dialog was left open", __FILE__, __LINE__);
            }
        });
    }

    // Sends a full press and release, so the button's clicked signal fires just as it does for a
    // user.
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    // The grid's row showing a Latin name, -1 when none.
    int rowOf(const QString &latin) const
    {
        // Compares column 1 exactly and case-sensitively, so "quercus robur" and "Quercus robur"
        // are different rows. The first match wins.
        QAbstractItemModel *m = page->dbgrid_fajok->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == latin)
                return r;
        return -1;
    }

    void select(const QString &latin)
    {
        const int row = rowOf(latin);
        // In this void helper, a failing QVERIFY2 returns only from select(); the message names
        // the missing taxon.
        QVERIFY2(row >= 0, qPrintable(latin));
        const QModelIndex index = page->dbgrid_fajok->model()->index(row, 1);
        // Clicks the centre of the Latin-name cell so the page's own selection handling moves the
        // data set. The QCOMPARE that follows checks that the view really followed.
        QTest::mouseClick(page->dbgrid_fajok->viewport(), Qt::LeftButton, {}, page->dbgrid_fajok->visualRect(index).center());
        QCOMPARE(dm.t_ro_taxon.fieldText("TAXNAME_LAT"), latin);
    }

    QString currentLatin() const { return dm.t_ro_taxon.fieldText("TAXNAME_LAT"); }

    QStringList gridNames() const
    {
        // Column 1 in the grid's display order, so tests can check sorting and whether a row is
        // present.
        QStringList out;
        QAbstractItemModel *m = page->dbgrid_fajok->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 1).data().toString();
        return out;
    }

    QString field(const QString &column, const QString &latin, int group = 1)
    {
        // Builds the SQL by plain substitution, so latin must not contain an apostrophe. column
        // may be an expression. For example, field("export","Acer campestre") runs select export
        // from taxonnames where taxname_lat='Acer campestre' and taxname_taxgrp=1.
        return db.scalar(QString("select %1 from taxonnames where taxname_lat='%2' and taxname_taxgrp=%3").arg(column, latin).arg(group));
    }

    // A result that is not a number converts to 0.
    int count(const QString &sql) { return db.scalar(sql).toInt(); }

    void addPhoto(int group, int taxon, const QByteArray &jpeg)
    {
        // Any transaction still open on db.rw is rolled back first, so that start() begins a fresh
        // one.
        if (db.rw.isActive())
            db.rw.rollback();
        db.rw.start();
        // Writes straight through the test database, bypassing the data module, so the page sees
        // these rows only when it reloads. The commit makes them visible to its reads.
        fb::Query q(db.db, db.rw);
        q.setSql("insert into photos (photo_taxgrp_id,photo_taxname_id,photo_photo) values (:g,:t,:p)");
        q.setInteger("g", group);
        q.setInteger("t", taxon);
        q.setBlob("p", jpeg);
        q.execute();
        db.rw.commit();
    }

    void addCell(int group, int taxon)
    {
        // The question id 77 and the value '+' are fixed. The tests only count these rows per
        // taxon.
        db.exec(QString("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (%1,77,%2,'+')").arg(group).arg(taxon));
    }

    // Stored photos of a taxon in the order the database gives them.
    std::vector<QByteArray> photos(int taxon)
    {
        std::vector<QByteArray> out;
        fb::Query q(db.db, db.ro);
        // Ordered by photo_id, so photos come back in the order they were inserted.
        q.setSql(QString("select photo_photo from photos where photo_taxname_id=%1 order by photo_id").arg(taxon));
        for (const auto &row : q.fetchAll())
            out.push_back(row.at(0).toByteArray());
        return out;
    }

    // The file goes into the fixture's temporary directory and is removed together with it.
    QString file(const QString &name, const QByteArray &bytes) { return writeFile(files, name, bytes); }
};

// The question texts the scripted dialogs record; they are compared exactly.
const QString kDuplicate = QStringLiteral("Ilyen nevű faj már van! Mégegyszer rögzíti?");
const QString kDeletePhoto = QStringLiteral("Valóban törli a kijelölt képet ?");
const QString kMatrixData = QStringLiteral("A törlendő fajhoz tartozik kitöltött határozóadat! Mégis törli?");

} // namespace

// The slots run in declaration order. Each _data slot feeds the slot of the same name without the
// suffix.
class TestTaxa : public QObject {
    Q_OBJECT
private slots:
    void pageListsTheGroupsTaxa();
    void gridModelsPassTheTester();
    void unexportedTaxaAreStruckOut_data();
    void unexportedTaxaAreStruckOut();
    void newTaxonIsStoredAndBecomesCurrent();
    void newTaxonCancelled();
    void emptyLatinNameKeepsTheDialogOpen();
    void duplicateName_data();
    void duplicateName();
    void sameNameInTheSameGroupIsRefusedByTheDatabase();
    void textOutsideLatin2IsRefused_data();
    void textOutsideLatin2IsRefused();
    void textFieldsKeepToTheirColumns();
    void modifyUpdatesAndFollowsTheMovedRow();
    void modifyCancelledChangesNothing();
    void doubleClickModifies();
    void exportBoxKeepsItsState();
    void modifyAndDeleteDoNothingWithoutTaxa();
    void deleteTaxon_data();
    void deleteTaxon();
    void addPhotoStoresTheFittedPhoto_data();
    void addPhotoStoresTheFittedPhoto();
    void addedPhotoBecomesTheCurrentOne();
    void addedPhotosStayAfterCancel();
    void cameraPhotoIsStoredUpright();
    void unreadableFileStoresNothing_data();
    void unreadableFileStoresNothing();
    void cancelledFileQuestionDoesNothing();
    void deletePhoto();
    void photoListShowsTheChosenPhoto();
    void pageShowsFirstPhotoAndDescription();
    void pagePhotoFollowsTheDialog();
    void mainWindowShowsThePageAndOwnsTheDialog();
};

void TestTaxa::pageListsTheGroupsTaxa()
{
    TaxaFixture f;
    QTableView *grid = f.page->dbgrid_fajok;
    QAbstractItemModel *m = grid->model();
    // Column 0 holds the id and is hidden; columns 1 to 3 carry the visible headers and widths.
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Latin név"));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("Magyar név"));
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QString("URL"));
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(grid->columnWidth(1), 228);
    QCOMPARE(grid->columnWidth(2), 222);
    QCOMPARE(grid->columnWidth(3), 146);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // Ordered by Latin name.
    QCOMPARE(f.gridNames(), QStringList({"Fagus sylvatica", "Quercus robur"}));
    QCOMPARE(m->index(1, 2).data().toString(), QString("kocsányos tölgy"));
    // choose(1) made the first row by Latin name current, and the grid's current index follows it.
    QCOMPARE(f.currentLatin(), QString("Fagus sylvatica"));
    QCOMPARE(grid->currentIndex().row(), 0);
    f.select("Quercus robur");
    // The hidden, disabled helper field shows the current taxon's id: Quercus robur is id 1.
    QCOMPARE(f.page->dbe_helper->text(), QString("1"));
    QVERIFY(!f.page->dbe_helper->isVisible());
    QVERIFY(!f.page->dbe_helper->isEnabled());

    f.choose(3);
    QCOMPARE(f.gridNames(), QStringList({"Corylus avellana"}));
    // Group 2 has no taxa, so the helper field is empty, yet the three buttons stay visible.
    f.choose(2);
    QCOMPARE(f.gridNames(), QStringList());
    QCOMPARE(f.page->dbe_helper->text(), QString());
    for (QPushButton *b : {f.page->btn_NewTaxon, f.page->btn_taxonmod, f.page->btn_taxondel})
        QVERIFY(b->isVisible());
    QCOMPARE(f.page->btn_NewTaxon->text(), QString("Új faj felvitele"));
    QCOMPARE(f.page->btn_taxonmod->text(), QString("Faj módosítása"));
    QCOMPARE(f.page->btn_taxondel->text(), QString("Faj törlése"));
}

void TestTaxa::gridModelsPassTheTester()
{
    TaxaFixture f;
    // Both testers are attached before the changes, so every signal emitted by LoadPhotos and by
    // the group switches below is checked as it happens.
    QAbstractItemModelTester grid(f.page->dbgrid_fajok->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester photos(&f.dialog().photoList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.addPhoto(1, 2, jpegOf(quadrants(64, 48)));
    f.addPhoto(1, 2, jpegOf(quadrants(48, 64)));
    // LoadPhotos takes the group as text and the taxon id. Fagus sylvatica, id 2, has the two
    // photos just inserted.
    f.dialog().LoadPhotos("1", 2);
    QCOMPARE(f.dialog().photoList().rowCount(), 2);
    QCOMPARE(f.dialog().photoList().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Kép azonosítója"));
    // Taxon 1 has no photos, so loading it empties the list model.
    f.dialog().LoadPhotos("1", 1);
    QCOMPARE(f.dialog().photoList().rowCount(), 0);
    // Switching through group 3 and the empty group 2 and back exercises the grid model's resets
    // under the tester.
    f.choose(3);
    f.choose(2);
    f.choose(1);
    QCOMPARE(f.page->dbgrid_fajok->model()->rowCount(), 2);
}

void TestTaxa::unexportedTaxaAreStruckOut_data()
{
    // Each literal is put directly into the update. Only 'T', 't' and 'Y' leave the row unstruck;
    // NULL, the empty string, 'F' and '1' all strike it out.
    QTest::addColumn<QString>("value"); // SQL literal
    QTest::addColumn<bool>("struck");
    QTest::newRow("NULL") << "NULL" << true;
    QTest::newRow("empty") << "''" << true;
    QTest::newRow("F") << "'F'" << true;
    QTest::newRow("1") << "'1'" << true;
    QTest::newRow("T") << "'T'" << false;
    QTest::newRow("t") << "'t'" << false;
    QTest::newRow("Y") << "'Y'" << false;
}

void TestTaxa::unexportedTaxaAreStruckOut()
{
    QFETCH(QString, value);
    QFETCH(bool, struck);
    TaxaFixture f;
    f.db.exec(QString("update taxonnames set export=%1 where taxname_lat='Quercus robur'").arg(value));
    // The data set does not see changes made behind it until it is refreshed.
    f.dm.t_ro_taxon.refresh();
    QAbstractItemModel *m = f.page->dbgrid_fajok->model();
    const int row = f.rowOf("Quercus robur");
    const int other = f.rowOf("Fagus sylvatica");
    // Checks the three visible columns. The other row shows that only the changed taxon is
    // affected.
    for (int c = 1; c < 4; ++c) {
        QCOMPARE(m->index(row, c).data(Qt::FontRole).value<QFont>().strikeOut(), struck);
        QVERIFY(!m->index(other, c).data(Qt::FontRole).value<QFont>().strikeOut());
    }
}

void TestTaxa::newTaxonIsStoredAndBecomesCurrent()
{
    TaxaFixture f;
    // Initialize makes the Latin name the active control wherever the focus was.
    f.dialog().m_leiras->setFocus();
    QCOMPARE(f.dialog().focusWidget(), f.dialog().m_leiras);
    ScriptedDialogs dialogs;
    // Starts true so the later check fails if the steps never ran.
    bool photoGroupShown = true;
    QWidget *focus = nullptr;
    f.whileShown([&](TEditFajForm &d) {
        photoGroupShown = d.GB_photo->isVisible();
        // The window's focus child: offscreen windows are never activated.
        focus = d.focusWidget();
        QCOMPARE(d.windowTitle(), QString("Faj (taxon) adatainak szerkesztése"));
        // The Latin name, the Hungarian name and the link are stored trimmed, while the
        // description keeps its spaces and line break exactly.
        d.e_latnev->setText("  Acer campestre ");
        d.E_hunnev->setText(" mezei juhar");
        d.e_link->setText(" https://example.org/acer ");
        d.m_leiras->setPlainText("  Kis fa.\nLevele karéjos.  ");
        // An unchecked export box is stored as 'F'.
        d.cb_export->setChecked(false);
        f.click(d.btnOK);
    });
    // Confirms the flag starts clear, so the later check shows it was the action that set it.
    QVERIFY(!f.context->reloadMatrixNeeded());
    f.click(f.page->btn_NewTaxon);
    QVERIFY(!photoGroupShown);
    QCOMPARE(focus, f.dialog().e_latnev);
    QCOMPARE(f.field("taxname_hun", "Acer campestre"), QString("mezei juhar"));
    QCOMPARE(f.field("taxname_link", "Acer campestre"), QString("https://example.org/acer"));
    QCOMPARE(f.field("taxname_desc", "Acer campestre"), QString("  Kis fa.\nLevele karéjos.  "));
    QCOMPARE(f.field("export", "Acer campestre"), QString("F"));
    QCOMPARE(f.gridNames(), QStringList({"Acer campestre", "Fagus sylvatica", "Quercus robur"}));
    // The new taxon is the current row, in the view and in the grid.
    QCOMPARE(f.currentLatin(), QString("Acer campestre"));
    // "Acer campestre" sorts before the seeded names, so the new current row is row 0.
    QCOMPARE(f.page->dbgrid_fajok->currentIndex().row(), 0);
    QCOMPARE(f.page->dbe_helper->text(), f.field("taxname_id", "Acer campestre"));
    QVERIFY(f.context->reloadMatrixNeeded());
    // After the save, no read-write transaction may remain open.
    QVERIFY(!f.dm.trans_readwrite.isActive());
    QCOMPARE(dialogs.asked().size(), size_t(0));
}

void TestTaxa::newTaxonCancelled()
{
    TaxaFixture f;
    f.select("Quercus robur");
    f.whileShown([&](TEditFajForm &d) {
        d.e_latnev->setText("Acer campestre");
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_NewTaxon);
    // 3 is the number of seeded taxa, so nothing was added.
    QCOMPARE(f.count("select count(*) from taxonnames"), 3);
    // The matrix is marked for reloading whatever the dialog's answer.
    QVERIFY(f.context->reloadMatrixNeeded());
    // Cancelling leaves the previously current taxon current.
    QCOMPARE(f.currentLatin(), QString("Quercus robur"));
}

void TestTaxa::emptyLatinNameKeepsTheDialogOpen()
{
    TaxaFixture f;
    ScriptedDialogs dialogs; // no question may come
    bool stayed = false;
    f.whileShown([&](TEditFajForm &d) {
        // A Latin name made only of spaces counts as empty: OK neither closes the dialog nor asks
        // anything.
        d.e_latnev->setText("   ");
        d.E_hunnev->setText("névtelen");
        f.click(d.btnOK);
        stayed = d.isVisible();
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_NewTaxon);
    QVERIFY(stayed);
    QCOMPARE(f.count("select count(*) from taxonnames"), 3);
}

void TestTaxa::duplicateName_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("typed");
    // The answer is queued before the click that opens the dialog.
    QTest::addColumn<QString>("answer"); // "" no question expected, else "yes" / "no"
    // stored counts rows with the typed text exactly, in the chosen group.
    QTest::addColumn<int>("stored");     // taxa with that name stored afterwards
    QTest::newRow("new name") << 1 << "Acer campestre" << "" << 1;
    // The name check ignores case and spans groups. "quercus ROBUR" in group 1 and "Quercus robur"
    // typed in group 3 both raise the question.
    QTest::newRow("other case, same group, yes") << 1 << "quercus ROBUR" << "yes" << 1;
    QTest::newRow("other group, yes") << 3 << "Quercus robur" << "yes" << 1;
    QTest::newRow("other group, no") << 3 << "Fagus sylvatica" << "no" << 0;
    // Matches the Salix row inserted into group 3 below, despite the different case and the
    // apostrophes.
    QTest::newRow("with an apostrophe, no") << 1 << "salix X 'TRISTIS'" << "no" << 0;
    QTest::newRow("with an apostrophe, new") << 1 << "Salix 'Chermesina'" << "" << 1;
    // Matches the Prunus row of group 1 when typed in uppercase in group 3, so case folding covers
    // accented letters too.
    QTest::newRow("accented, other case") << 3 << "PRUNUS MAHALEB 'SZÉPSÉG'" << "yes" << 1;
}

void TestTaxa::duplicateName()
{
    QFETCH(int, group);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(int, stored);
    TaxaFixture f;
    // The apostrophes are doubled for SQL. The Salix row goes to group 3 and the Prunus row to
    // group 1.
    f.db.exec("insert into taxonnames (taxname_lat,taxname_taxgrp) values ('Salix x ''tristis''',3)");
    f.db.exec("insert into taxonnames (taxname_lat,taxname_taxgrp) values ('Prunus mahaleb ''Szépség''',1)");
    f.choose(group);
    ScriptedDialogs dialogs;
    if (answer == "yes")
        dialogs.answerYes();
    else if (answer == "no")
        dialogs.answerNo();
    bool stayedOnNo = false;
    f.whileShown([&](TEditFajForm &d) {
        d.e_latnev->setText(typed);
        f.click(d.btnOK);
        // After a No, the dialog stays open, and the test closes it with Cancel.
        if (answer == "no") {
            stayedOnNo = d.isVisible();
            f.click(d.btnCancel);
        }
    });
    f.click(f.page->btn_NewTaxon);
    if (answer.isEmpty())
        QCOMPARE(dialogs.texts(), QStringList());
    else
        QCOMPARE(dialogs.texts(), QStringList({kDuplicate}));
    QCOMPARE(stayedOnNo, answer == "no");
    // Doubling the apostrophes makes the typed name usable as an SQL literal in the count.
    const QString escaped = QString(typed).replace("'", "''");
    QCOMPARE(f.count(QString("select count(*) from taxonnames where taxname_lat='%1' and taxname_taxgrp=%2").arg(escaped).arg(group)),
             stored);
}

void TestTaxa::sameNameInTheSameGroupIsRefusedByTheDatabase()
{
    TaxaFixture f;
    ScriptedDialogs dialogs;
    dialogs.answerYes();   // the duplicate question
    // After the duplicate question is answered yes, the database's unique index rejects the
    // insert, and that error is the second text recorded.
    dialogs.expectError(); // the general error handler shows the database's message
    f.whileShown([&](TEditFajForm &d) {
        d.e_latnev->setText("Quercus robur");
        d.E_hunnev->setText("másik tölgy");
        f.click(d.btnOK);
    });
    f.click(f.page->btn_NewTaxon);
    QCOMPARE(dialogs.texts().size(), 2);
    QCOMPARE(dialogs.texts().at(0), kDuplicate);
    QVERIFY2(dialogs.texts().at(1).contains("IDX_TAXONNAMES2"), qPrintable(dialogs.texts().at(1)));
    QCOMPARE(f.count("select count(*) from taxonnames where taxname_lat='Quercus robur'"), 1);
    // The seeded row is unchanged: its Hungarian name is still the original one.
    QCOMPARE(f.field("taxname_hun", "Quercus robur"), QString("kocsányos tölgy"));
    // The rest of the action is skipped, and the failed write holds nothing.
    QVERIFY(!f.context->reloadMatrixNeeded());
    QVERIFY(!f.dm.trans_readwrite.isActive());

    // Renaming a taxon onto another one's name is refused the same way.
    f.select("Fagus sylvatica");
    dialogs.expectError();
    f.whileShown([&](TEditFajForm &d) {
        d.e_latnev->setText("Quercus robur");
        f.click(d.btnOK);
    });
    f.click(f.page->btn_taxonmod);
    QVERIFY(dialogs.lastText().contains("IDX_TAXONNAMES2"));
    // The failed rename leaves Fagus sylvatica under its own name.
    QCOMPARE(f.count("select count(*) from taxonnames where taxname_lat='Fagus sylvatica'"), 1);
}

void TestTaxa::textOutsideLatin2IsRefused_data()
{
    QTest::addColumn<QString>("field");
    // Each row names a dialog widget by object name; findChild looks it up.
    QTest::newRow("Latin name") << "e_latnev";
    QTest::newRow("Hungarian name") << "E_hunnev";
    QTest::newRow("link") << "e_link";
    QTest::newRow("description") << "m_leiras";
}

void TestTaxa::textOutsideLatin2IsRefused()
{
    QFETCH(QString, field);
    TaxaFixture f;
    ScriptedDialogs dialogs;
    dialogs.expectError();
    bool stayed = false;
    QString kept;
    f.whileShown([&](TEditFajForm &d) {
        d.e_latnev->setText("Trifolium repens");
        QWidget *w = d.findChild<QWidget *>(field);
        QVERIFY(w);
        // Line edits get the character appended to their text, so the Latin-name row becomes
        // "Trifolium repens ☘". The description is replaced outright.
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->setText(line->text() + " ☘");
        else
            static_cast<QPlainTextEdit *>(w)->setPlainText("lóhere ☘");
        f.click(d.btnOK);
        stayed = d.isVisible();
        // Read before Cancel closes the dialog, to show that the typed text survived the refusal.
        kept = field == "m_leiras" ? d.m_leiras->toPlainText() : d.findChild<QLineEdit *>(field)->text();
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_NewTaxon);
    // Named before the dialog closes: what the author typed is still there.
    QVERIFY(stayed);
    QVERIFY(kept.contains("☘"));
    // The error message quotes the character that could not be stored.
    QVERIFY(dialogs.lastText().contains("☘"));
    QCOMPARE(f.count("select count(*) from taxonnames"), 3);
}

void TestTaxa::textFieldsKeepToTheirColumns()
{
    TaxaFixture f;
    TEditFajForm &d = f.dialog();
    // The limits match the column sizes: 80, 80 and 250 characters.
    QCOMPARE(d.e_latnev->maxLength(), 80);
    QCOMPARE(d.E_hunnev->maxLength(), 80);
    QCOMPARE(d.e_link->maxLength(), 250);
    f.whileShown([&](TEditFajForm &d) {
        // Typing 90 characters into a field capped at 80 keeps 80. setText on the link is cut to
        // its 250-character limit as well.
        QTest::keyClicks(d.e_latnev, QString(90, 'a'));
        d.e_link->setText(QString(300, 'l'));
        f.click(d.btnOK);
    });
    f.click(f.page->btn_NewTaxon);
    // The taxon is looked up by its stored Latin name, 80 'a' characters, and its link must be
    // exactly 250 characters long.
    QCOMPARE(f.field("char_length(taxname_link)", QString(80, 'a')), QString("250"));
}

void TestTaxa::modifyUpdatesAndFollowsTheMovedRow()
{
    TaxaFixture f;
    // Link and description are seeded so the dialog's prefill can be checked and the untouched
    // link can be seen to survive.
    f.db.exec("update taxonnames set taxname_link='https://example.org/fagus', taxname_desc='Sima kéreg.' "
              "where taxname_lat='Fagus sylvatica'");
    f.dm.t_ro_taxon.refresh();
    f.select("Fagus sylvatica");
    ScriptedDialogs dialogs; // no duplicate question when modifying
    f.whileShown([&](TEditFajForm &d) {
        // ModifyDataOnly marks a modify opening, and only then is the photo group shown.
        QVERIFY(d.ModifyDataOnly);
        QVERIFY(d.GB_photo->isVisible());
        QCOMPARE(d.e_latnev->text(), QString("Fagus sylvatica"));
        QCOMPARE(d.E_hunnev->text(), QString("bükk"));
        QCOMPARE(d.e_link->text(), QString("https://example.org/fagus"));
        QCOMPARE(d.m_leiras->toPlainText(), QString("Sima kéreg."));
        QVERIFY(d.cb_export->isChecked());
        // Another taxon's name in another case: no question when modifying.
        d.e_latnev->setText(" quercus robur ");
        d.E_hunnev->setText("közönséges bükk ");
        // The description's trailing space is kept, while the Hungarian name's is trimmed.
        d.m_leiras->setPlainText("Sima, szürke kéreg. ");
        d.cb_export->setChecked(false);
        f.click(d.btnOK);
    });
    f.click(f.page->btn_taxonmod);
    QCOMPARE(dialogs.texts(), QStringList());
    // Id 2 is the seeded Fagus sylvatica.
    const QString id = "2";
    QCOMPARE(f.db.scalar("select taxname_lat from taxonnames where taxname_id=" + id), QString("quercus robur"));
    QCOMPARE(f.db.scalar("select taxname_hun from taxonnames where taxname_id=" + id), QString("közönséges bükk"));
    QCOMPARE(f.db.scalar("select taxname_desc from taxonnames where taxname_id=" + id), QString("Sima, szürke kéreg. "));
    QCOMPARE(f.db.scalar("select export from taxonnames where taxname_id=" + id), QString("F"));
    QCOMPARE(f.db.scalar("select taxname_link from taxonnames where taxname_id=" + id), QString("https://example.org/fagus"));
    // The row moved to the end of the list and is still the current one.
    QCOMPARE(f.gridNames(), QStringList({"Quercus robur", "quercus robur"}));
    QCOMPARE(f.currentLatin(), QString("quercus robur"));
    QCOMPARE(f.page->dbgrid_fajok->currentIndex().row(), 1);
    QCOMPARE(f.page->DBMemo1->toPlainText(), QString("Sima, szürke kéreg. "));
    QVERIFY(f.context->reloadMatrixNeeded());
}

void TestTaxa::modifyCancelledChangesNothing()
{
    TaxaFixture f;
    f.select("Quercus robur");
    f.whileShown([&](TEditFajForm &d) {
        d.e_latnev->setText("Quercus petraea");
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    QCOMPARE(f.db.scalar("select taxname_lat from taxonnames where taxname_id=1"), QString("Quercus robur"));
    QCOMPARE(f.currentLatin(), QString("Quercus robur"));
    // Cancelling a modify still sets the reload flag, as cancelling a new taxon does.
    QVERIFY(f.context->reloadMatrixNeeded());
}

void TestTaxa::doubleClickModifies()
{
    TaxaFixture f;
    QString shown;
    f.whileShown([&](TEditFajForm &d) {
        shown = d.e_latnev->text();
        f.click(d.btnCancel);
    });
    QTableView *grid = f.page->dbgrid_fajok;
    const QPoint at = grid->visualRect(grid->model()->index(f.rowOf("Quercus robur"), 2)).center();
    // The single click makes Quercus robur current, and the double-click then opens the modify
    // dialog on it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(shown, QString("Quercus robur"));
}

void TestTaxa::exportBoxKeepsItsState()
{
    TaxaFixture f;
    f.db.exec("update taxonnames set export='F' where taxname_lat='Quercus robur'");
    f.dm.t_ro_taxon.refresh();
    f.select("Quercus robur");
    // The box is checked when the dialog is first created, before any showing.
    QVERIFY(f.dialog().cb_export->isChecked()); // checked when the program starts
    bool checkedOnModify = true;
    f.whileShown([&](TEditFajForm &d) {
        checkedOnModify = d.cb_export->isChecked();
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    QVERIFY(!checkedOnModify);
    // The next new taxon starts with the box as the last showing left it.
    bool checkedOnNew = true;
    f.whileShown([&](TEditFajForm &d) {
        checkedOnNew = d.cb_export->isChecked();
        d.e_latnev->setText("Acer tataricum");
        f.click(d.btnOK);
    });
    f.click(f.page->btn_NewTaxon);
    QVERIFY(!checkedOnNew);
    QCOMPARE(f.field("export", "Acer tataricum"), QString("F"));
}

void TestTaxa::modifyAndDeleteDoNothingWithoutTaxa()
{
    TaxaFixture f;
    // Group 2 is empty, so there is no current taxon to modify or delete.
    f.choose(2);
    ShowWatch watch;
    // If the dialog did show, the watch would count it and reject it at once, so the test cannot
    // hang.
    f.dialog().installEventFilter(&watch);
    ScriptedDialogs dialogs; // no question may come
    f.click(f.page->btn_taxonmod);
    f.click(f.page->btn_taxondel);
    // Gives any posted show or reject time to run before the count is read.
    QTest::qWait(20);
    QCOMPARE(watch.shows, 0);
    QVERIFY(!f.context->reloadMatrixNeeded());
    QCOMPARE(f.count("select count(*) from taxonnames"), 3);
}

void TestTaxa::deleteTaxon_data()
{
    QTest::addColumn<bool>("withCells");
    // Answers are used in order. The second is reached only when the taxon has matrix cells and
    // the first answer was yes.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("no cells, yes") << false << QStringList{"yes"} << true;
    QTest::newRow("no cells, no") << false << QStringList{"no"} << false;
    QTest::newRow("cells, yes, yes") << true << QStringList{"yes", "yes"} << true;
    QTest::newRow("cells, yes, no") << true << QStringList{"yes", "no"} << false;
    QTest::newRow("cells, no") << true << QStringList{"no"} << false;
}

void TestTaxa::deleteTaxon()
{
    QFETCH(bool, withCells);
    QFETCH(QStringList, answers);
    QFETCH(bool, deleted);
    TaxaFixture f;
    // Quercus robur gets two photos, and Fagus sylvatica gets one photo and one cell as a control
    // that must survive.
    const QByteArray photo = jpegOf(quadrants(64, 48));
    f.addPhoto(1, 1, photo);
    f.addPhoto(1, 1, photo);
    f.addPhoto(1, 2, photo);
    f.addCell(1, 2);
    if (withCells)
        f.addCell(1, 1);
    f.select("Quercus robur");
    ScriptedDialogs dialogs;
    for (const QString &a : answers)
        a == "yes" ? dialogs.answerYes() : dialogs.answerNo();
    f.click(f.page->btn_taxondel);
    QStringList expected{"Valóban törli a kijelölt fajt (Quercus robur)?"};
    // The matrix-data question follows only a yes to the first question, and only when cells
    // exist.
    if (withCells && answers.first() == "yes")
        expected << kMatrixData;
    QCOMPARE(dialogs.texts(), expected);
    QCOMPARE(f.count("select count(*) from taxonnames where taxname_id=1"), deleted ? 0 : 1);
    // Deleting a taxon also removes its photos and its matrix cells.
    QCOMPARE(f.count("select count(*) from photos where photo_taxname_id=1"), deleted ? 0 : 2);
    QCOMPARE(f.count("select count(*) from attrs where a_taxon_id=1"), deleted || !withCells ? 0 : 1);
    // Nothing of the other taxon goes.
    QCOMPARE(f.count("select count(*) from photos where photo_taxname_id=2"), 1);
    QCOMPARE(f.count("select count(*) from attrs where a_taxon_id=2"), 1);
    QCOMPARE(f.gridNames().contains("Quercus robur"), !deleted);
    // The reload flag is set only when a taxon was actually deleted.
    QCOMPARE(f.context->reloadMatrixNeeded(), deleted);
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

void TestTaxa::addPhotoStoresTheFittedPhoto_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("stored");
    // The longer side is capped at 640 and the aspect ratio is kept. For example, 1000x500 scales
    // by 640/1000 to 640x320, and 4000x3000 by 0.16 to 640x480. A 640x480 picture keeps its size.
    // Extensions count in either case.
    QTest::newRow(".jpg 1000x500") << "level.jpg" << QSize(1000, 500) << QSize(640, 320);
    QTest::newRow(".JPG 500x1000") << "KEREG.JPG" << QSize(500, 1000) << QSize(320, 640);
    QTest::newRow(".jpeg 640x480") << "virag.jpeg" << QSize(640, 480) << QSize(640, 480);
    QTest::newRow(".JPEG 4000x3000") << "TERMES.JPEG" << QSize(4000, 3000) << QSize(640, 480);
}

void TestTaxa::addPhotoStoresTheFittedPhoto()
{
    QFETCH(QString, fileName);
    QFETCH(QSize, size);
    QFETCH(QSize, stored);
    TaxaFixture f;
    const QByteArray source = jpegOf(quadrants(size.width(), size.height()));
    const QString path = f.file(fileName, source);
    f.select("Quercus robur");
    ScriptedDialogs dialogs;
    // Queues the path returned by the file question; the recorded text is that question's title.
    dialogs.answerFile(path);
    QSize shown, listed;
    int rows = 0;
    QString current;
    f.whileShown([&](TEditFajForm &d) {
        QCOMPARE(d.photoList().rowCount(), 0);
        f.click(d.btnLoadImg);
        shown = d.jpg_fajfoto->image().size();
        rows = d.photoList().rowCount();
        // DBEdit1 shows the id of the current photo, compared after the dialog closes.
        current = d.DBEdit1->text();
        f.click(d.btnOK);
    });
    f.click(f.page->btn_taxonmod);
    QCOMPARE(dialogs.texts(), QStringList({"Kép betöltése"}));
    const std::vector<QByteArray> photos = f.photos(1);
    QCOMPARE(photos.size(), size_t(1));
    // Even a picture that keeps its size is stored as a newly encoded JPEG.
    QVERIFY(photos[0] != source); // encoded afresh
    QCOMPARE(pictures::decodeJpeg(photos[0], pictures::Colours::Full).size(), stored);
    QCOMPARE(shown, stored);
    QCOMPARE(rows, 1);
    QCOMPARE(current, f.db.scalar("select photo_id from photos where photo_taxname_id=1"));
    QCOMPARE(f.db.scalar("select photo_taxgrp_id from photos where photo_taxname_id=1"), QString("1"));
    // photo_order is left empty.
    QVERIFY(f.db.scalar("select photo_order from photos where photo_taxname_id=1").isEmpty());
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

void TestTaxa::addedPhotoBecomesTheCurrentOne()
{
    TaxaFixture f;
    f.addPhoto(1, 1, jpegOf(quadrants(64, 48)));
    const QString path = f.file("masodik.jpg", jpegOf(quadrants(90, 120)));
    f.select("Quercus robur");
    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    int row = -1;
    QString current;
    QSize shown;
    f.whileShown([&](TEditFajForm &d) {
        // The existing 64x48 photo is current when the dialog opens.
        QCOMPARE(d.jpg_fajfoto->image().size(), QSize(64, 48));
        f.click(d.btnLoadImg);
        row = d.PhotoGrid->currentIndex().row();
        current = d.DBEdit1->text();
        shown = d.jpg_fajfoto->image().size();
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    // The new photo is appended as row 1 and becomes current, with the highest id. At 90x120 it is
    // below the cap and keeps its size.
    QCOMPARE(row, 1);
    QCOMPARE(current, f.db.scalar("select max(photo_id) from photos"));
    QCOMPARE(shown, QSize(90, 120));
}

void TestTaxa::addedPhotosStayAfterCancel()
{
    TaxaFixture f;
    const QString path = f.file("a.jpg", jpegOf(quadrants(200, 100)));
    f.select("Fagus sylvatica");
    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    // Two answers, because the button and the double-click on the photo view each ask once.
    dialogs.answerFile(path);
    f.whileShown([&](TEditFajForm &d) {
        d.E_hunnev->setText("más név");
        f.click(d.btnLoadImg);
        // A double-click on the photo view adds a photo too.
        QTest::mouseDClick(d.jpg_fajfoto, Qt::LeftButton);
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    // Photos are stored when they are added: Cancel keeps both but drops the edited Hungarian
    // name.
    QCOMPARE(f.photos(2).size(), size_t(2));
    QCOMPARE(f.field("taxname_hun", "Fagus sylvatica"), QString("bükk"));
}

void TestTaxa::cameraPhotoIsStoredUpright()
{
    TaxaFixture f;
    // EXIF orientation 6 requires a quarter turn. The 4000x3000 picture is turned upright to
    // 3000x4000 and then fitted to 480x640.
    const QString path = f.file("IMG_0001.JPG", withExifOrientation(jpegOf(quadrants(4000, 3000), 85), 6));
    f.select("Quercus robur");
    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    f.whileShown([&](TEditFajForm &d) {
        f.click(d.btnLoadImg);
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    const std::vector<QByteArray> photos = f.photos(1);
    QCOMPARE(photos.size(), size_t(1));
    const QImage stored = pictures::decodeJpeg(photos[0], pictures::Colours::Full);
    QCOMPARE(stored.size(), QSize(480, 640));
    // The colours per quadrant show the direction of the turn, which the size alone does not
    // reveal.
    const std::vector<QRgb> seen = quadrantColours(stored);
    QVERIFY(near(seen[0], kBlue));
    QVERIFY(near(seen[1], kRed));
    QVERIFY(near(seen[2], kYellow));
    QVERIFY(near(seen[3], kGreen));
}

void TestTaxa::unreadableFileStoresNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text named .jpg") << QByteArray("nem kép\n");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut after the header") << jpegOf(quadrants(64, 32)).left(24);
    // The header declares 65000 by 65000 pixels, and the file is refused like the other unreadable
    // ones.
    QTest::newRow("declares 65000x65000") << crafted::baselineDeclaring(65000, 65000);
}

void TestTaxa::unreadableFileStoresNothing()
{
    QFETCH(QByteArray, bytes);
    TaxaFixture f;
    const QString path = f.file("hibas.jpg", bytes);
    // The existing photo shows that the list keeps its one row and nothing is added.
    f.addPhoto(1, 1, jpegOf(quadrants(64, 48)));
    f.select("Quercus robur");
    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    dialogs.expectError();
    int rows = -1;
    f.whileShown([&](TEditFajForm &d) {
        f.click(d.btnLoadImg);
        rows = d.photoList().rowCount();
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    QCOMPARE(dialogs.texts(),
             QStringList({"Kép betöltése", "A(z) „hibas.jpg” fájl nem olvasható JPEG kép, ezért a kép nem került tárolásra."}));
    QCOMPARE(f.photos(1).size(), size_t(1));
    QCOMPARE(rows, 1);
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

void TestTaxa::cancelledFileQuestionDoesNothing()
{
    TaxaFixture f;
    f.select("Quercus robur");
    ScriptedDialogs dialogs;
    // An empty path stands for a cancelled file question: nothing is stored and no error is
    // expected.
    dialogs.answerFile(QString());
    f.whileShown([&](TEditFajForm &d) {
        f.click(d.btnLoadImg);
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    QCOMPARE(f.photos(1).size(), size_t(0));
}

void TestTaxa::deletePhoto()
{
    TaxaFixture f;
    f.addPhoto(1, 1, jpegOf(quadrants(64, 48)));
    f.addPhoto(1, 1, jpegOf(quadrants(48, 64)));
    f.select("Quercus robur");
    ScriptedDialogs dialogs;
    // Answers for the three questions: No, Yes, Yes. The fourth click on the empty list asks
    // nothing.
    dialogs.answerNo();
    dialogs.answerYes();
    dialogs.answerYes();
    QStringList ids;
    QSize shownAfterDelete;
    // Starts as "?" so the check fails if the value was never read.
    QString currentWhenEmpty = "?";
    bool emptyAfterLast = false;
    f.whileShown([&](TEditFajForm &d) {
        // The first photo is current and shown.
        QCOMPARE(d.photoList().rowCount(), 2);
        QCOMPARE(d.jpg_fajfoto->image().size(), QSize(64, 48));
        f.click(d.btnDelImg); // No
        QCOMPARE(d.photoList().rowCount(), 2);
        f.click(d.btnDelImg); // Yes: the first goes
        QCOMPARE(d.photoList().rowCount(), 1);
        // After the first photo is deleted, the remaining 48x64 photo is shown.
        shownAfterDelete = d.jpg_fajfoto->image().size();
        f.click(d.btnDelImg); // Yes: the last goes
        emptyAfterLast = d.jpg_fajfoto->image().isNull();
        currentWhenEmpty = d.DBEdit1->text();
        f.click(d.btnDelImg); // empty list: no question
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    QCOMPARE(dialogs.texts(), QStringList({kDeletePhoto, kDeletePhoto, kDeletePhoto}));
    QCOMPARE(shownAfterDelete, QSize(48, 64));
    QVERIFY(emptyAfterLast);
    QCOMPARE(currentWhenEmpty, QString());
    QCOMPARE(f.photos(1).size(), size_t(0));
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

void TestTaxa::photoListShowsTheChosenPhoto()
{
    TaxaFixture f;
    f.addPhoto(1, 1, jpegOf(quadrants(64, 48)));
    f.addPhoto(1, 1, jpegOf(quadrants(40, 80)));
    f.select("Quercus robur");
    QSize second;
    QString id;
    f.whileShown([&](TEditFajForm &d) {
        // Clicking row 1 makes the second photo current, so its size and id appear in the dialog.
        const QModelIndex row = d.photoList().index(1, 0);
        QTest::mouseClick(d.PhotoGrid->viewport(), Qt::LeftButton, {}, d.PhotoGrid->visualRect(row).center());
        second = d.jpg_fajfoto->image().size();
        id = d.DBEdit1->text();
        // The dialog's view shows what is stored: 256 colours.
        QCOMPARE(d.jpg_fajfoto->image().format(), QImage::Format_Indexed8);
        f.click(d.btnCancel);
    });
    f.click(f.page->btn_taxonmod);
    QCOMPARE(second, QSize(40, 80));
    QCOMPARE(id, f.db.scalar("select max(photo_id) from photos"));
}

void TestTaxa::pageShowsFirstPhotoAndDescription()
{
    TaxaFixture f;
    f.db.exec("update taxonnames set taxname_desc='Nagy fa, karéjos levél.' where taxname_id=1");
    f.addPhoto(1, 1, jpegOf(quadrants(64, 48)));
    f.addPhoto(1, 1, jpegOf(quadrants(40, 80)));
    f.dm.t_ro_taxon.refresh();
    f.select("Quercus robur");
    // The page shows the taxon's first photo by id, 64x48, and its description in a read-only
    // memo.
    QCOMPARE(f.page->jpg_fajfoto->image().size(), QSize(64, 48));
    QCOMPARE(f.page->DBMemo1->toPlainText(), QString("Nagy fa, karéjos levél."));
    QVERIFY(f.page->DBMemo1->isReadOnly());
    f.select("Fagus sylvatica");
    // Fagus sylvatica has no photo and no description, so both are cleared rather than kept from
    // the previous taxon.
    QVERIFY(f.page->jpg_fajfoto->image().isNull());
    QCOMPARE(f.page->DBMemo1->toPlainText(), QString());
    f.select("Quercus robur");
    QVERIFY(!f.page->jpg_fajfoto->image().isNull());
    // A group without taxa shows no photo of another group's taxon.
    f.choose(2);
    QVERIFY(f.page->jpg_fajfoto->image().isNull());
    // Entering the page shows the current taxon's photo again.
    f.choose(1);
    f.select("Quercus robur");
    // Clears the picture and then calls the helper's change handler directly, showing that the
    // handler alone brings the photo back.
    f.page->jpg_fajfoto->clear();
    f.page->dbe_helperChange();
    QCOMPARE(f.page->jpg_fajfoto->image().size(), QSize(64, 48));
}

void TestTaxa::pagePhotoFollowsTheDialog()
{
    TaxaFixture f;
    const QString path = f.file("uj.jpg", jpegOf(quadrants(120, 90)));
    f.select("Fagus sylvatica");
    QVERIFY(f.page->jpg_fajfoto->image().isNull());
    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    f.whileShown([&](TEditFajForm &d) {
        f.click(d.btnLoadImg);
        f.click(d.btnCancel);
    });
    // Although the dialog was cancelled, the photo added during it appears on the page once the
    // dialog closes.
    f.click(f.page->btn_taxonmod);
    // Same current taxon, new photo: shown when the dialog closes.
    QCOMPARE(f.page->jpg_fajfoto->image().size(), QSize(120, 90));
}

void TestTaxa::mainWindowShowsThePageAndOwnsTheDialog()
{
    EditorFixture fx;
    {
        fb::Query q(fx.db.db, fx.db.rw);
        fx.db.rw.start();
        q.setSql("insert into photos (photo_taxgrp_id,photo_taxname_id,photo_photo) values (1,1,:p)");
        q.setBlob("p", jpegOf(quadrants(64, 48)));
        q.execute();
        fx.db.rw.commit();
    }
    // Builds the real main window on the fixture's program folder and user directory.
    editor::TMainForm w(fx.programFolder(), fx.userDir.path());
    w.DataModuleCreate();
    w.show();
    TaxonPage *page = w.TabSheet4;
    QVERIFY(page->EditFajForm);
    // The dialog's top-level window is the main window.
    QCOMPARE(page->EditFajForm->parentWidget()->window(), &w);
    const int index = w.SelectedGroupCombo->findText("Fák");
    w.SelectedGroupCombo->setCurrentIndex(index);
    // Picking "Fák" in the combo filters the taxon view to group 1, where Quercus robur is made
    // current.
    w.dm().t_ro_taxon.locate("TAXNAME_LAT", "Quercus robur");
    page->jpg_fajfoto->clear();
    // Entering the page runs its photo refresh.
    w.PageControl1->setCurrentIndex(editor::TMainForm::TaxonPageIndex);
    QCOMPARE(page->jpg_fajfoto->image().size(), QSize(64, 48));
    QCOMPARE(page->dbgrid_fajok->model()->rowCount(), 2);
}

int main(int argc, char **argv)
{
    // The application object is created before any widget, and qExec then runs the slots in
    // declaration order.
    KeyApplication app(argc, argv);
    TestTaxa test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_taxa.moc"
