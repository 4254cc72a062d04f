// The group dialog: browse and edit modes, the pending-edit flag, creating, changing and
// deleting groups, and its messages.
#include "common/gui/application.h"
#include "tests/editor/editorfixture.h"
#include "tests/support/scripted_dialogs.h"
#include "editor/shell/utree_groups.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using editor::TGroupForm;

namespace {

// A data module opened on a seeded key database, and the dialog on it.
class GroupsFixture {
public:
    // Members are built in declaration order, so db exists before the constructor seeds it. They
    // are destroyed in reverse, so the form goes first, before dm and db.
    TestDb db;
    TDM dm;
    std::unique_ptr<TGroupForm> form;

    // Each test builds its own fixture. The constructor seeds the groups, adds one more group,
    // points the data module at the database file and creates it. Only then does it build and show
    // the dialog on that module.
    GroupsFixture()
    {
        seedGroups(db);
        // The doubled quote is the SQL escape for one apostrophe, so the stored name is Kis'kert.
        // newGroupName uses it to check that the duplicate check copes with quotes.
        db.exec("insert into tax_group (taxgrp_name) values ('Kis''kert')");
        // The database name is assigned before DataModuleCreate runs.
        dm.DB_Zuderirav.databaseName = db.path();
        dm.DataModuleCreate(QString(), QString());
        form = std::make_unique<TGroupForm>(dm);
        // Showing the dialog gives the grid the geometry that click() needs for visualRect, and
        // lets press() pass its isVisible check.
        form->show();
    }

    // Scans column 0 of the grid's model for an exact match and returns the first row found. It
    // returns -1 when the name is absent, which tests use to prove a group left the list.
    int rowOf(const QString &name) const
    {
        QAbstractItemModel *model = form->DBGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == name)
                return r;
        return -1;
    }

    // Sends a real mouse click to the centre of the row's column-1 cell through the viewport, so
    // the dialog reacts as it would to a user. A name missing from the grid fails the verification
    // instead of clicking row -1.
    void click(const QString &name)
    {
        const int row = rowOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex index = form->DBGrid1->model()->index(row, 1);
        QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, form->DBGrid1->visualRect(index).center());
    }

    // Refuses a hidden button, so every press also checks that the current mode shows that button.
    // This is why insertWithPendingEdits calls the insert handler directly.
    void press(QPushButton *button)
    {
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Every group's name, by id.
    QStringList names()
    {
        // Reads straight from the database rather than the grid. The id order puts a newly created
        // group last, which newGroupName relies on when it compares with before plus the new name.
        QStringList out;
        fb::Query q(db.db, db.ro);
        q.setSql("select taxgrp_name from tax_group order by taxgrp_id");
        for (const auto &row : q.fetchAll())
            out << row.at(0).toString();
        return out;
    }

    QString field(const QString &column, const QString &name)
    {
        // Returns one column of the row with that exact name as text. Tests compare a column that
        // holds nothing with QString().
        return db.scalar(QString("select %1 from tax_group where taxgrp_name='%2'").arg(column, name));
    }

    // Shown within the dialog, whether the dialog itself is showing or not.
    bool shown(const QWidget *w) const { return w->isVisibleTo(form.get()); }
    // Edit mode shows OK and Cancel, hides Insert and Delete, and enables the name and
    // description. Among the fields, only these two are checked.
    bool editMode() const
    {
        return shown(form->btnOk) && shown(form->btnCancel) && !shown(form->btnInsert) && !shown(form->btnDelete) &&
               form->E_Grpname->isEnabled() && form->m_grpdesc->isEnabled();
    }
    // Browse mode is the reverse for the buttons, with all five fields disabled. The id, name and
    // description must also be emptied, so returning to browse mode implies the fields were
    // cleared.
    bool browseMode() const
    {
        return !shown(form->btnOk) && !shown(form->btnCancel) && shown(form->btnInsert) && shown(form->btnDelete) &&
               !form->E_Grpname->isEnabled() && !form->e_grplat->isEnabled() && !form->e_creator->isEnabled() &&
               !form->e_verzio->isEnabled() && !form->m_grpdesc->isEnabled() && form->e_id->text().isEmpty() &&
               form->E_Grpname->text().isEmpty() && form->m_grpdesc->toPlainText().isEmpty();
    }
};

