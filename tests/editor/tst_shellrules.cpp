// The rules of the shell that the pages rely on: the group switch, the page switch with its
// taxon-count check and guard questions, the group switch guard, the close question, the
// tools dialog's enabling and the reload after the group dialog. The flags are set by the
// test; the pages' work is counted by a recording implementation.
#include "common/gui/application.h"
#include "tests/editor/editorfixture.h"
#include "tests/support/scripted_dialogs.h"
#include "editor/shell/utree_about.h"
#include "editor/shell/utree_groups.h"
#include "editor/shell/utree_tools.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using editor::TMainForm;

namespace {

// Clicks the centre of the tab's rectangle so the switch goes through the tab bar as a user's
// click would. The visibility check comes first because a hidden tab has no rectangle worth
// clicking. A failing QVERIFY here only returns from this helper, so the calling test is marked
// failed but its own code goes on.
void clickTab(TMainForm &w, int index)
{
    QTabBar *bar = w.PageControl1->tabBar();
    QVERIFY(bar->isTabVisible(index));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace

// Each slot that has a _data partner runs once per row of that table, with its QFETCH values taken
// from the row.
class TestShellRules : public QObject {
    Q_OBJECT
private slots:
    void groupSwitch_data();
    void groupSwitch();
    void keyboardChoiceRunsTheSwitchOnce();
    void pageSwitch_data();
    void pageSwitch();
    void testTabAppearsAfterTheMatrixPage();
    void pageLeftWithTheFocusInside_data();
    void pageLeftWithTheFocusInside();
    void groupSwitchGuard_data();
    void groupSwitchGuard();
    void closeQuestion_data();
    void closeQuestion();
    void exitButtonAsksTheSameQuestion();
    void toolsDialogEnabling_data();
    void toolsDialogEnabling();
    void webExportWaitsForTheMatrixPage();
    void toolsButtonsRunTheExports();
    void groupDialogExit_data();
    void groupDialogExit();
    void deletingTheChosenGroupEmptiesTheShell();
};

// Columns: the group to switch to, the unsaved-matrix flag before the switch, the page the author
// stands on, and the number of taxa the group is expected to show once chosen.
void TestShellRules::groupSwitch_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("matrixModified");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("taxa");
    QTest::newRow("group with taxa, unsaved matrix, from the matrix page") << "Fák" << true << 2 << 2;
    QTest::newRow("group without taxa, from the taxon page") << "Üres" << false << 1 << 0;
    QTest::newRow("group with one taxon, from the key test page") << "Cserjék" << true << 3 << 1;
}

// Starts from "Fák" with the test tab shown, the timer running and the reload flag cleared, so
// each check after the switch shows a change the switch itself made. Those changes are: unsaved
// flag cleared, reload flag set, timer stopped, pages enabled on page 0 with the test tab hidden,
// only the question tree loaded and expanded, and the taxon table filtered to the new group's id.
void TestShellRules::groupSwitch()
{
    QFETCH(QString, group);
    QFETCH(bool, matrixModified);
    QFETCH(int, fromPage);
    QFETCH(int, taxa);
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    f.choose("Fák");
    // Cleared so the comparison of recorded calls holds only what the switch below records, not
    // the work of the first choice.
    f.ops.calls.clear();
    w.PageControl1->setTabVisible(3, true);
    w.ShowPage(fromPage);
    w.context().setMatrixModified(matrixModified);
    // Cleared here so that finding it set afterwards proves the switch sets it.
    w.context().setReloadMatrixNeeded(false);
    // Started here so that finding it inactive afterwards proves the switch stops it.
    w.Timer1->start();

    if (group == "Fák") // the same group again: the group dialog's reload
        w.SelectedGroupComboChange();
    else
        f.choose(group);

    QVERIFY(!w.context().matrixModified());
    QVERIFY(w.context().reloadMatrixNeeded());
    QVERIFY(!w.Timer1->isActive());
    QVERIFY(w.PageControl1->isEnabled());
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QVERIFY(!w.PageControl1->isTabVisible(3));
    QCOMPARE(f.ops.calls, QStringList({"LoadQuestionTree", "FullExpandQuestionTree"}));
    const QString id = f.idOf(group);
    QCOMPARE(w.SelectedGroupId(), id);
    QCOMPARE(w.SelectedGroupName(), group);
    QCOMPARE(w.dm().T_ro_group.fieldText("TAXGRP_ID"), id);
    // The filter is built from the group id. For example, an id "7" would give "taxname_taxgrp=7".
    QCOMPARE(w.dm().t_ro_taxon.filter(), "taxname_taxgrp=" + id);
    QVERIFY(w.dm().t_ro_taxon.filtered());
    QCOMPARE(w.dm().t_ro_taxon.rowCount(), taxa);
    // With taxa the first row is current. The "Üres" row has 0 taxa, so no row is current and -1
    // is expected.
    QCOMPARE(w.dm().t_ro_taxon.current(), taxa ? 0 : -1);
    QCOMPARE(w.AboutBox->e_name->text(), group);
}

// One Down key on the focused selector changes the group. A count of exactly one LoadQuestionTree
// shows the switch ran once for that keypress. The refresh afterwards refills the selector without
// a second switch.
void TestShellRules::keyboardChoiceRunsTheSwitchOnce()
{
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    // Key events reach the focus widget only in the active window, so the test waits for
    // activation before pressing a key.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.SelectedGroupCombo->setFocus();
    QTest::keyClick(w.SelectedGroupCombo, Qt::Key_Down);
    QCOMPARE(w.SelectedGroupName(), QString("Cserjék"));
    QCOMPARE(f.ops.count("LoadQuestionTree"), 1);
    // Refilling the selector (a refresh of the group view) switches nothing.
    w.dm().T_ro_group.refresh();
    QCOMPARE(w.SelectedGroupName(), QString("Cserjék"));
    QCOMPARE(f.ops.count("LoadQuestionTree"), 1);
}

// One row: where the author stands, the flags, which tab is clicked, the answer to the
// question if one comes, and what follows.
void TestShellRules::pageSwitch_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<bool>("matrixModified");
    QTest::addColumn<bool>("reloadNeeded");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<QString>("answer");     // "", "yes", "no"
    QTest::addColumn<int>("endPage");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("reloadAfter");
    QTest::addColumn<bool>("testTabAfter");

