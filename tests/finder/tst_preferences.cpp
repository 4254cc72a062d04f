// The database chooser: which texts enable OK, which files join the list, the "..." file
// dialog and the "History" list it starts with.

#include "tests/finder/keyfiles.h"
#include "tests/support/scripted_dialogs.h"
#include "finder/ukereso_preferences.h"
#include "db/utree_dm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using finder::TPreferencesForm;

class Preferences : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Paths of the four fixture files set in initTestCase: a key file with one group that m_main
    // opens, a key file with no groups, a Firebird file without TAX_GROUP, and a plain text file.
    QString m_open, m_good, m_foreign, m_text;
    // It is opened on m_open in initTestCase and closed in cleanupTestCase, and every form in this
    // class is built on it, so m_open counts as the file already open.
    fb::Database m_main; // stands for the main window's connection

    // Every fixture name resolves below the temporary folder, which goes away with the test
    // object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // This runs first, before any file is made or any connection is opened.
        fb::usePrivateRootBesideProgram();
        m_open = path(QStringLiteral("open.fdb"));
        m_good = path(QStringLiteral("good.fdb"));
        m_foreign = path(QStringLiteral("foreign.fdb"));
        m_text = path(QStringLiteral("text.fdb"));
        keyfiles::makeGroupsFile(m_open, {QStringLiteral("Fák")});
        keyfiles::makeGroupsFile(m_good, {});
        keyfiles::makeForeignDatabase(m_foreign);
        keyfiles::writeText(m_text, "not a database at all");
        // A folder whose name ends in .fdb, so that the name alone cannot make the chooser accept
        // it.
        QDir().mkpath(path(QStringLiteral("folder.fdb")));
        m_main.params = connectionParams();
        m_main.databaseName = m_open;
        // Because the main connection holds open.fdb, the row that types it expects OK without a
        // test and no new list entry.
        m_main.open();
    }

    void cleanupTestCase() { m_main.close(); }

    // The user types a text: OK follows the test, a good file joins the list at the end.
    void typedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("joins");

        // text is a name below m_dir, "listed" is a marker, and an empty text means no text. ok is
        // OK's expected state, and joins says whether the typed path is appended to the history.
        QTest::newRow("the open file: no test, not added") << "open.fdb" << true << false;
        QTest::newRow("a good key database joins the list") << "good.fdb" << true << true;
        // For this row good.fdb is put in the list first and then typed, so the list must stay as
        // it was.
        QTest::newRow("already listed: not added twice") << "listed" << true << false;
        QTest::newRow("missing file") << "missing.fdb" << false << false;
        QTest::newRow("a folder") << "folder.fdb" << false << false;
        QTest::newRow("a Firebird file without TAX_GROUP") << "foreign.fdb" << false << false;
        QTest::newRow("a file that is no database") << "text.fdb" << false << false;
        QTest::newRow("empty text") << "" << false << false;
    }

    void typedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, joins);
        ScriptedDialogs dialogs; // no message for any of them
        TPreferencesForm form(m_main, m_dir.path() + u'/');
        // An unrelated entry, so that "joins at the end" is checked against a list that is not
        // empty.
        form.addToList(QStringLiteral("/keys/earlier.fdb"));
        if (text == u"listed") {
            form.addToList(m_good);
            text = QStringLiteral("good.fdb");
        }
        const QString typed = text.isEmpty() ? QString() : path(text);
        const QStringList before = form.history();
        form.show();
        // Start from the opposite state, so that the test has to set it.
        form.okbtn->setEnabled(!ok);
        form.dbcombo->lineEdit()->clear();
        // An empty text sends no keys, so an X is typed and erased to give the form an edit that
        // ends empty.
        if (typed.isEmpty()) {
            QTest::keyClick(form.dbcombo->lineEdit(), Qt::Key_X);
            QTest::keyClick(form.dbcombo->lineEdit(), Qt::Key_Backspace);
        } else {
            QTest::keyClicks(form.dbcombo->lineEdit(), typed);
        }
        QCOMPARE(form.dbcombo->currentText(), typed);
        QCOMPARE(form.okbtn->isEnabled(), ok);
        // The expected history is the earlier list, plus the typed path at its end only when joins
        // is set.
        QCOMPARE(form.history(), joins ? before + QStringList{typed} : before);
        // The test connection is closed again.
        QVERIFY(!form.IBDatabase1.isOpen());
    }

    void pickingFromTheListTests()
    {
        ScriptedDialogs dialogs;
        TPreferencesForm form(m_main, m_dir.path() + u'/');
        // The list order is foreign first and good second, as the final history check shows, so
        // index 0 is the foreign file.
        form.addToList(m_foreign);
        form.addToList(m_good);
        form.show();
        form.dbcombo->lineEdit()->clear();
        QTest::keyClicks(form.dbcombo->lineEdit(), m_good);
        QVERIFY(form.okbtn->isEnabled());
        // "activated" is the user's pick in the list.
        form.dbcombo->setCurrentIndex(0);
        emit form.dbcombo->activated(0);
        QCOMPARE(form.dbcombo->currentText(), m_foreign);
        QVERIFY(!form.okbtn->isEnabled());
        form.dbcombo->setCurrentIndex(1);
        emit form.dbcombo->activated(1);
        QVERIFY(form.okbtn->isEnabled());
        // Picking entries already in the list adds nothing and keeps their order.
        QCOMPARE(form.history(), (QStringList{m_foreign, m_good}));
    }

    void fileDialogPutsPathAndTests()
    {
        ScriptedDialogs dialogs;
        TPreferencesForm form(m_main, m_dir.path() + u'/');
        form.show();
        // OK starts disabled so that the good answer has to enable it.
        form.okbtn->setEnabled(false);
        // This is the scripted answer for the file dialog that the "..." button opens next.
        dialogs.answerFile(m_good);
        QTest::mouseClick(form.RxSpeedButton1, Qt::LeftButton);
        // The dialog's title is the only text recorded for this click.
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Határozó adatbázis megnyitása")});
        QCOMPARE(form.dbcombo->currentText(), m_good);
        QVERIFY(form.okbtn->isEnabled());
        QCOMPARE(form.history(), QStringList{m_good});

        // foreign.fdb is put in the combo but refused: OK turns off, and the final check shows the
        // history did not grow.
        dialogs.answerFile(m_foreign);
        QTest::mouseClick(form.RxSpeedButton1, Qt::LeftButton);
        QCOMPARE(form.dbcombo->currentText(), m_foreign);
        QVERIFY(!form.okbtn->isEnabled());

        // Cancelled: nothing changes.
        dialogs.answerFile(QString());
        QTest::mouseClick(form.RxSpeedButton1, Qt::LeftButton);
        QCOMPARE(form.dbcombo->currentText(), m_foreign);
        QVERIFY(!form.okbtn->isEnabled());
        // Neither the refused foreign path nor the cancelled dialog left an entry.
        QCOMPARE(form.history(), QStringList{m_good});
    }

    void historyRead_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("expected");
        // Keys are read as 1, 2, 3 in number order, not in file order, as the second row's
        // expected list shows.
        QTest::newRow("no section") << "[Main]\nR=1\n" << QStringList();
        QTest::newRow("in key order") << "[History]\n2=/b.fdb\n1=/a.fdb\n3=/c.fdb\n"
                                      << QStringList{"/a.fdb", "/b.fdb", "/c.fdb"};
        QTest::newRow("stops at the first gap") << "[History]\n1=/a.fdb\n2=/b.fdb\n4=/d.fdb\n"
                                                << QStringList{"/a.fdb", "/b.fdb"};
        QTest::newRow("stops at a \"-\" value") << "[History]\n1=/a.fdb\n2=-\n3=/c.fdb\n" << QStringList{"/a.fdb"};
        // Without key 1 nothing is read, even though key 2 exists.
        QTest::newRow("key 1 missing") << "[History]\n2=/b.fdb\n" << QStringList();
    }

    void historyRead()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("SK_keres.ini"));
        keyfiles::writeText(file, ini.toUtf8());
        TPreferencesForm form(m_main, dir.path() + u'/');
        // FormCreate gets the INI path directly, and the form is never shown.
        form.FormCreate(file);
        QCOMPARE(form.history(), expected);
    }

    void layoutAndTexts()
    {
        TPreferencesForm form(m_main, m_dir.path() + u'/');
        QCOMPARE(form.windowTitle(), QStringLiteral("Beállítások"));
        QCOMPARE(form.okbtn->text(), QStringLiteral("OK"));
        QCOMPARE(form.cancelbtn->text(), QStringLiteral("Mégsem"));
        QCOMPARE(form.RxSpeedButton1->text(), QStringLiteral("..."));
        QVERIFY(form.dbcombo->isEditable());
        form.show();
        // Cancel leaves result() Rejected. After OK is enabled by hand, OK leaves it Accepted, so
        // result() reflects the last button pressed.
        QTest::mouseClick(form.cancelbtn, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        form.show();
        form.okbtn->setEnabled(true);
        QTest::mouseClick(form.okbtn, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(Preferences)
#include "tst_preferences.moc"