// The confirmation asked by both insert and exit while edits are pending. Tests compare it whole
// against the dialog texts.
const QString kDiscard = QStringLiteral("Elveti a függőben lévő módosításokat?");

} // namespace

// Each slot builds its own GroupsFixture, so no test sees another's changes to the dialog or the
// data.
class TestGroups : public QObject {
    Q_OBJECT
private slots:
    void startsInBrowseMode();
    void clickLoadsTheGroup_data();
    void clickLoadsTheGroup();
    void everyFieldMarksPendingEdits_data();
    void everyFieldMarksPendingEdits();
    void newGroupName_data();
    void newGroupName();
    void newGroupStoresTrimmedFields();
    void renameMayTakeAnotherGroupsName();
    void okWithoutChangesWritesNothing();
    void pendingEditsSurviveAClickOnAnotherGroup();
    void insertWithPendingEdits_data();
    void insertWithPendingEdits();
    void cancelDiscards();
    void exitWithPendingEdits_data();
    void exitWithPendingEdits();
    void deleteGroup_data();
    void deleteGroup();
    void lockedRowFailsAndTheNextSaveRecovers();
    void failedDeletionHoldsNoLocks();
    void textOutsideLatin2IsRefused();
};

// With nothing loaded, the count label reads 0 db and the grid lists four rows: the seeded groups
// plus the one the constructor inserts.
void TestGroups::startsInBrowseMode()
{
    GroupsFixture f;
    QVERIFY(f.browseMode());
    QVERIFY(!f.form->DataModified);
    QCOMPARE(f.form->windowTitle(), QString("Csoportok adatainak kezelése"));
    // Context 10 is the page tst_help expects F1 to open from this dialog.
    QCOMPARE(f.form->property("helpContext").toInt(), 10);
    QCOMPARE(f.form->l_fajszam->text(), QString("0 db"));
    QVERIFY(f.form->e_id->isReadOnly());
    QCOMPARE(f.form->e_verzio->maxLength(), 12);
    QAbstractItemModel *model = f.form->DBGrid1->model();
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Csoport neve"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Csoport Latin megnevezése"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("Készítő"));
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(f.form->DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(f.form->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(f.form->btnInsert->toolTip(), QString("Új csoport létrehozása"));
    QCOMPARE(f.form->btnDelete->toolTip(), QString("Csoport törlése"));
    QCOMPARE(f.form->btnOk->toolTip(), QString("Kijelölt csoport módosításának jóváhagyása"));
    QCOMPARE(f.form->btnCancel->toolTip(), QString("Kijelölt csoport módosításának elvetése"));
    QCOMPARE(f.form->btnexit->toolTip(), QString("Kilépés a csoportszerkesztőből"));
    QCOMPARE(f.form->E_Grpname->toolTip(), QString("A csoport neve, ez látszik a határozó fejlécében"));
}

// count is the label text for the group's taxa. Empty strings stand for columns the group leaves
// unset.
void TestGroups::clickLoadsTheGroup_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("verzio");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("count");
    QTest::newRow("two taxa") << "Fák" << "Arbores" << "Kiss Anna" << "1.2" << "Hazai fák levél alapján." << "2 db";
    QTest::newRow("no taxa") << "Üres" << "Vacua" << "" << "" << "" << "0 db";
    QTest::newRow("one taxon") << "Cserjék" << "" << "" << "" << "" << "1 db";
}

