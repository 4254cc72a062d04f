// Start-up of the editor and the main window's own behaviour: the database named by the
// configuration files, the windows it owns, the pages, sizes, keys, the nudge, placement.
#include "common/gui/application.h"
#include "db/config.h"
#include "db/schema.h"
#include "tests/editor/editorfixture.h"
#include "identify/screen/graphichintwindow.h"
#include "editor/shell/groupcombo.h"
#include "tests/support/scripted_dialogs.h"
#include "editor/shell/utree_about.h"
#include "editor/shell/utree_groups.h"
#include "editor/shell/utree_progressbar.h"
#include "editor/shell/utree_splash.h"
#include "editor/shell/utree_tools.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using editor::TMainForm;

// Qt Test runs each private slot as one test; a slot ending in _data fills a table, and its
// namesake runs once for each row, reading that row's columns with QFETCH.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void opensTheDatabaseNamedBesideTheProgram();
    void unopenableDatabaseLeavesAnEmptySelector();
    void specialDatabasePaths_data();
    void specialDatabasePaths();
    void ownsItsWindowsInStartupOrder();
    void pages_data();
    void pages();
    void minimumSize_data();
    void minimumSize();
    void topPanelFollowsTheWidth_data();
    void topPanelFollowsTheWidth();
    void statusBarPanels();
    void shiftPressed_data();
    void shiftPressed();
    void nudgeMovesThePointerAndShowsTheHint();
    void nudgeStoppedBy_data();
    void nudgeStoppedBy();
    void placementIsKeptAcrossRuns();
    void splashWindow();
    void splashKeepsTheEventLoopRunning();
    void progressWindow();
    void aboutBoxShowsTheChosenGroup();
};

void TestMainWindow::opensTheDatabaseNamedBesideTheProgram()
{
    // The default fixture supplies a key database (f.db). open() builds and starts the main window
    // and returns it, while f.w keeps it alive until the fixture goes.
    EditorFixture f;
    TMainForm &w = f.open();
    QCOMPARE(w.windowTitle(), QString("ZEPRA Sokszempontú határozó szerkesztő"));
    QVERIFY(w.dm().DB_Zuderirav.isOpen());
    // Start-up must leave only the read-only transaction running; the read-write one stays idle.
    QVERIFY(w.dm().Trans_readonly.isActive());
    QVERIFY(!w.dm().trans_readwrite.isActive());
    // The selector lists the groups by name; none is chosen, so the pages are closed.
    QStringList names;
    for (int i = 0; i < w.SelectedGroupCombo->count(); ++i)
        names << w.SelectedGroupCombo->itemText(i);
    QCOMPARE(names, QStringList({"Cserjék", "Fák", "Üres"}));
    // An index of -1 means no group is chosen. The group id is then an empty string, and the page
    // control is disabled while it still rests on its first page.
    QCOMPARE(w.SelectedGroupCombo->currentIndex(), -1);
    QCOMPARE(w.SelectedGroupId(), QString());
    QVERIFY(!w.PageControl1->isEnabled());
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QCOMPARE(w.SelectedGroupCombo->maxVisibleItems(), 8);
    QCOMPARE(w.SelectedGroupCombo->width(), 231);
    // The first start remembers the path in the per-user file.
    const QString userIni = f.userDir.path() + "/ZEPRA/SK_keret.ini";
    // configPath() points into the per-user folder below f.userDir, not into the program folder.
    QCOMPARE(w.configPath(), userIni);
    QSettings ini(userIni, QSettings::IniFormat);
    // After the first start the per-user file holds R=1 and, under DB, the same path the fixture's
    // database was opened from.
    QCOMPARE(ini.value("Main/R").toString(), QString("1"));
    QCOMPARE(ini.value("Main/DB").toString(), f.db.path());
    // A plain start-up records nothing in the fixture's list of calls.
    QVERIFY(f.ops.calls.isEmpty());
}

void TestMainWindow::unopenableDatabaseLeavesAnEmptySelector()
{
    EditorFixture f;
    // The program-folder file names a database file that does not exist, so opening it must fail.
    QSettings ini(f.programFolder() + "SK_keret.ini", QSettings::IniFormat);
    ini.setValue("Main/DB", f.programFolder() + "nincs.fdb");
    ini.sync();
    {
        // The scripted dialogs are kept in their own block, so the script expects one error during
        // start-up and covers nothing after it.
        ScriptedDialogs dialogs;
        dialogs.expectError();
        f.open();
        // The failed open is reported exactly once, and the message has text.
        QCOMPARE(dialogs.asked().size(), size_t(1));
        QVERIFY(!dialogs.lastText().isEmpty());
    }
    QVERIFY(!f.w->dm().DB_Zuderirav.isOpen());
    QCOMPARE(f.w->SelectedGroupCombo->count(), 0);
    QVERIFY(!f.w->PageControl1->isEnabled());
    // Nothing was learned, so nothing was remembered.
    QSettings user(f.w->configPath(), QSettings::IniFormat);
    // A failed open must not write a DB key into the per-user file.
    QVERIFY(!user.contains("Main/DB"));
}

