// The real main window, offscreen, on a small key: identification down to one taxon, the
// about box, help, the top panel's layout rules and the stored placement.

#include "common/gui/helpviewer.h"
#include "identify/screen/identifyscreen.h"
#include "tests/finder/keyfiles.h"
#include "common/paths.h"
#include "db/config.h"
#include "tests/support/scripted_dialogs.h"
#include "finder/ukereso_about.h"
#include "finder/ukereso_main.h"
#include "common/version.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using finder::TMainForm;

namespace {

// Returns the first item anywhere in the tree whose column-0 text matches exactly, or null.
// Callers give the result to setCurrentItem, visualItemRect or QVERIFY.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Reads the column-0 display text of each row in model order, so comparisons also check the list's
// sort order.
QStringList listed(QListView *list)
{
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        out << list->model()->index(row, 0).data().toString();
    return out;
}

} // namespace

// Each test builds its own folders with setup() and its own TMainForm, so state never carries from
// one test to the next.
class MainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Written once in initTestCase. setup() copies it for every test, so changes one test makes to
    // its key do not reach another.
    QString m_forest; // template: one group, three trees

    // A program folder holding a copy of the forest key, and a user folder.
    struct Setup {
        // Removing this directory removes both the program folder and the user folder.
        QTemporaryDir root;
        // Ends with a slash because callers append file names directly, as in prog() + "erdo.fdb".
        QString prog() const { return root.filePath(QStringLiteral("prog")) + u'/'; }
        QString user() const { return root.filePath(QStringLiteral("user")); }
        // placementIsKept reads the stored window placement from this file.
        QString ini() const { return user() + QStringLiteral("/ZEPRA/SK_keres.ini"); }
    };
    // With no key given, the forest template is copied as erdo.fdb; otherwise the given file is
    // copied under its own name. qFatal ends the whole run, because without the copies no window
    // test has a key to open.
    std::unique_ptr<Setup> setup(const QString &key = {})
    {
        auto s = std::make_unique<Setup>();
        QDir().mkpath(s->prog());
        QDir().mkpath(s->user());
        // Installed as the build installs the program: the key and the help file beside it.
        const QString source = key.isEmpty() ? m_forest : key;
        const QString name = key.isEmpty() ? QStringLiteral("erdo.fdb") : QFileInfo(key).fileName();
        if (!QFile::copy(source, s->prog() + name) ||
            !QFile::copy(paths::programFolder() + QStringLiteral("zepra_keres.qch"), s->prog() + QStringLiteral("zepra_keres.qch")))
            qFatal("cannot set up the program folder");
        return s;
    }

    // Finds a descendant by object name. It uses qFatal, not QVERIFY, because QVERIFY expands to a
    // plain return, which cannot be used in a function returning a pointer.
    template <typename T> static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