    // Named call lists shared by the rows. For example, loadKey is what a key test visit records
    // when the matrix is out of date: the matrix load first, then the test key.
    const QStringList none;
    const QStringList load{"LoadMatrixDataFromDB"};
    const QStringList helper{"dbe_helperChange"};
    const QStringList key{"LoadKeyForTest"};
    const QStringList loadKey{"LoadMatrixDataFromDB", "LoadKeyForTest"};

    // Read as: group "Fák", from page 0, saved, reload needed, click tab 2, no question; the test
    // ends on page 2, records the matrix load, clears the reload flag, and the test tab is shown.
    QTest::newRow("matrix, out of date: loaded, test tab shown")
        << "Fák" << 0 << false << true << 2 << "" << 2 << load << false << true;
    QTest::newRow("matrix, up to date: not loaded")
        << "Fák" << 0 << false << false << 2 << "" << 2 << none << false << true;
    // A group without taxa cannot open the matrix. The click lands on page 1 instead, records only
    // dbe_helperChange, leaves the reload flag set, and does not show the test tab.
    QTest::newRow("matrix of a group without taxa: taxon page instead")
        << "Üres" << 0 << false << true << 2 << "" << 1 << helper << true << false;
    QTest::newRow("key test of a group without taxa: taxon page instead")
        << "Üres" << 2 << false << true << 3 << "" << 1 << helper << true << true;
    // The redirect to the taxon page asks the page switch question. Answering No ends on the
    // matrix page (2), yet dbe_helperChange is still recorded.
    QTest::newRow("key test of a group without taxa, unsaved matrix, No: matrix page")
        << "Üres" << 2 << true << false << 3 << "no" << 2 << helper << false << true;
    QTest::newRow("key test, out of date: loaded, then the test key")
        << "Fák" << 2 << false << true << 3 << "" << 3 << loadKey << false << true;
    QTest::newRow("key test, up to date: only the test key")
        << "Fák" << 0 << false << false << 3 << "" << 3 << key << false << true;
    // Moving from the matrix to the key test keeps the unsaved data in use, so no question comes
    // even with the flag set.
    QTest::newRow("matrix to key test with unsaved changes: no question")
        << "Fák" << 2 << true << false << 3 << "" << 3 << key << false << true;
    QTest::newRow("matrix to questions, unsaved, No: matrix page")
        << "Fák" << 2 << true << false << 0 << "no" << 2 << none << false << true;
    QTest::newRow("matrix to questions, unsaved, Yes: questions")
        << "Fák" << 2 << true << false << 0 << "yes" << 0 << none << false << true;
    // From the key test page, No sends the author to the matrix page (2), not back to page 3.
    QTest::newRow("key test to questions, unsaved, No: matrix page")
        << "Fák" << 3 << true << false << 0 << "no" << 2 << none << false << true;
    QTest::newRow("matrix to taxa, unsaved, No: matrix page")
        << "Fák" << 2 << true << false << 1 << "no" << 2 << helper << false << true;
    QTest::newRow("matrix to taxa, unsaved, Yes: taxa")
        << "Fák" << 2 << true << false << 1 << "yes" << 1 << helper << false << true;
    QTest::newRow("key test to taxa, unsaved, No: matrix page")
        << "Fák" << 3 << true << false << 1 << "no" << 2 << helper << false << true;
    // Leaving the questions page for the taxa keeps the reload flag true. The test tab stays
    // hidden, because it was hidden before (from 0 to 1).
    QTest::newRow("questions to taxa, saved: no question")
        << "Fák" << 0 << false << true << 1 << "" << 1 << helper << true << false;
    QTest::newRow("taxa to questions, saved: no question")
        << "Fák" << 1 << false << false << 0 << "" << 0 << none << false << false;
}