// A click loads the row into the fields and enters edit mode without marking it modified. It also
// moves T_ro_group to that row. No trans_readwrite may remain active after merely loading.
void TestGroups::clickLoadsTheGroup()
{
    QFETCH(QString, group);
    QFETCH(QString, lat);
    QFETCH(QString, creator);
    QFETCH(QString, verzio);
    QFETCH(QString, desc);
    QFETCH(QString, count);
    GroupsFixture f;
    f.click(group);
    QVERIFY(f.editMode());
    QVERIFY(!f.form->DataModified);
    QCOMPARE(f.form->e_id->text(), f.field("taxgrp_id", group));
    QCOMPARE(f.form->E_Grpname->text(), group);
    QCOMPARE(f.form->e_grplat->text(), lat);
    QCOMPARE(f.form->e_creator->text(), creator);
    QCOMPARE(f.form->e_verzio->text(), verzio);
    QCOMPARE(f.form->m_grpdesc->toPlainText(), desc);
    QCOMPARE(f.form->l_fajszam->text(), count);
    QCOMPARE(f.dm.T_ro_group.fieldText("TAXGRP_NAME"), group);
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

void TestGroups::everyFieldMarksPendingEdits_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("name") << "E_Grpname";
    QTest::newRow("latin name") << "e_grplat";
    QTest::newRow("creator") << "e_creator";
    QTest::newRow("version") << "e_verzio";
    QTest::newRow("description") << "m_grpdesc";
}

// Each field is found by object name, focused and given one real key press. That alone must set
// DataModified, and Cancel must then undo it.
void TestGroups::everyFieldMarksPendingEdits()
{
    QFETCH(QString, field);
    GroupsFixture f;
    f.click("Fák");
    QVERIFY(!f.form->DataModified);
    QWidget *w = f.form->findChild<QWidget *>(field);
    QVERIFY(w);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_X);
    QVERIFY(f.form->DataModified);
    // Cancel leaves without writing.
    f.press(f.form->btnCancel);
    QVERIFY(f.browseMode());
    QVERIFY(!f.form->DataModified);
    // The stored Latin name is unchanged, whichever field was typed into, so Cancel wrote nothing.
    QCOMPARE(f.field("taxgrp_lat", "Fák"), QString("Arbores"));
}

// The rows cover several rules. The name is trimmed both before the duplicate check and before
// storing. Comparison is case-sensitive, so "fák" is accepted next to "Fák". Blanks alone count as
// empty. Apostrophes are neither a problem on insert nor in the duplicate check.
void TestGroups::newGroupName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");  // "" when it is stored
    QTest::addColumn<QString>("stored");
    QTest::newRow("new name, trimmed") << "  Bükkösök  " << "" << "Bükkösök";
    QTest::newRow("existing name") << "Fák" << "A csoportnév már létezik!" << "";
    QTest::newRow("existing name with blanks") << " Fák " << "A csoportnév már létezik!" << "";
    QTest::newRow("differs only in letter case") << "fák" << "" << "fák";
    QTest::newRow("only blanks") << "    " << "A csoportnév nem lehet üres!" << "";
    QTest::newRow("empty") << "" << "A csoportnév nem lehet üres!" << "";
    QTest::newRow("with an apostrophe") << "O'Brien bokrai" << "" << "O'Brien bokrai";
    QTest::newRow("existing name with an apostrophe") << "Kis'kert" << "A csoportnév már létezik!" << "";
}