void TestMainWindow::specialDatabasePaths_data()
{
    // Each name holds a character or leading blanks that ini syntax would treat specially. The
    // name is joined below a fresh temporary folder, and its parent folder is created before the
    // database is made.
    QTest::addColumn<QString>("name"); // below a temporary folder
    QTest::newRow("comma") << "kulcsok, 2024/fak.fdb";
    QTest::newRow("semicolon") << "kulcsok;régi/fak.fdb";
    QTest::newRow("equals sign") << "a=b/fak.fdb";
    QTest::newRow("names starting with blanks") << "  két szóköz/ fák.fdb";
    QTest::newRow("Hungarian letters") << "Árvíztűrő tükörfúrógép/őszi fák.fdb";
}

// A path that Qt's own ini syntax would split, cut or trim is one path: the first start
// opens it from the program-folder file and remembers it as it stands; the next start
// opens it from the per-user file.
void TestMainWindow::specialDatabasePaths()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        // Builds a key database at the odd path with a single group, commits, and closes the
        // connection so the editor opens the file on its own.
        fb::usePrivateRootBesideProgram();
        fb::Database db;
        db.params = standardConnectionParams();
        fb::Transaction ddl(db, readWriteTransactionParams());
        schema::createKeyDatabase(db, ddl, path);
        ddl.start();
        fb::Query q(db, ddl);
        q.setSql(QStringLiteral("insert into tax_group (taxgrp_name) values ('Fák')"));
        q.execute();
        ddl.commit();
        db.close();
    }
    EditorFixture f(false);
    QFile shipped(f.programFolder() + "SK_keret.ini");
    QVERIFY(shipped.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is written as raw bytes, not through QSettings, so the DB value reaches the file
    // exactly as typed, with no quoting or escaping.
    shipped.write(("[Main]\nDB=" + path + "\n").toUtf8());
    shipped.close();

    // First start: the path comes from the program-folder file. Second start: that file is gone,
    // so the path can only come from the per-user file the first start wrote.
    for (int start = 1; start <= 2; ++start) {
        ScriptedDialogs dialogs;
        TMainForm &w = f.open();
        QCOMPARE(w.dm().DB_Zuderirav.databaseName, path);
        QVERIFY(w.dm().DB_Zuderirav.isOpen());
        QCOMPARE(w.SelectedGroupCombo->count(), 1);
        QCOMPARE(w.SelectedGroupCombo->itemText(0), QString("Fák"));
        QFile user(w.configPath());
        QVERIFY(user.open(QIODevice::ReadOnly));
        // The per-user file is compared byte for byte. The DB line must hold the path unquoted and
        // unescaped, after R=1, or the next start would read a different path.
        QCOMPARE(user.readAll(), ("[Main]\nR=1\nDB=" + path + "\n").toUtf8());
        // Destroying the window ends this start, so the next open() builds a fresh window.
        f.w.reset();
        // The next start goes without the program-folder file.
        if (start == 1)
            QVERIFY(QFile::remove(f.programFolder() + "SK_keret.ini"));
    }
}

void TestMainWindow::ownsItsWindowsInStartupOrder()
{
    EditorFixture f(false);
    // The window is built directly, without open(), so it is constructed but not started.
    TMainForm w(f.programFolder(), f.userDir.path());
    // Main window, group dialog, data module, ..., progress window, tools dialog, about box.
    const QObjectList children = w.children();
    const auto position = [&](QObject *o) { return children.indexOf(o); };
    TDM *dm = &w.dm();
    QVERIFY(position(w.GroupForm) >= 0);
    QVERIFY(position(w.GroupForm) < position(dm));
    QVERIFY(position(dm) < position(w.ProgressForm));
    QVERIFY(position(w.ProgressForm) < position(w.PreferencesForm));
    QVERIFY(position(w.PreferencesForm) < position(w.AboutBox));
    // Every dialog has the main window as its parent, yet each is its own top-level window, and
    // none is shown yet.
    for (QWidget *dialog : std::initializer_list<QWidget *>{w.GroupForm, w.ProgressForm, w.PreferencesForm, w.AboutBox}) {
        QCOMPARE(dialog->parentWidget(), &w);
        QVERIFY(dialog->isWindow());
        QVERIFY(!dialog->isVisible());
    }
    QCOMPARE(w.GroupForm->windowTitle(), QString("Csoportok adatainak kezelése"));
    QCOMPARE(w.PreferencesForm->windowTitle(), QString("Eszközök és beállítások"));
    QCOMPARE(w.AboutBox->windowTitle(), QString("A határozóról"));
    // The help file is looked for in the program folder.
    QCOMPARE(w.helpFile(), f.programFolder() + "zuderirav_keret.qch");
    // Building the window opens nothing.
    QVERIFY(!w.dm().DB_Zuderirav.isOpen());
}