// Sets up the row's starting state, clicks the target tab with scripted answers to any question,
// then checks the page reached, the recorded calls, the reload flag, the test tab and the
// unchanged unsaved flag.
void TestShellRules::pageSwitch()
{
    QFETCH(QString, group);
    QFETCH(int, fromPage);
    QFETCH(bool, matrixModified);
    QFETCH(bool, reloadNeeded);
    QFETCH(int, toPage);
    QFETCH(QString, answer);
    QFETCH(int, endPage);
    QFETCH(QStringList, calls);
    QFETCH(bool, reloadAfter);
    QFETCH(bool, testTabAfter);

    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.choose(group);
    // The state the test stands in: the test tab is visible when the author came from the
    // matrix or the key test page, or goes to the key test page.
    const bool testTabBefore = fromPage >= 2 || toPage == 3;
    w.PageControl1->setTabVisible(3, testTabBefore);
    w.ShowPage(fromPage);
    w.context().setMatrixModified(matrixModified);
    w.context().setReloadMatrixNeeded(reloadNeeded);
    f.ops.calls.clear();
    {
        // The scripted answers and the record of what was asked are kept within this block around
        // the single click.
        ScriptedDialogs dialogs;
        if (answer == "yes")
            dialogs.answerYes();
        else if (answer == "no")
            dialogs.answerNo();
        clickTab(w, toPage);
        // An empty answer means no question may come. "yes" or "no" means exactly one page switch
        // question, checked by its text.
        if (answer.isEmpty())
            QVERIFY(dialogs.asked().empty());
        else
            QCOMPARE(dialogs.texts(), QStringList({"A tulajdonság-mátrix adatai módosultak! Oldalt vált rögzítés nélkül? "
                                                   "(A legutóbbi módosítások így elveszhetnek!)"}));
    }
    QCOMPARE(w.PageControl1->currentIndex(), endPage);
    QCOMPARE(f.ops.calls, calls);
    QCOMPARE(w.context().reloadMatrixNeeded(), reloadAfter);
    QCOMPARE(w.PageControl1->isTabVisible(3), testTabAfter);
    // No answer drops the unsaved changes: that is the matrix page's saving or loading.
    QCOMPARE(w.context().matrixModified(), matrixModified);
}

void TestShellRules::pageLeftWithTheFocusInside_data()
{
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<bool>("asks"); // the page switch question, answered Yes
    QTest::newRow("questions to taxa, unsaved matrix") << 0 << 1 << true;
    QTest::newRow("taxa to questions, unsaved matrix") << 1 << 0 << true;
    QTest::newRow("matrix to key test") << 2 << 3 << false;
    QTest::newRow("key test to taxa") << 3 << 1 << true;
}