void TestGroups::newGroupName()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, stored);
    GroupsFixture f;
    // The snapshot lets both branches check exactly what the OK press added.
    const QStringList before = f.names();
    f.press(f.form->btnInsert);
    QVERIFY(f.editMode());
    QVERIFY(f.form->e_id->text().isEmpty());
    f.form->E_Grpname->setText(typed);
    f.form->e_creator->setText("Teszt Elek");
    {
        ScriptedDialogs dialogs;
        if (!error.isEmpty())
            dialogs.expectError();
        f.press(f.form->btnOk);
        // A successful save shows no dialog at all; a refused one shows exactly its one error.
        QCOMPARE(dialogs.texts(), error.isEmpty() ? QStringList() : QStringList({error}));
    }
    if (error.isEmpty()) {
        QCOMPARE(f.names(), before + QStringList({stored}));
        QVERIFY(f.browseMode());
        QVERIFY(!f.form->DataModified);
        // The list shows the new group at once.
        QVERIFY(f.rowOf(stored) >= 0);
        // The grid grows by one at once, so the list is refreshed after the insert.
        QCOMPARE(f.form->DBGrid1->model()->rowCount(), before.size() + 1);
    } else {
        QCOMPARE(f.names(), before);
        QVERIFY(f.editMode());
        QCOMPARE(f.form->E_Grpname->text(), typed);
        QCOMPARE(f.form->e_creator->text(), QString("Teszt Elek"));
        QVERIFY(f.form->DataModified);
    }
}