void TestMainWindow::pages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("helpContext");
    QTest::newRow("questions") << 0 << "TabSheet1" << "Kérdések szerkesztése" << 30;
    QTest::newRow("taxa") << 1 << "TabSheet4" << "Fajadatok kezelése" << 50;
    QTest::newRow("matrix") << 2 << "TabSheet2" << "Határozóadatok felvitele" << 60;
    QTest::newRow("key test") << 3 << "TabSheet3" << "Határozó ellenőrzése" << 70;
}

void TestMainWindow::pages()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, helpContext);
    EditorFixture f(false);
    TMainForm w(f.programFolder(), f.userDir.path());
    QCOMPARE(w.PageControl1->count(), 4);
    QWidget *page = w.PageControl1->widget(index);
    QCOMPARE(page->objectName(), name);
    // The page found by its object name must be the same widget the page control holds, so the
    // name is unique among the window's children.
    QCOMPARE(w.findChild<QWidget *>(name), page);
    QCOMPARE(w.PageControl1->tabText(index), caption);
    QCOMPARE(page->property("helpContext").toInt(), helpContext);
    // The window carries help context 20 of its own, apart from the context of each page.
    QCOMPARE(w.property("helpContext").toInt(), 20);
}

void TestMainWindow::minimumSize_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("got");
    QTest::addColumn<bool>("canResize");
    // Sizes below 600 wide or 400 high are raised to that minimum. For example, 599 x 500 becomes
    // 600 x 500, and FormCanResize refuses it.
    QTest::newRow("599 x 500") << QSize(599, 500) << QSize(600, 500) << false;
    QTest::newRow("700 x 399") << QSize(700, 399) << QSize(700, 400) << false;
    QTest::newRow("600 x 400") << QSize(600, 400) << QSize(600, 400) << true;
    QTest::newRow("1000 x 700") << QSize(1000, 700) << QSize(1000, 700) << true;
}

void TestMainWindow::minimumSize()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, got);
    QFETCH(bool, canResize);
    EditorFixture f(false);
    TMainForm w(f.programFolder(), f.userDir.path());
    w.show();
    w.resize(asked);
    // resize() is clamped by the window's minimum size, so the window ends up at got, not at
    // asked.
    QCOMPARE(w.size(), got);
    // FormCanResize answers for the asked size without resizing anything: false exactly when the
    // width is below 600 or the height below 400.
    QCOMPARE(TMainForm::FormCanResize(asked.width(), asked.height()), canResize);
}

void TestMainWindow::topPanelFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("design") << 838;
    QTest::newRow("narrowest") << 600;
    QTest::newRow("wide") << 1200;
}

void TestMainWindow::topPanelFollowsTheWidth()
{
    QFETCH(int, width);
    EditorFixture f(false);
    TMainForm w(f.programFolder(), f.userDir.path());
    w.show();
    w.resize(width, 500);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The top panel spans the whole width at a fixed height of 49. The exit button sits 50 pixels
    // from its right edge and help 80 pixels left of that: at width 838 they are at 788 and 708,
    // at 600 at 550 and 470.
    QCOMPARE(w.Panel1->width(), width);
    QCOMPARE(w.Panel1->height(), 49);
    QCOMPARE(w.Btn_exit->x(), w.Panel1->width() - 50);
    QCOMPARE(w.btn_help->x(), w.Btn_exit->x() - 80);
    // The left-hand controls keep their places and never meet the right-hand ones.
    QVERIFY(w.btnTools->geometry().right() < w.btn_help->x());
    QCOMPARE(w.btn_Groups->toolTip(), QString("Csoportok kezelése"));
    QCOMPARE(w.btnTools->toolTip(), QString("Beállítások, eszközök"));
    QCOMPARE(w.btn_help->toolTip(), QString("Súgó indítása"));
    QCOMPARE(w.Btn_exit->toolTip(), QString("Kilépés a programból"));
    QCOMPARE(w.SelectedGroupCombo->toolTip(), QString("Válasszon csoportot vagy hozzon létre egyet a kezdéshez!"));
}