private slots:
    void initTestCase()
    {
        fb::usePrivateRootBesideProgram();
        // The forest key is built once here and only copied afterwards by setup().
        m_forest = m_dir.filePath(QStringLiteral("forest.fdb"));
        keyfiles::KeyFile f(m_forest);
        keyfiles::makeForestKey(f);
    }

    // Trace on the three-tree key: all three listed; broad leaves remove the pine, leaving 2;
    // acorns remove the beech, leaving 1. The total label stays 3 throughout, and the heading
    // switches from the full list to the narrowed list.
    void identifiesToASingleTaxon()
    {
        auto s = setup();
        ScriptedDialogs dialogs;
        TMainForm w(s->prog(), s->user());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        auto *all = child<QTreeWidget>(w, "AllQuestionsTree");
        auto *chosen = child<QTreeWidget>(w, "SelectedQuestions");
        auto *choose = child<QToolButton>(w, "SelectQuestionBtn");
        auto *list = child<QListView>(w, "SpeciesListBox");
        auto *count = child<QLabel>(w, "CountLabel");
        auto *total = child<QLabel>(w, "SpeciesCountLabel");
        auto *heading = child<QLabel>(w, "RxLabel4");

        // The single group was loaded at start.
        QCOMPARE(w.SelectedGroupCombo->currentText(), QStringLiteral("Erdei fák"));
        QCOMPARE(total->text(), QStringLiteral("3"));
        QCOMPARE(count->text(), QStringLiteral("3"));
        QCOMPARE(heading->text(), QStringLiteral("Teljes fajlista"));
        QCOMPARE(listed(list), (QStringList{"erdeifenyő", "kocsányos tölgy", "közönséges bükk"}));

        // Broad leaves: the pine goes.
        all->setCurrentItem(findItem(all, QStringLiteral("lomblevél")));
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(count->text(), QStringLiteral("2"));
        QCOMPARE(heading->text(), QStringLiteral("Szűkített fajlista"));
        QCOMPARE(listed(list), (QStringList{"kocsányos tölgy", "közönséges bükk"}));

        // Acorns: the oak alone is left.
        all->setCurrentItem(findItem(all, QStringLiteral("makk")));
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(count->text(), QStringLiteral("1"));
        QCOMPARE(listed(list), QStringList{QStringLiteral("kocsányos tölgy")});
        QCOMPARE(total->text(), QStringLiteral("3"));
        QVERIFY(findItem(chosen, QStringLiteral("Termés")));

        // Its details: names, photos, link.
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(child<QLabel>(w, "l_latnev")->text(), QStringLiteral("Quercus robur"));
        QCOMPARE(child<QLabel>(w, "l_hunnev")->text(), QStringLiteral("kocsányos tölgy"));
        QVERIFY(child<QWidget>(w, "Image2")->isVisible());
        QCOMPARE(w.Screen->shownPhotos().size(), size_t(2));
        QVERIFY(child<QToolButton>(w, "NextImageBtn")->isEnabled());
        QVERIFY(child<QPushButton>(w, "Button1")->isEnabled());
        QCOMPARE(child<QPushButton>(w, "Button1")->toolTip(), QStringLiteral("https://example.org/tolgy"));

        // "Not acorns" instead: the beech is the one.
        QTreeWidgetItem *makk = findItem(chosen, QStringLiteral("makk"));
        // The click point lies 8 pixels in from the item's left edge at half the row height,
        // inside the item's row.
        const QPoint at = chosen->visualItemRect(makk).topLeft() + QPoint(8, chosen->visualItemRect(makk).height() / 2);
        // A single click, then a double click on the chosen "makk" item, after which its state
        // index must be 2 and the list flips from the oak to the beech.
        QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(chosen->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(makk->data(0, identify::IdentifyScreen::StateIndexRole).toInt(), 2);
        QCOMPARE(listed(list), QStringList{QStringLiteral("közönséges bükk")});
        QCOMPARE(count->text(), QStringLiteral("1"));
    }

    // The demo key the build puts beside the program, as a new user meets it.
    void identifiesOnTheDemoKey()
    {
        // The demo key comes from the build. When it is absent the test is marked skipped rather
        // than failed.
        const QString demo = paths::programFolder() + QStringLiteral("hazai_fak.fdb");
        if (!QFile::exists(demo))
            QSKIP("the demo key database has not been built");
        auto s = setup(demo);
        ScriptedDialogs dialogs;
        TMainForm w(s->prog(), s->user());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window must open the copy in the program folder, not the built original.
        QCOMPARE(w.DB_Zuderirav.databaseName, s->prog() + QStringLiteral("hazai_fak.fdb"));
        QCOMPARE(w.SelectedGroupCombo->currentText(), QStringLiteral("Hazai fák"));
        const int taxa = w.Screen->key().taxonCount();
        QVERIFY(taxa > 10);
        QCOMPARE(child<QLabel>(w, "SpeciesCountLabel")->text(), QString::number(taxa));

        // Needles in whorls of three: the juniper.
        auto *all = child<QTreeWidget>(w, "AllQuestionsTree");
        auto *list = child<QListView>(w, "SpeciesListBox");
        // Unlike the choose button path above, each answer here is taken by clicking and
        // double-clicking it in the tree of all questions, which must set its state index to 1.
        for (const QString &answer : {QStringLiteral("tűlevél"), QStringLiteral("örvös (csomónként három levél)")}) {
            QTreeWidgetItem *item = findItem(all, answer);
            QVERIFY2(item, qPrintable(answer));
            // Scrolling first keeps the item inside the viewport, so visualItemRect gives a point
            // the click can actually hit.
            all->scrollToItem(item);
            QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, all->visualItemRect(item).topLeft() + QPoint(8, all->visualItemRect(item).height() / 2));
            QTest::mouseDClick(all->viewport(), Qt::LeftButton, {}, all->visualItemRect(item).topLeft() + QPoint(8, all->visualItemRect(item).height() / 2));
            QCOMPARE(item->data(0, identify::IdentifyScreen::StateIndexRole).toInt(), 1);
        }
        QCOMPARE(listed(list), QStringList{QStringLiteral("közönséges boróka")});
        QCOMPARE(child<QLabel>(w, "CountLabel")->text(), QStringLiteral("1"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(child<QLabel>(w, "l_latnev")->text(), QStringLiteral("Juniperus communis"));
        QVERIFY(child<QWidget>(w, "Image2")->isVisible());
    }

    // The zero-delay timer runs inside the about box's modal loop started by the click. It checks
    // that the box is visible and is the active modal, then closes it, so mouseClick returns.
    void aboutBoxShowsTheGroup()
    {
        auto s = setup();
        ScriptedDialogs dialogs;
        TMainForm w(s->prog(), s->user());
        w.show();
        bool shown = false;
        QTimer::singleShot(0, &w, [&] {
            shown = w.AboutBox->isVisible() && QApplication::activeModalWidget() == w.AboutBox;
            QTest::mouseClick(w.AboutBox->btnClose, Qt::LeftButton);
        });
        QTest::mouseClick(w.btnTestAbout, Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(!w.AboutBox->isVisible());
        QCOMPARE(w.AboutBox->windowTitle(), QStringLiteral("A határozóról"));
        QCOMPARE(w.AboutBox->e_name->text(), QStringLiteral("Erdei fák"));
        QCOMPARE(w.AboutBox->e_lat->text(), QStringLiteral("Arbores silvae"));
        QCOMPARE(w.AboutBox->e_creator->text(), QStringLiteral("Teszt Elek"));
        QCOMPARE(w.AboutBox->e_verzio->text(), QStringLiteral("1.2"));
        QCOMPARE(w.AboutBox->m_desc->toPlainText(), QStringLiteral("Három gyakori fa határozókulcsa."));
        QVERIFY(w.AboutBox->e_name->isReadOnly());
        QCOMPARE(w.AboutBox->l_version->text(), QStringLiteral("Verzió: ") + programVersion());
        QVERIFY(QRegularExpression(QStringLiteral("^Verzió: \\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(w.AboutBox->l_version->text())
                    .hasMatch());
        QVERIFY(!w.AboutBox->l_credit->text().isEmpty());
    }

    // After the button opens context 70, the browser is moved to talalatok.html and hidden. F1
    // must then bring back context 70, not the last page viewed.
    void helpButtonAndF1OpenContext70()
    {
        auto s = setup();
        ScriptedDialogs dialogs;
        TMainForm w(s->prog(), s->user());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!w.Help->isVisible());
        QTest::mouseClick(w.btn_help, Qt::LeftButton);
        QVERIFY(w.Help->isVisible());
        QCOMPARE(w.Help->browser()->source().fileName(), QStringLiteral("context-70.html"));
        w.Help->browser()->setSource(w.Help->pageUrl(70).resolved(QUrl(QStringLiteral("talalatok.html"))));
        w.Help->hide();

        auto *tree = child<QTreeWidget>(w, "AllQuestionsTree");
        // Hiding the help window can leave the main window inactive, and F1 reaches the focused
        // tree only in the active window.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F1);
        QVERIFY(w.Help->isVisible());
        QCOMPARE(w.Help->browser()->source().fileName(), QStringLiteral("context-70.html"));
    }

    void topPanelAndSizes()
    {
        auto s = setup();
        ScriptedDialogs dialogs;
        // Size and the help context property are checked before show(). Panel7's height is checked
        // only after the window is exposed.
        TMainForm w(s->prog(), s->user());
        QCOMPARE(w.windowTitle(), QStringLiteral("ZEPRA - Ravarorud határozó"));
        QCOMPARE(w.size(), QSize(800, 579));
        QCOMPARE(w.property(help::kContextProperty).toInt(), 70);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.Panel7->height(), 50);

        // Hints of the top panel's picture buttons, all 40 x 40 without captions.
        const QList<QPair<const char *, QString>> hints{
            {"btnTestAbout", QStringLiteral("Információ a határozóról")},
            {"SpeedButton2", QStringLiteral("Minden kérdéscsoport bezárása")},
            {"SpeedButton3", QStringLiteral("Minden kérdéscsoport kibontása")},
            {"btn_help", QStringLiteral("Súgó indítása")},
            {"btnTools", QStringLiteral("Beállítások, eszközök")},
            {"Btn_exit", QStringLiteral("Kilépés a programból")}};
        // Starting at -1 lets the first button pass at x = 0; each later button must lie further
        // right than the one before.
        int lastLeft = -1;
        for (const auto &[name, hint] : hints) {
            auto *b = child<QToolButton>(w, name);
            QCOMPARE(b->parentWidget(), static_cast<QWidget *>(w.Panel7));
            QCOMPARE(b->toolTip(), hint);
            QCOMPARE(b->size(), QSize(40, 40));
            // A button passes with either no caption or an icon-only style.
            QVERIFY(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
            QVERIFY(!b->icon().isNull());
            QVERIFY2(b->x() > lastLeft, name); // left to right in this order
            lastLeft = b->x();
        }
        QVERIFY(child<QLabel>(w, "CountLabel")->font().bold());
        // CountLabel sits one widget below Panel7, not directly on it.
        QCOMPARE(child<QLabel>(w, "CountLabel")->parentWidget()->parentWidget(), static_cast<QWidget *>(w.Panel7));

        // The exit button keeps 50 pixels from the right edge at every width.
        for (int width : {800, 1100, 640}) {
            w.resize(width, 600);
            QTRY_COMPARE(w.width(), width);
            QTRY_COMPARE(w.Btn_exit->x(), w.Panel7->width() - 50);
        }
        // No smaller than 600 x 400; exactly that is allowed.
        w.resize(300, 200);
        QTRY_COMPARE(w.size(), QSize(600, 400));
        w.resize(599, 401);
        QTRY_COMPARE(w.size(), QSize(600, 401));
    }

    // The first window lives in its own scope, so it has exited and been destroyed before the ini
    // file is read and a second window is built.
    void placementIsKept()
    {
        auto s = setup();
        int panel5 = 0, panel8 = 0;
        {
            ScriptedDialogs dialogs;
            TMainForm w(s->prog(), s->user());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.resize(950, 680);
            QTRY_COMPARE(w.size(), QSize(950, 680));
            auto *main = child<QSplitter>(w, "MainSplitter");
            auto *details = child<QSplitter>(w, "DetailsSplitter");
            // The splitter sizes are requests. The panel sizes actually reached are recorded and
            // become the expected stored values.
            main->setSizes({600, 345});
            details->setSizes({450, 180});
            panel5 = child<QWidget>(w, "Panel5")->width();
            panel8 = child<QWidget>(w, "Panel8")->height();
            QVERIFY(panel5 > 300);
            QVERIFY(panel8 > 150);
            QTest::mouseClick(w.Btn_exit, Qt::LeftButton);
            QVERIFY(!w.isVisible());
        }
        const config::IniFile ini(s->ini());
        QCOMPARE(ini.value(QStringLiteral("TMainForm"), QStringLiteral("Panel5.Width")).toInt(), panel5);
        QCOMPARE(ini.value(QStringLiteral("TMainForm"), QStringLiteral("Panel8.Height")).toInt(), panel8);
        // These keys must be present, though their values are not checked.
        for (const char *key : {"Panel5.Height", "Panel5.Left", "Panel5.Top", "Panel8.Left", "Panel8.Top", "Panel8.Width"})
            QVERIFY2(ini.contains(QStringLiteral("TMainForm"), QString::fromLatin1(key)), key);
        QVERIFY(ini.contains(QStringLiteral("TMainForm"), QStringLiteral("Geometry")));

        ScriptedDialogs dialogs;
        // The stored size applies already at construction. The panel sizes are polled after show,
        // once the splitters have been laid out.
        TMainForm again(s->prog(), s->user());
        QCOMPARE(again.size(), QSize(950, 680));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_COMPARE(child<QWidget>(again, "Panel5")->width(), panel5);
        QTRY_COMPARE(child<QWidget>(again, "Panel8")->height(), panel8);
    }

    void choosingAnotherGroupReplacesTheKey()
    {
        // The key's copy gets a second group holding one taxon. The inner scope ends the KeyFile's
        // life before the window reads the file.
        auto s = setup();
        {
            keyfiles::KeyFile f(s->prog() + QStringLiteral("erdo.fdb"), false);
            const int g = f.addGroup(QStringLiteral("Cserjék"), QStringLiteral("Frutices"));
            f.exec(QStringLiteral("insert into taxonnames (taxname_lat, taxname_hun, taxname_taxgrp) values ('Rosa canina', 'gyepűrózsa', %1)").arg(g));
        }
        ScriptedDialogs dialogs;
        TMainForm w(s->prog(), s->user());
        // With two groups none is chosen at start (index -1, no taxa), unlike the single-group
        // key, which is loaded at once.
        QCOMPARE(w.SelectedGroupCombo->count(), 2);
        QCOMPARE(w.SelectedGroupCombo->currentIndex(), -1);
        QCOMPARE(w.Screen->key().taxonCount(), 0);
        // Alphabetical: "Cserjék" before "Erdei fák".
        QCOMPARE(w.SelectedGroupCombo->itemText(0), QStringLiteral("Cserjék"));
        // Index 1 is the forest group because the groups are sorted. Its 3 taxa load, and choosing
        // needles narrows them to 1.
        w.SelectedGroupCombo->setCurrentIndex(1);
        QCOMPARE(w.Screen->key().taxonCount(), 3);
        auto *all = child<QTreeWidget>(w, "AllQuestionsTree");
        all->setCurrentItem(findItem(all, QStringLiteral("tűlevél")));
        QTest::mouseClick(child<QToolButton>(w, "SelectQuestionBtn"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(w, "CountLabel")->text(), QStringLiteral("1"));

        // Switching groups replaces the key: the chosen answers are cleared, the counts show the
        // shrub group's single taxon, and the about box follows the new group.
        w.SelectedGroupCombo->setCurrentIndex(0);
        QCOMPARE(w.Screen->key().taxonCount(), 1);
        QCOMPARE(child<QTreeWidget>(w, "SelectedQuestions")->topLevelItemCount(), 0);
        QCOMPARE(child<QLabel>(w, "SpeciesCountLabel")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(w, "CountLabel")->text(), QStringLiteral("1"));
        QCOMPARE(w.AboutBox->e_name->text(), QStringLiteral("Cserjék"));
        QCOMPARE(w.AboutBox->e_lat->text(), QStringLiteral("Frutices"));
    }

    // A hint picture that is no JPEG stops the load: the error box shows the decoder's
    // message, what was loaded stays, and the cursor is normal again.
    void loadErrorKeepsWhatWasLoaded()
    {
        // Question 104's hint picture is replaced with bytes that are not a JPEG.
        auto s = setup();
        {
            keyfiles::KeyFile f(s->prog() + QStringLiteral("erdo.fdb"), false);
            f.execBlob(QStringLiteral("update questions set q_hintpic=:p where q_id=104"), QStringLiteral("p"),
                       QByteArray("this is no picture"));
        }
        QString decoderMessage;
        // The same bytes are decoded here, so the expected error text comes from the decoder
        // itself and is not written into the test.
        try {
            pictures::decodeJpeg(QByteArray("this is no picture"));
        } catch (const std::exception &e) {
            decoderMessage = QString::fromUtf8(e.what());
        }
        QVERIFY(!decoderMessage.isEmpty());
        ScriptedDialogs dialogs;
        dialogs.expectError();
        TMainForm w(s->prog(), s->user());
        // The error is raised while the window is constructed, and exactly this one message must
        // be shown.
        QCOMPARE(dialogs.texts(), QStringList{decoderMessage});
        // A null override cursor means any wait cursor set during loading was restored despite the
        // error.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The question tree was read before the hints.
        QVERIFY(findItem(child<QTreeWidget>(w, "AllQuestionsTree"), QStringLiteral("makk")));
        QCOMPARE(w.AboutBox->e_name->text(), QStringLiteral("Erdei fák"));
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MainWindow)
#include "tst_mainwindow.moc"