// A page left with the focus inside it (a keyboard page switch, or a guard sending the author
// back) asks at most the page switch question; the focus never passes through the group
// selector on its way, whose guard would ask about a group switch.
void TestShellRules::pageLeftWithTheFocusInside()
{
    // Puts the keyboard focus inside the starting page, switches pages in code, and checks both
    // the questions asked and that the focus did not land on the group selector.
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(bool, asks);
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Focus changes take effect only in the active window, and the later focus checks depend on
    // them.
    QApplication::setActiveWindow(&w);
    f.choose("Fák");
    w.PageControl1->setTabVisible(3, true);
    w.ShowPage(fromPage);
    QWidget *page = w.PageControl1->widget(fromPage);
    QWidget *inside = nullptr;
    // Takes the first visible, enabled child that accepts Tab focus as the widget to hold the
    // focus.
    for (QWidget *child : page->findChildren<QWidget *>())
        if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
            inside = child;
            break;
        }
    if (!inside) {
        // A page without a control of its own takes the focus itself.
        page->setFocusPolicy(Qt::StrongFocus);
        inside = page;
    }
    inside->setFocus(Qt::TabFocusReason);
    // Waits, since the focus may arrive through queued events rather than at once.
    QTRY_COMPARE(QApplication::focusWidget(), inside);
    // Set after the focus is placed, so only the page switch can meet the unsaved flag.
    w.context().setMatrixModified(true);
    {
        ScriptedDialogs dialogs;
        if (asks)
            dialogs.answerYes();
        // Switched in code rather than by a click on the tab bar, so the focus is still inside the
        // page at the moment it is left.
        w.PageControl1->setCurrentIndex(toPage);
        if (asks)
            QCOMPARE(dialogs.texts(), QStringList({"A tulajdonság-mátrix adatai módosultak! Oldalt vált rögzítés nélkül? "
                                                   "(A legutóbbi módosítások így elveszhetnek!)"}));
        else
            QVERIFY(dialogs.asked().empty());
    }
    QCOMPARE(w.PageControl1->currentIndex(), toPage);
    QVERIFY(QApplication::focusWidget() != w.SelectedGroupCombo);
}

// Walks pages 0, 1, 2, 3. Tab 3 appears only after the matrix page has been shown. The recorded
// calls follow the walk: the question tree from the choice, the helper from the taxa, the matrix
// load, then the test key.
void TestShellRules::testTabAppearsAfterTheMatrixPage()
{
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    f.choose("Fák");
    QVERIFY(!w.PageControl1->isTabVisible(3));
    clickTab(w, 1);
    QVERIFY(!w.PageControl1->isTabVisible(3));
    clickTab(w, 2);
    QVERIFY(w.PageControl1->isTabVisible(3));
    clickTab(w, 3);
    QCOMPARE(w.PageControl1->currentIndex(), 3);
    QCOMPARE(f.ops.calls, QStringList({"LoadQuestionTree", "FullExpandQuestionTree", "dbe_helperChange",
                                       "LoadMatrixDataFromDB", "LoadKeyForTest"}));
    // Another group hides it again, from the key test page itself.
    f.choose("Cserjék");
    // The new group returns to page 0 and hides the test tab even though the switch began on page
    // 3.
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QVERIFY(!w.PageControl1->isTabVisible(3));
}

// keepsFocus tells whether the selector keeps the focus after the click.
void TestShellRules::groupSwitchGuard_data()
{
    QTest::addColumn<bool>("matrixModified");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("keepsFocus");
    QTest::newRow("saved: no question") << false << "" << true;
    QTest::newRow("unsaved, Yes: the selector may be used") << true << "yes" << true;
    QTest::newRow("unsaved, No: the focus goes to the pages") << true << "no" << false;
}