void TestMainWindow::statusBarPanels()
{
    EditorFixture f(false);
    TMainForm w(f.programFolder(), f.userDir.path());
    // The window's status bar is StatusBar1, with the panels as its children.
    QCOMPARE(w.statusBar(), w.StatusBar1);
    QCOMPARE(w.StatusPanel0->width(), 250);
    QCOMPARE(w.StatusPanel1->width(), 50);
    QCOMPARE(w.StatusPanel0->frameShadow(), QFrame::Raised);
    QCOMPARE(w.StatusPanel0->parentWidget(), w.StatusBar1);
}

void TestMainWindow::shiftPressed_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("selector") << "SelectedGroupCombo";
    QTest::newRow("page control") << "PageControl1";
    QTest::newRow("groups button") << "btn_Groups";
}

void TestMainWindow::shiftPressed()
{
    QFETCH(QString, target);
    EditorFixture f(false);
    TMainForm w(f.programFolder(), f.userDir.path());
    w.show();
    QWidget *control = w.findChild<QWidget *>(target);
    QVERIFY(control);
    // A Shift key going down, as the keyboard reports it (the state before the press).
    QTest::keyPress(control, Qt::Key_Shift, Qt::NoModifier);
    QVERIFY(w.ShiftPressed);
    QTest::keyRelease(control, Qt::Key_Shift, Qt::ShiftModifier);
    QVERIFY(!w.ShiftPressed);
    QTest::keyPress(control, Qt::Key_A, Qt::ShiftModifier);
    QVERIFY(w.ShiftPressed);
    QTest::keyPress(control, Qt::Key_B, Qt::NoModifier);
    QVERIFY(!w.ShiftPressed);
    // Keys of another window are not the main window's.
    QTest::keyPress(w.GroupForm, Qt::Key_A, Qt::ShiftModifier);
    QVERIFY(!w.ShiftPressed);
}

void TestMainWindow::nudgeMovesThePointerAndShowsTheHint()
{
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The nudge timer waits 15 s. The test starts it and calls its handler directly, so it does
    // not wait.
    QCOMPARE(w.Timer1->interval(), 15000);
    w.Timer1->start();
    QCursor::setPos(w.mapToGlobal(QPoint(400, 300)));
    // The handler stops the timer and moves the pointer to point (5, 5) of the group selector. It
    // then shows a hint with the selector's tooltip text.
    w.Timer1Timer();
    QVERIFY(!w.Timer1->isActive());
    QCOMPARE(QCursor::pos(), w.SelectedGroupCombo->mapToGlobal(QPoint(5, 5)));
    identify::TGraphicHintWindow *hint = identify::graphicHintWindow();
    QVERIFY(hint);
    // The hint may appear only after events are processed, so QTRY_VERIFY waits for it.
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hint->caption(), QString("Válasszon csoportot vagy hozzon létre egyet a kezdéshez!"));
    // The hint is cancelled so that it does not stay on into later tests.
    identify::cancelGraphicHint();
}

void TestMainWindow::nudgeStoppedBy_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("drop-down") << "dropdown";
    QTest::newRow("groups button") << "groups";
    QTest::newRow("group switch") << "switch";
}

void TestMainWindow::nudgeStoppedBy()
{
    QFETCH(QString, action);
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The pointer is placed away from the selector. If any action below let the nudge run, the
    // final check on the pointer would fail.
    w.Timer1->start();
    const QPoint away = w.mapToGlobal(QPoint(400, 300));
    QCursor::setPos(away);
    if (action == "dropdown") {
        w.SelectedGroupCombo->showPopup();
        QVERIFY(!w.Timer1->isActive());
        w.SelectedGroupCombo->hidePopup();
    } else if (action == "groups") {
        // The zero-time call is queued before the click. If the click opens the group dialog with
        // its own event loop, the call runs inside that loop and rejects the dialog, so the click
        // returns.
        QTimer::singleShot(0, w.GroupForm, [&] { w.GroupForm->reject(); });
        QTest::mouseClick(w.btn_Groups, Qt::LeftButton);
    } else {
        // Choosing a group also counts as the user's start, and the timer must stop.
        f.choose("Fák");
    }
    QVERIFY(!w.Timer1->isActive());
    // Stopped without moving anything.
    QCOMPARE(QCursor::pos(), away);
}