// Every field is trimmed at both ends. In the description, the leading newline and trailing blanks
// go, but the inner line break stays.
void TestGroups::newGroupStoresTrimmedFields()
{
    GroupsFixture f;
    f.press(f.form->btnInsert);
    f.form->E_Grpname->setText(" Gyepek ");
    f.form->e_grplat->setText("  Prata ");
    f.form->e_creator->setText(" Nagy Éva");
    f.form->e_verzio->setText("2.0 ");
    f.form->m_grpdesc->setPlainText("\n  Első sor\nMásodik sor  \n");
    f.press(f.form->btnOk);
    QCOMPARE(f.field("taxgrp_lat", "Gyepek"), QString("Prata"));
    QCOMPARE(f.field("taxgrp_creator", "Gyepek"), QString("Nagy Éva"));
    QCOMPARE(f.field("taxgrp_verzio", "Gyepek"), QString("2.0"));
    QCOMPARE(f.field("taxgrp_desc", "Gyepek"), QString("Első sor\nMásodik sor"));
    // The id comes from the generator.
    QCOMPARE(f.field("taxgrp_id", "Gyepek"), QString("5"));
    // A successful save leaves no trans_readwrite active.
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

// A rename skips the duplicate check that a new group gets. Renaming Üres to " Fák " stores the
// trimmed name, leaving two rows called Fák, with no dialog shown.
void TestGroups::renameMayTakeAnotherGroupsName()
{
    GroupsFixture f;
    f.click("Üres");
    const QString id = f.form->e_id->text();
    f.form->E_Grpname->setText("  Fák ");
    f.form->e_grplat->setText("");
    ScriptedDialogs dialogs; // nothing may be asked
    f.press(f.form->btnOk);
    QVERIFY(f.browseMode());
    QCOMPARE(f.db.scalar("select taxgrp_name from tax_group where taxgrp_id=" + id), QString("Fák"));
    QCOMPARE(f.db.scalar("select count(*) from tax_group where taxgrp_name='Fák'"), QString("2"));
    // An emptied field is stored empty.
    QCOMPARE(f.db.scalar("select taxgrp_lat from tax_group where taxgrp_id=" + id), QString());
    // Both the renamed group and one other must count as null, so the emptied Latin name went in
    // as a null. Comparing the text alone could not tell a null from an empty string.
    QCOMPARE(f.db.scalar("select count(*) from tax_group where taxgrp_lat is null"), QString("2"));
}

// The database changes behind the loaded form. If OK wrote the loaded values back, taxgrp_lat
// would return to Arbores.
void TestGroups::okWithoutChangesWritesNothing()
{
    GroupsFixture f;
    f.click("Fák");
    // Unchanged fields: even a generator bump or a rewrite would show as a changed row.
    f.db.exec("update tax_group set taxgrp_lat='changed elsewhere' where taxgrp_name='Fák'");
    ScriptedDialogs dialogs;
    f.press(f.form->btnOk);
    QVERIFY(f.browseMode());
    QCOMPARE(f.field("taxgrp_lat", "Fák"), QString("changed elsewhere"));
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

// While edits are pending, a click on another row moves only the list's cursor. The fields, the id
// and the count label ("2 db" for Fák, not "1 db" for Cserjék) stay on the edited group. OK then
// writes through the kept id, and Cserjék's creator stays empty.
void TestGroups::pendingEditsSurviveAClickOnAnotherGroup()
{
    GroupsFixture f;
    f.click("Fák");
    const QString id = f.form->e_id->text();
    f.form->e_creator->setText("Új Készítő");
    f.click("Cserjék");
    // The list moved; the fields kept the pending edit and its identifier.
    QCOMPARE(f.dm.T_ro_group.fieldText("TAXGRP_NAME"), QString("Cserjék"));
    QCOMPARE(f.form->e_id->text(), id);
    QCOMPARE(f.form->E_Grpname->text(), QString("Fák"));
    QCOMPARE(f.form->e_creator->text(), QString("Új Készítő"));
    QCOMPARE(f.form->l_fajszam->text(), QString("2 db"));
    f.press(f.form->btnOk);
    QCOMPARE(f.field("taxgrp_creator", "Fák"), QString("Új Készítő"));
    QCOMPARE(f.field("taxgrp_creator", "Cserjék"), QString());
}

void TestGroups::insertWithPendingEdits_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("No: the edits stay") << "no";
    QTest::newRow("Yes: empty fields for the new group") << "yes";
}

// After Fák is loaded and edited, insert asks the discard question. No keeps the edits and the id;
// Yes clears the fields for a new group and stays in edit mode. Either way nothing reaches the
// database.
void TestGroups::insertWithPendingEdits()
{
    QFETCH(QString, answer);
    GroupsFixture f;
    f.click("Fák");
    const QString id = f.form->e_id->text();
    f.form->e_grplat->setText("Arbores et frutices");
    // Edit mode hides the insert button; the handler keeps its rule all the same.
    ScriptedDialogs dialogs;
    answer == "no" ? dialogs.answerNo() : dialogs.answerYes();
    f.form->btnInsertClick();
    QCOMPARE(dialogs.texts(), QStringList({kDiscard}));
    if (answer == "no") {
        QCOMPARE(f.form->e_id->text(), id);
        QCOMPARE(f.form->e_grplat->text(), QString("Arbores et frutices"));
        QVERIFY(f.form->DataModified);
    } else {
        QVERIFY(f.form->e_id->text().isEmpty());
        QVERIFY(f.form->E_Grpname->text().isEmpty());
        QVERIFY(f.editMode());
        QVERIFY(!f.form->DataModified);
    }
    QCOMPARE(f.field("taxgrp_lat", "Fák"), QString("Arbores"));
}

// A new group cancelled before OK is never written, and the dialog returns to browse mode.
void TestGroups::cancelDiscards()
{
    GroupsFixture f;
    f.press(f.form->btnInsert);
    f.form->E_Grpname->setText("Soha");
    f.press(f.form->btnCancel);
    QVERIFY(f.browseMode());
    QVERIFY(!f.form->DataModified);
    QVERIFY(!f.names().contains("Soha"));
}

void TestGroups::exitWithPendingEdits_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("No: stays in the dialog") << "no" << false;
    QTest::newRow("Yes: leaves with OK") << "yes" << true;
}