// Checks the guard that runs when the focus comes to the group selector with an unsaved matrix.
// The guard may only ask, open or refuse the list, and move the focus. It never switches the
// group, records work or changes the flag.
void TestShellRules::groupSwitchGuard()
{
    QFETCH(bool, matrixModified);
    QFETCH(QString, answer);
    QFETCH(bool, keepsFocus);
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.choose("Fák");
    // The focus is moved away first so that the click below brings it to the selector, which is
    // what sets off the guard.
    w.PageControl1->setFocus();
    QVERIFY(!w.SelectedGroupCombo->hasFocus());
    w.context().setMatrixModified(matrixModified);
    f.ops.calls.clear();
    {
        ScriptedDialogs dialogs;
        if (answer == "yes")
            dialogs.answerYes();
        else if (answer == "no")
            dialogs.answerNo();
        // The click that brings the focus to the selector.
        QTest::mouseClick(w.SelectedGroupCombo, Qt::LeftButton);
        if (keepsFocus) {
            // The click goes on and opens the list.
            QVERIFY(w.SelectedGroupCombo->view()->isVisible());
            // Closes the opened list so that the focus check refers to the selector itself.
            w.SelectedGroupCombo->hidePopup();
            QCOMPARE(QApplication::focusWidget(), w.SelectedGroupCombo);
        } else {
            // The click neither opens the list nor leaves the focus, so no group can be picked.
            QVERIFY(!w.SelectedGroupCombo->view()->isVisible());
            QWidget *focus = QApplication::focusWidget();
            // The focus may rest on the page control itself or on any widget inside it.
            QVERIFY(focus == w.PageControl1 || w.PageControl1->isAncestorOf(focus));
        }
        // Asked once: the focus coming back after the list or the question asks nothing more.
        if (answer.isEmpty())
            QVERIFY(dialogs.asked().empty());
        else
            QCOMPARE(dialogs.texts(), QStringList({"A tulajdonság-mátrix adatai módosultak! Csoportot vált rögzítés nélkül? "
                                                   "(A legutóbbi módosítások így elveszhetnek!)"}));
    }
    // The guard itself switches nothing and keeps the flag.
    QCOMPARE(w.SelectedGroupName(), QString("Fák"));
    QCOMPARE(w.context().matrixModified(), matrixModified);
    QVERIFY(f.ops.calls.isEmpty());
}

void TestShellRules::closeQuestion_data()
{
    QTest::addColumn<bool>("matrixModified");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("saved") << false << "" << true;
    QTest::newRow("unsaved, Yes") << true << "yes" << true;
    QTest::newRow("unsaved, No") << true << "no" << false;
}

// close() returns whether the window accepted closing. A No answer refuses it, and the window
// stays visible.
void TestShellRules::closeQuestion()
{
    QFETCH(bool, matrixModified);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    w.context().setMatrixModified(matrixModified);
    // Not limited to a block: the answers stay set up until the function ends, after the single
    // close.
    ScriptedDialogs dialogs;
    if (answer == "yes")
        dialogs.answerYes();
    else if (answer == "no")
        dialogs.answerNo();
    QCOMPARE(w.close(), closes);
    QCOMPARE(w.isVisible(), !closes);
    if (answer.isEmpty())
        QVERIFY(dialogs.asked().empty());
    else
        QCOMPARE(dialogs.texts(), QStringList({"Az adatok módosultak! Valóban kilép? (A legutóbbi módosítások így el fognak veszni!)"}));
}

