// The key test page in the main window: showing it builds the key from the question tree
// and the matrix grid as they are (unsaved cells included), runs the identification screen
// on it, names broken pictures in one message, and follows the group switch.
#include "common/gui/application.h"
#include "common/jpeg.h"
#include "editor/keytest/keytestpage.h"
#include "editor/matrix/matrixgridview.h"
#include "editor/matrix/matrixpage.h"
#include "identify/screen/identifyscreen.h"
#include "tests/editor/matrixkey.h"
#include "tests/support/scripted_dialogs.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using editor::KeyTestPage;
using editor::TMainForm;

namespace {

// A one-colour picture encoded at quality 90. groupSwitchGivesTheNewGroupsKey tells its decoded
// colour apart from the others.
QByteArray jpeg(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return pictures::encodeJpeg(img, 90);
}

// Grid of "Fák" (matrixkey.h): rows 1 Levél (inner), 2 tojásdad, 3 karéjos, 4 Termés (inner),
// 5 makk, 6 Kéreg; columns 1 Acer (4), 2 Fagus (2), 3 Quercus (1).
class Fixture {
public:
    EditorFixture f;

    // Stored values give Acer b for karéjos, b for makk and B for Kéreg, and Fagus + for makk.
    // Question 1 gets a hint text and picture, and taxon 1 of group 1 gets a photo.
    Fixture()
    {
        seedMatrixKey(f.db);
        putAttr(f.db, 3, 4, "b");
        putAttr(f.db, 5, 4, "b");
        putAttr(f.db, 6, 4, "B");
        putAttr(f.db, 5, 2, "+");
        blob("update questions set q_hintpic=:b where q_id=1", jpeg(60, 40, Qt::darkGreen));
        f.db.exec("update questions set q_hint='Nézd meg a levelet' where q_id=1");
        blob("insert into photos (photo_taxname_id, photo_taxgrp_id, photo_photo) values (1, 1, :b)", jpeg(64, 48, Qt::darkRed));
    }

    // Binds the bytes to :b and commits in its own start/commit pair, so the picture is stored
    // before the window reads it.
    void blob(const QString &sql, const QByteArray &bytes)
    {
        f.db.rw.start();
        fb::Query q(f.db.db, f.db.rw);
        q.setSql(sql);
        q.setBlob(QStringLiteral("b"), bytes);
        q.execute();
        f.db.rw.commit();
    }

    // The window must be exposed and active before grid key clicks reach it. It opens on the
    // matrix page, so showTestPage later switches tabs and the test page is shown anew.
    void open(const QString &group = QStringLiteral("Fák"))
    {
        f.w = std::make_unique<TMainForm>(f.programFolder(), f.userDir.path(), nullptr, nullptr);
        f.w->DataModuleCreate();
        f.w->resize(1000, 700);
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.choose(group);
        f.w->PageControl1->setCurrentIndex(TMainForm::MatrixPageIndex);
    }
    void showTestPage()
    {
        // Switching to the tab is what shows the page and builds the key; the comparison confirms
        // the switch happened.
        f.w->PageControl1->setCurrentIndex(TMainForm::KeyTestPageIndex);
        QCOMPARE(f.w->PageControl1->currentIndex(), int(TMainForm::KeyTestPageIndex));
    }