// With pending edits, exit asks the discard question. No keeps the dialog open in edit mode with
// the typed name. Yes closes it with an accepted result, leaving the fields cleared in browse
// mode. Either way the rename is not stored.
void TestGroups::exitWithPendingEdits()
{
    QFETCH(QString, answer);
    QFETCH(bool, leaves);
    GroupsFixture f;
    f.click("Fák");
    f.form->E_Grpname->setText("Fák 2");
    // -1 is neither Accepted (1) nor Rejected (0), so an Accepted result can only come from the
    // exit button.
    f.form->setResult(-1);
    ScriptedDialogs dialogs;
    answer == "no" ? dialogs.answerNo() : dialogs.answerYes();
    f.press(f.form->btnexit);
    QCOMPARE(dialogs.texts(), QStringList({kDiscard}));
    QCOMPARE(f.form->isVisible(), !leaves);
    if (leaves) {
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        QVERIFY(f.browseMode());
        QVERIFY(!f.form->DataModified);
    } else {
        QCOMPARE(f.form->E_Grpname->text(), QString("Fák 2"));
        QVERIFY(f.editMode());
    }
    QVERIFY(f.names().contains("Fák"));
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

void TestGroups::deleteGroup_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("No: nothing goes") << "no";
    QTest::newRow("Yes: the group and all its rows go") << "yes";
}

// Gives groups 1 and 3 one question, photo and attribute row each. It then deletes group 3 from
// browse mode and checks that either nothing or all its rows go, while group 1's counts stay as
// they were.
void TestGroups::deleteGroup()
{
    QFETCH(QString, answer);
    GroupsFixture f;
    // A little of everything in two groups: 1 "Fák" and 3 "Cserjék".
    for (const char *group : {"1", "3"}) {
        const QString g = QString::fromLatin1(group);
        // The group id is concatenated as text, so g must stay a bare number.
        f.db.exec("insert into questions (q_parentid,q_taxgrp_id,q_leafnode,q_question,q_tmporder) values (0," + g + ",'T','Levél',1)");
        f.db.exec("insert into photos (photo_taxgrp_id,photo_taxname_id) values (" + g + ",1)");
        f.db.exec("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (" + g + ",1,1,'+')");
    }
    // Counts in a fixed order: attributes, photos, questions, taxa, then the group row itself. For
    // group 3 that is 1,1,1,1,1 before any deletion.
    const auto rowsOf = [&](const QString &g) {
        return QStringList({f.db.scalar("select count(*) from attrs where a_taxgrp_id=" + g),
                            f.db.scalar("select count(*) from photos where photo_taxgrp_id=" + g),
                            f.db.scalar("select count(*) from questions where q_taxgrp_id=" + g),
                            f.db.scalar("select count(*) from taxonnames where taxname_taxgrp=" + g),
                            f.db.scalar("select count(*) from tax_group where taxgrp_id=" + g)});
    };
    const QStringList fakBefore = rowsOf("1");
    QCOMPARE(rowsOf("3"), QStringList({"1", "1", "1", "1", "1"}));

    // The list stands on "Cserjék" in browse mode (arrow keys move it without loading).
    f.dm.T_ro_group.locate("TAXGRP_NAME", "Cserjék");
    QVERIFY(f.browseMode());
    QVERIFY(f.form->btnDelete->isEnabled());
    ScriptedDialogs dialogs;
    answer == "no" ? dialogs.answerNo() : dialogs.answerYes();
    f.press(f.form->btnDelete);
    const QString question = dialogs.lastText();
    // The question must match deleteQuestion exactly, name the group in quotes and mention each
    // kind of dependent row.
    QCOMPARE(question, TGroupForm::deleteQuestion("Cserjék"));
    QVERIFY(question.contains("„Cserjék”"));
    for (const char *word : {"kérdése", "faja", "fotói", "tulajdonság-mátrixa"})
        QVERIFY2(question.contains(QString::fromUtf8(word)), word);

    if (answer == "no") {
        QCOMPARE(rowsOf("3"), QStringList({"1", "1", "1", "1", "1"}));
        QVERIFY(f.rowOf("Cserjék") >= 0);
    } else {
        QCOMPARE(rowsOf("3"), QStringList({"0", "0", "0", "0", "0"}));
        QCOMPARE(f.rowOf("Cserjék"), -1);
        // Four rows less the deleted group leaves three.
        QCOMPARE(f.form->DBGrid1->model()->rowCount(), 3);
    }
    QCOMPARE(rowsOf("1"), fakBefore);
    QVERIFY(f.browseMode());
    QVERIFY(!f.dm.trans_readwrite.isActive());
}