// Two answers are queued in order, No then Yes. The first click on Btn_exit keeps the window, the
// second closes it, and the second question's text must equal TMainForm::closeQuestion().
void TestShellRules::exitButtonAsksTheSameQuestion()
{
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    w.context().setMatrixModified(true);
    ScriptedDialogs dialogs;
    dialogs.answerNo();
    dialogs.answerYes();
    QTest::mouseClick(w.Btn_exit, Qt::LeftButton);
    QVERIFY(w.isVisible());
    QTest::mouseClick(w.Btn_exit, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(dialogs.asked().size(), size_t(2));
    QCOMPARE(dialogs.asked()[1].text, TMainForm::closeQuestion());
}

// The group copy needs only a chosen group. The web export also needs the matrix loaded, that is,
// the reload flag false.
void TestShellRules::toolsDialogEnabling_data()
{
    QTest::addColumn<bool>("groupChosen");
    QTest::addColumn<bool>("reloadNeeded");
    QTest::addColumn<bool>("copyEnabled");
    QTest::addColumn<bool>("webEnabled");
    QTest::newRow("no group") << false << false << false << false;
    QTest::newRow("group, matrix out of date") << true << true << true << false;
    QTest::newRow("group, matrix loaded") << true << false << true << true;
}

// The click on btnTools returns only after the dialog closes. The checks are therefore queued with
// a zero-delay timer that runs while the dialog is open: it reads the button states, then leaves
// through BitBtn4.
void TestShellRules::toolsDialogEnabling()
{
    QFETCH(bool, groupChosen);
    QFETCH(bool, reloadNeeded);
    QFETCH(bool, copyEnabled);
    QFETCH(bool, webEnabled);
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    if (groupChosen)
        f.choose("Fák");
    w.context().setReloadMatrixNeeded(reloadNeeded);
    editor::TPreferencesForm *tools = w.PreferencesForm;
    QStringList exports;
    // Records any export request. Since only the exit button is clicked, none must be recorded.
    QObject::connect(tools, &editor::TPreferencesForm::exportToNewDBRequested, [&] { exports << "ExportToNewDB"; });
    QObject::connect(tools, &editor::TPreferencesForm::exportToMysqlRequested, [&] { exports << "ExportToMysql"; });
    bool shown = false, copy = false, web = false;
    QTimer::singleShot(0, tools, [&] {
        shown = tools->isVisible();
        copy = tools->btnExpDB->isEnabled();
        web = tools->btn_expsql->isEnabled();
        QTest::mouseClick(tools->BitBtn4, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnTools, Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(copy, copyEnabled);
    QCOMPARE(web, webEnabled);
    // BitBtn4 must end the dialog as Accepted.
    QCOMPARE(tools->result(), int(QDialog::Accepted));
    QVERIFY(exports.isEmpty());
}

// Opens the tools dialog three times and records whether the web export is enabled. After choosing
// a group the matrix still needs loading (false). After visiting page 2 it is loaded (true).
// Another group makes it out of date again (false).
void TestShellRules::webExportWaitsForTheMatrixPage()
{
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    f.choose("Fák");
    editor::TPreferencesForm *tools = w.PreferencesForm;
    QList<bool> web;
    // Captures by reference so each look appends to the same list. The timer is queued before the
    // click because the click runs the dialog.
    const auto look = [&] {
        QTimer::singleShot(0, tools, [&] {
            web << tools->btn_expsql->isEnabled();
            tools->accept();
        });
        QTest::mouseClick(w.btnTools, Qt::LeftButton);
    };
    look();
    clickTab(w, 2);
    look();
    f.choose("Cserjék");
    look();
    QCOMPARE(web, QList<bool>({false, true, false}));
}

void TestShellRules::toolsButtonsRunTheExports()
{
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    f.choose("Fák");
    clickTab(w, 2);
    editor::TPreferencesForm *tools = w.PreferencesForm;
    QStringList exports;
    QObject::connect(tools, &editor::TPreferencesForm::exportToNewDBRequested, [&] { exports << "ExportToNewDB"; });
    QObject::connect(tools, &editor::TPreferencesForm::exportToMysqlRequested, [&] { exports << "ExportToMysql"; });
    QCOMPARE(tools->btnExpDB->text(), QString("Kijelölt csoport exportálása másik adatbázisba"));
    QCOMPARE(tools->btn_expsql->text(), QString("Kijelölt csoport exportálása Zepra szerver számára"));
    QCOMPARE(tools->BitBtn4->text(), QString("Kilépés a főprogramhoz"));
    QCOMPARE(tools->btnExpDB->width(), 397);
    QCOMPARE(tools->btnExpDB->toolTip(),
             QString("A kijelölt csoport adatait egy másik, akár újonnan létrehozandó adatbázisba lehet exportálni. \n"
                     "Később ez az adatbázis pl. átadható további feltöltésre."));
    QCOMPARE(tools->property("helpContext").toInt(), 80);
    // The group copy asks for its target file first; cancelling it ends the copy there. The
    // web export finds no grid loaded (the pages' work is only recorded here) and says so.
    ScriptedDialogs dialogs;
    // An empty path answers the save file dialog, which ends the group copy. The web export's
    // error message is expected next.
    dialogs.answerSaveFile(QString());
    dialogs.expectError();
    QTimer::singleShot(0, tools, [&] {
        QTest::mouseClick(tools->btnExpDB, Qt::LeftButton);
        QTest::mouseClick(tools->btn_expsql, Qt::LeftButton);
        tools->accept();
    });
    QTest::mouseClick(w.btnTools, Qt::LeftButton);
    // Both buttons emit their requests even though neither export gets further than its first
    // dialog.
    QCOMPARE(exports, QStringList({"ExportToNewDB", "ExportToMysql"}));
    QCOMPARE(dialogs.texts(), QStringList({"Válassza ki a mentendő file-t!", "Nincs betöltött aktuális határozó-táblázat!"}));
}

// Only the exit button reloads the chosen group; closing the window leaves the shell as it was.
void TestShellRules::groupDialogExit_data()
{
    QTest::addColumn<bool>("throughExitButton");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("exit button: the chosen group is reloaded") << true << true;
    QTest::newRow("window closed: nothing is reloaded") << false << false;
}

// The author stands on page 1 with an unsaved matrix, so a reload shows as page 0 with the flag
// cleared, and no reload leaves both as they were.
void TestShellRules::groupDialogExit()
{
    QFETCH(bool, throughExitButton);
    QFETCH(bool, reloads);
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    f.choose("Fák");
    f.ops.calls.clear();
    w.ShowPage(1);
    w.context().setMatrixModified(true);
    editor::TGroupForm *groups = w.GroupForm;
    // In the dialog: rename the chosen group, then move the list to another group.
    QTimer::singleShot(0, groups, [&] {
        // Row 1 of the dialog's grid is clicked as the chosen group and renamed through btnOk; row
        // 0 is then selected so that the grid no longer stands on the chosen group.
        const QModelIndex fak = groups->DBGrid1->model()->index(1, 0);
        QTest::mouseClick(groups->DBGrid1->viewport(), Qt::LeftButton, {}, groups->DBGrid1->visualRect(fak).center());
        groups->E_Grpname->setText("Fák és cserjék");
        QTest::mouseClick(groups->btnOk, Qt::LeftButton);
        const QModelIndex other = groups->DBGrid1->model()->index(0, 0);
        QTest::mouseClick(groups->DBGrid1->viewport(), Qt::LeftButton, {}, groups->DBGrid1->visualRect(other).center());
        if (throughExitButton)
            QTest::mouseClick(groups->btnexit, Qt::LeftButton);
        else
            groups->close();
    });
    // Opens the group dialog; the script queued above runs inside it.
    QTest::mouseClick(w.btn_Groups, Qt::LeftButton);
    QVERIFY(!groups->isVisible());
    // The selector shows the new name at once either way; the group stays chosen by its id.
    QCOMPARE(w.SelectedGroupName(), QString("Fák és cserjék"));
    QCOMPARE(w.SelectedGroupId(), f.idOf("Fák és cserjék"));
    // The exit button reloads by the chosen group's id: the question tree is loaded again, page 0
    // is shown, the flag is cleared, and the group table returns to that id.
    if (reloads) {
        QCOMPARE(f.ops.calls, QStringList({"LoadQuestionTree", "FullExpandQuestionTree"}));
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QVERIFY(!w.context().matrixModified());
        // The about box shows the chosen group, not the row the dialog's list stood on.
        QCOMPARE(w.AboutBox->e_name->text(), QString("Fák és cserjék"));
        QCOMPARE(w.dm().T_ro_group.fieldText("TAXGRP_ID"), w.SelectedGroupId());
    } else {
        QVERIFY(f.ops.calls.isEmpty());
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        QVERIFY(w.context().matrixModified());
        QCOMPARE(w.AboutBox->e_name->text(), QString("Fák"));
    }
}

// The chosen group is deleted with a Yes answer and the dialog is closed without the exit button.
// The shell must still drop the group: no id, pages disabled, no taxa and an empty about name.
void TestShellRules::deletingTheChosenGroupEmptiesTheShell()
{
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    f.choose("Cserjék");
    f.ops.calls.clear();
    editor::TGroupForm *groups = w.GroupForm;
    ScriptedDialogs dialogs;
    dialogs.answerYes();
    // Closed through the window frame: the shell still lets go of the deleted group.
    QTimer::singleShot(0, groups, [&] {
        QTest::mouseClick(groups->btnDelete, Qt::LeftButton);
        groups->close();
    });
    QTest::mouseClick(w.btn_Groups, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({editor::TGroupForm::deleteQuestion("Cserjék")}));
    // Two entries remain in the selector after the deletion.
    QCOMPARE(w.SelectedGroupCombo->count(), 2);
    QCOMPARE(w.SelectedGroupId(), QString());
    QVERIFY(!w.PageControl1->isEnabled());
    // The question tree is still loaded and expanded once, now for no group.
    QCOMPARE(f.ops.calls, QStringList({"LoadQuestionTree", "FullExpandQuestionTree"}));
    QCOMPARE(w.dm().t_ro_taxon.rowCount(), 0);
    QCOMPARE(w.AboutBox->e_name->text(), QString());
}

// The application object is created before the test object, since the widgets need it. argc and
// argv are passed to qExec so that test functions and options can be picked on the command line.
int main(int argc, char **argv)
{
    KeyApplication app(argc, argv);
    TestShellRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shellrules.moc"