void TestMainWindow::placementIsKeptAcrossRuns()
{
    EditorFixture f(false);
    {
        TMainForm w(f.programFolder(), f.userDir.path());
        w.show();
        w.setGeometry(QRect(40, 60, 700, 480));
        // Closing the window stores its geometry under TMainForm/Geometry in the per-user file.
        QVERIFY(w.close());
    }
    QSettings ini(f.userDir.path() + "/ZEPRA/SK_keret.ini", QSettings::IniFormat);
    QVERIFY(ini.contains("TMainForm/Geometry"));
    TMainForm again(f.programFolder(), f.userDir.path());
    // A second window, built but not shown, takes back the stored size of 700 x 480.
    QCOMPARE(again.geometry().size(), QSize(700, 480));
}

void TestMainWindow::splashWindow()
{
    editor::TSplashScreen splash;
    QCOMPARE(splash.size(), QSize(561, 227));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.Label1->text(), QString("Sokszempontú határozó keretrendszer"));
    QVERIFY(splash.Label1->font().bold());
    QVERIFY(splash.Label1->font().italic());
    QVERIFY(splash.lbl_version->text().startsWith("V  "));
    QVERIFY(splash.lbl_version->text().size() > 3);
    QVERIFY(!splash.Image1->pixmap().isNull());
    const QImage shot = splash.grab().toImage();
    // Pixels near two opposite corners of the grabbed image show the dark green background, so it
    // fills the whole 561 x 227 window.
    QCOMPARE(shot.pixelColor(3, 3), QColor(0, 0x55, 0));
    QCOMPARE(shot.pixelColor(555, 220), QColor(0, 0x55, 0));
    QCOMPARE(splash.Label1->palette().color(QPalette::WindowText), QColor(Qt::white));
    // kShowMs is the splash's display time in milliseconds: 3 s.
    QCOMPARE(editor::TSplashScreen::kShowMs, 3000);
}

void TestMainWindow::splashKeepsTheEventLoopRunning()
{
    editor::TSplashScreen splash;
    bool timerRan = false;
    QTimer::singleShot(20, [&] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    // ShowFor(300) returns only after about 300 ms but keeps serving events meanwhile: the 20 ms
    // timer must fire before it returns. The window is still visible afterwards.
    splash.ShowFor(300);
    // 290 instead of 300 leaves room for the coarse resolution of the timer.
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY(timerRan);
    QVERIFY(splash.isVisible());
}

void TestMainWindow::progressWindow()
{
    EditorFixture f(false);
    TMainForm w(f.programFolder(), f.userDir.path());
    editor::TProgressForm *p = w.ProgressForm;
    QCOMPARE(p->size(), QSize(516, 40));
    QVERIFY(p->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(p->ProgressBar->size(), QSize(481, 17));
    QCOMPARE(p->Panel1->frameShadow(), QFrame::Sunken);
    // A value of 3 out of 7 gives the bar something to draw. The check is that the shown window is
    // centred on the available area of its screen.
    p->ProgressBar->setMaximum(7);
    p->ProgressBar->setValue(3);
    p->show();
    const QRect screen = p->screen()->availableGeometry();
    QCOMPARE(p->geometry().center(), screen.center());
    p->hide();
}

void TestMainWindow::aboutBoxShowsTheChosenGroup()
{
    EditorFixture f;
    TMainForm &w = f.open();
    w.show();
    // Choosing the group fills the about box with that group's data.
    f.choose("Fák");
    editor::TAboutBox *about = w.AboutBox;
    QCOMPARE(about->e_name->text(), QString("Fák"));
    QCOMPARE(about->e_lat->text(), QString("Arbores"));
    QCOMPARE(about->e_creator->text(), QString("Kiss Anna"));
    QCOMPARE(about->e_verzio->text(), QString("1.2"));
    QCOMPARE(about->m_desc->toPlainText(), QString("Hazai fák levél alapján."));
    QVERIFY(about->e_name->isReadOnly() && about->m_desc->isReadOnly());
    QVERIFY(about->lbl_version->text().startsWith("Verzió: "));
    // The about button of the key test page shows it; "Bezár" closes it.
    auto *aboutButton = w.PageControl1->widget(3)->findChild<QAbstractButton *>("btnTestAbout");
    QVERIFY(aboutButton);
    bool shown = false;
    // Queued before the click, this call runs once the about box is open. It records whether the
    // box shows the chosen group and then clicks its close button, so the click on the about
    // button can return.
    QTimer::singleShot(0, about, [&] {
        shown = about->isVisible() && about->e_name->text() == "Fák";
        QTest::mouseClick(about->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(aboutButton, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(!about->isVisible());
    QCOMPARE(about->btn_close->text(), QString("Bezár"));
}

int main(int argc, char **argv)
{
    // KeyApplication must exist before any widget is made. qExec runs every test slot in turn and
    // returns the number of failures.
    KeyApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