// A lock held by another connection makes OK fail at once with an error. The dialog stays in edit
// mode with the typed version, and no trans_readwrite stays active. Once the other side rolls
// back, the stored version is still 1.2 and a second OK saves 1.3.
void TestGroups::lockedRowFailsAndTheNextSaveRecovers()
{
    GroupsFixture f;
    f.click("Fák");
    f.form->e_verzio->setText("1.3");
    // Another connection holds the row: with "nowait" the save fails at once.
    f.db.rw.start();
    fb::Query other(f.db.db, f.db.rw);
    other.setSql("update tax_group set taxgrp_creator='valaki más' where taxgrp_name='Fák'");
    other.execute();
    {
        ScriptedDialogs dialogs;
        dialogs.expectError(); // shown by the general error handler
        f.press(f.form->btnOk);
        QVERIFY(!dialogs.lastText().isEmpty());
    }
    QVERIFY(f.editMode());
    QCOMPARE(f.form->e_verzio->text(), QString("1.3"));
    // Rolled back at once: the failed action holds nothing while its error is read.
    QVERIFY(!f.dm.trans_readwrite.isActive());
    f.db.rw.rollback();
    QCOMPARE(f.field("taxgrp_verzio", "Fák"), QString("1.2"));
    f.press(f.form->btnOk);
    QCOMPARE(f.field("taxgrp_verzio", "Fák"), QString("1.3"));
    QVERIFY(!f.dm.trans_readwrite.isActive());
    QVERIFY(f.browseMode());
}

// Deleting Fák while another connection holds the group's row must fail. It must leave neither
// locks nor deleted rows behind.
void TestGroups::failedDeletionHoldsNoLocks()
{
    GroupsFixture f;
    f.dm.T_ro_group.locate("TAXGRP_NAME", "Fák");
    // Another connection holds the group's own row, which the deletion reaches last: the
    // rows deleted before it must not stay locked by the failed action.
    f.db.rw.start();
    fb::Query other(f.db.db, f.db.rw);
    other.setSql("update tax_group set taxgrp_creator='valaki más' where taxgrp_name='Fák'");
    other.execute();
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        dialogs.expectError();
        f.press(f.form->btnDelete);
        QVERIFY(!dialogs.lastText().isEmpty());
    }
    // Once the failed deletion has ended, no trans_readwrite stays active.
    QVERIFY(!f.dm.trans_readwrite.isActive());
    // With "nowait" this update of a taxon of the group would fail at once if the failed
    // deletion still held its rows.
    other.setSql("update taxonnames set taxname_hun='más' where taxname_lat='Quercus robur'");
    other.execute();
    f.db.rw.commit();
    // A count of 1 shows the taxon of Fák survived the failed deletion, and the group is still
    // listed.
    QCOMPARE(f.db.scalar("select count(*) from taxonnames where taxname_lat='Quercus robur'"), QString("1"));
    QVERIFY(f.rowOf("Fák") >= 0);
}

// A name with a character that has no Latin-2 form is refused by an error quoting that character.
// Nothing is written, and the dialog stays in edit mode with the name.
void TestGroups::textOutsideLatin2IsRefused()
{
    GroupsFixture f;
    f.press(f.form->btnInsert);
    f.form->E_Grpname->setText("Fák ☘");
    const QStringList before = f.names();
    {
        ScriptedDialogs dialogs;
        dialogs.expectError();
        f.press(f.form->btnOk);
        QVERIFY(dialogs.lastText().contains("☘"));
    }
    QCOMPARE(f.names(), before);
    QVERIFY(f.editMode());
}

int main(int argc, char **argv)
{
    // The application object is created before any test builds a widget.
    KeyApplication app(argc, argv);
    TestGroups test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_groups.moc"