    editor::MatrixPage &matrix() { return *f.w->TabSheet2; }
    KeyTestPage &page() { return *f.w->TabSheet3; }
    const identify::Key &key() { return page().Screen->key(); }
    QString label(const char *name) { return page().findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    QTreeWidget *tree(const char *name) { return page().findChild<QTreeWidget *>(QString::fromLatin1(name)); }

    // Focuses the grid, moves to the cell (column first, then row) and sends the key to whatever
    // holds focus then. The characters used are ASCII, so toLatin1 keeps them.
    void type(int col, int row, QChar c)
    {
        editor::MatrixGridView &grid = *matrix().SuperGrid1;
        grid.setFocus();
        grid.setCurrentCell(col, row);
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    // Requires exactly one matching item anywhere in the tree, selects it and presses the select
    // button, as a user would.
    void choose(const QString &answer)
    {
        const QList<QTreeWidgetItem *> found = tree("AllQuestionsTree")->findItems(answer, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree("AllQuestionsTree")->setCurrentItem(found.first());
        page().findChild<QToolButton *>(QStringLiteral("SelectQuestionBtn"))->click();
    }
};

// AttrList holds std::string values; each becomes a QString read as Latin-1.
QStringList attrs(const identify::Key &k)
{
    QStringList out;
    for (const std::string &s : k.AttrList)
        out << QString::fromLatin1(s.c_str());
    return out;
}

} // namespace

class TestKeyTestPage : public QObject {
    Q_OBJECT
private slots:
    void showsTheKeyWithUnsavedCells();
    void brokenPicturesNamedInOneMessage();
    void groupSwitchGivesTheNewGroupsKey();
};

void TestKeyTestPage::showsTheKeyWithUnsavedCells()
{
    Fixture x;
    x.open();
    // Typed, not saved: Quercus "+" and Acer "-" for tojásdad.
    x.type(3, 2, u'+');
    x.type(1, 2, u'-');
    QVERIFY(x.f.w->context().matrixModified());
    x.showTestPage();

    const identify::Key &k = x.key();
    QCOMPARE(k.nodes[0].text, QStringLiteral("Fák"));
    QCOMPARE(k.topLevel(), std::vector<int>{0});
    QCOMPARE(x.tree("AllQuestionsTree")->topLevelItemCount(), 1);
    QCOMPARE(x.tree("AllQuestionsTree")->topLevelItem(0)->text(0), QStringLiteral("Fák"));
    QCOMPARE(k.SpeciesList, QStringList({"Acer campestre", "Fagus sylvatica", "Quercus robur"}));
    // Answers: tojásdad, karéjos, makk, Kéreg.
    QCOMPARE(attrs(k), QStringList({"-bbB", "??+?", "+???"}));
    QCOMPARE(k.QuestionHintList[1], QStringLiteral("<PIC>1</PIC>Nézd meg a levelet"));
    // Species index 2 is Quercus, taxon 1, which owns the only photo. Acer at index 0 has none.
    QVERIFY(!k.JPEGImageList1[2].isEmpty());
    QVERIFY(k.JPEGImageList1[0].isEmpty());
    QCOMPARE(x.label("SpeciesCountLabel"), QStringLiteral("3"));
    QCOMPARE(x.label("CountLabel"), QStringLiteral("3"));

    // The unsaved "-" of Acer drops it when tojásdad is chosen.
    x.choose(QStringLiteral("tojásdad"));
    // The typed '-' makes Acer fail tojásdad, so three candidates become two.
    QCOMPARE(x.label("CountLabel"), QStringLiteral("2"));
    QCOMPARE(x.tree("SelectedQuestions")->topLevelItemCount(), 1);
    // Setting the environment variable saves a picture of the window at this point.
    if (const QByteArray shot = qgetenv("KEYTEST_SCREENSHOT"); !shot.isEmpty())
        x.f.w->grab().save(QString::fromLocal8Bit(shot));

    // Shown again, the key is built again: the choices are gone, a new value counts.
    x.f.w->PageControl1->setCurrentIndex(TMainForm::MatrixPageIndex);
    x.type(2, 3, u'*');
    x.showTestPage();
    // The '*' typed for Fagus at karéjos shows up as its second character, and the earlier choice
    // no longer narrows the count.
    QCOMPARE(attrs(x.key()), QStringList({"-bbB", "?*+?", "+???"}));
    QCOMPARE(x.tree("SelectedQuestions")->topLevelItemCount(), 0);
    QCOMPARE(x.label("CountLabel"), QStringLiteral("3"));
}

// Both broken pictures are named in one error. The key is still built with all taxa and nodes.
// Only the broken entries are empty; question 1's picture stays intact.
void TestKeyTestPage::brokenPicturesNamedInOneMessage()
{
    Fixture x;
    x.blob("update questions set q_hintpic=:b where q_id=5", QByteArray("no picture"));
    x.blob("update photos set photo_photo=:b where photo_taxname_id=1", QByteArray("no photo either"));
    x.open();
    ScriptedDialogs dialogs;
    dialogs.expectError();
    x.showTestPage();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Az alábbi képek nem olvashatók, a tesztben üres kép áll a helyükön:\n"
                                                         "kérdés: makk\nfaj: Quercus robur")});
    // The key is whole; the broken entries are empty.
    QCOMPARE(x.key().taxonCount(), 3);
    QCOMPARE(x.key().nodes.size(), std::size_t(7));
    QVERIFY(x.key().HintPicList[5].isNull());
    QVERIFY(!x.key().HintPicList[1].isNull());
    QVERIFY(x.key().JPEGImageList1[2].isEmpty());
    QCOMPARE(x.label("SpeciesCountLabel"), QStringLiteral("3"));
}

void TestKeyTestPage::groupSwitchGivesTheNewGroupsKey()
{
    Fixture x;
    // "Cserjék" (group 3) has one question with a hint picture of its own.
    x.f.db.exec("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_hint,q_tmporder) values (50,0,3,'Tüske','hegyes',1)");
    x.blob("update questions set q_hintpic=:b where q_id=50", jpeg(30, 30, Qt::blue));
    x.open();
    x.showTestPage();
    QCOMPARE(x.key().QuestionHintList[1], QStringLiteral("<PIC>1</PIC>Nézd meg a levelet"));

    // Choosing the group while the test page is shown does not rebuild it. Leaving the page and
    // coming back shows it again, and that builds the new group's key.
    x.f.choose(QStringLiteral("Cserjék"));
    x.f.w->PageControl1->setCurrentIndex(TMainForm::MatrixPageIndex);
    x.showTestPage();
    const identify::Key &k = x.key();
    QCOMPARE(k.nodes.size(), std::size_t(2));
    QCOMPARE(k.nodes[0].text, QStringLiteral("Cserjék"));
    QCOMPARE(k.QuestionHintList, QStringList({QString(), QStringLiteral("<PIC>1</PIC>hegyes")}));
    const QColor hintColour = k.HintPicList[1].pixelColor(5, 5);
    // JPEG is lossy, so the colour is checked with margins instead of for exact blue.
    QVERIFY(hintColour.blue() > 200 && hintColour.red() < 60 && hintColour.green() < 60);
    QCOMPARE(k.SpeciesList, QStringList{QStringLiteral("Corylus avellana")});
    // One species and one answer with no value give a single '?'.
    QCOMPARE(attrs(k), QStringList{QStringLiteral("?")});
}

int main(int argc, char **argv)
{
    KeyApplication app(argc, argv);
    TestKeyTestPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keytestpage.moc"
