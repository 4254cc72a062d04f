// The question page driven as the author drives it, offscreen, on a real database file: the
// tree, its popup and keys, the question dialog with its picture, deleting with its
// questions, the export flags, drag and drop with its refusals, the tree files, and what
// happens when a store fails.
#include "common/gui/application.h"
#include "common/jpeg.h"
#include "db/utree_dm.h"
#include "editor/questions/kerdestree.h"
#include "editor/questions/questionpage.h"
#include "editor/questions/utree_kerdes.h"
#include "editor/shell/pagecontext.h"
#include "editor/shell/utree_progressbar.h"
#include "tests/editor/editorfixture.h"
#include "tests/editor/questionseed.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using editor::KerdesNode;
using editor::KerdesTreeView;
using editor::QuestionPage;
using editor::TEditKerdesForm;

namespace {

// The page context, with group, name and data module as public members so a test can switch the
// group (id 0, empty name) and reload. The members are mutable because the const overrides return
// non-const references.
class TestContext : public editor::PageContext {
public:
    qint64 id = 1;
    QString name = QStringLiteral("Fák");
    mutable TDM module;
    mutable editor::TProgressForm progressForm;

    qint64 groupId() const override { return id; }
    QString groupName() const override { return name; }
    TDM &dm() const override { return module; }
    editor::TProgressForm &progress() const override { return progressForm; }
};

// Builds the seeded database, creates the data module on its file, then creates, shows and fills
// the page. Each test makes its own fixture.
class PageFixture {
public:
    TestDb db;
    TestContext context;
    std::unique_ptr<QuestionPage> page;
    KerdesTreeView *tree = nullptr;
    TEditKerdesForm *form = nullptr;

    PageFixture()
    {
        seedQuestionTree(db);
        // Set before DataModuleCreate, so the module is created on the seeded file.
        context.module.DB_Zuderirav.databaseName = db.path();
        context.module.DataModuleCreate(QString(), QString());
        page = std::make_unique<QuestionPage>(context);
        page->resize(640, 480);
        // Shown at 640 x 480 before loading, because the checks below use visualRect, check box
        // points and scroll positions of an exposed view.
        page->show();
        tree = page->KerdesTree;
        form = page->EditKerdesForm;
        page->LoadQuestionTree();
        // Every node is expanded, so even the deepest answers have rows on screen.
        page->FullExpand();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Cleared after loading so that a test sees only what its own actions set.
        context.setReloadMatrixNeeded(false);
    }

    // Nodes are looked up by their shown text, so after an edit the new text, spaces included,
    // must be used.
    KerdesNode *node(const QString &text) const { return page->treeModel().findText(text); }
    QModelIndex index(const QString &text) const { return page->treeModel().indexOf(node(text)); }
    QModelIndex topIndex() const { return page->treeModel().index(0, 0); }
    // shape() writes the tree under the top node as name(children) with siblings split by commas,
    // in the same form as kSeedShape.
    QString shape() const { return shapeOf(page->treeModel()); }

    // An empty text selects the top node, the one named after the group.
    void select(const QString &text) { tree->selectNode(text.isEmpty() ? page->treeModel().top() : node(text)); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        // The tree takes focus first so that the key reaches its own key handling.
        tree->setFocus();
        QTest::keyClick(tree, k, mods);
    }

    // Answers the question dialog when it shows; records that it did.
    bool dialogShown = false;
    // The single-shot timer is queued before the action that opens the dialog and fires once the
    // dialog's event loop runs, so answer() acts on the open dialog. If the form is not visible by
    // then, no dialog came and dialogShown stays false. The form is the timer's context, so the
    // call is dropped if the form is destroyed.
    void whenDialog(std::function<void()> answer)
    {
        dialogShown = false;
        QTimer::singleShot(0, form, [this, answer] {
            if (!form->isVisible())
                return;
            dialogShown = true;
            answer();
        });
    }
    // Fills text and hint as given, spaces included, so the trimming on store can be checked, and
    // presses OK.
    void typeAndOk(const QString &text, const QString &hint = {})
    {
        whenDialog([this, text, hint] {
            form->E_kerdes->setText(text);
            form->M_hint->setPlainText(hint);
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
        });
    }
    void cancelDialog()
    {
        whenDialog([this] { QTest::mouseClick(form->btncancel, Qt::LeftButton); });
    }

    // Asks the tree's style where an item's check indicator sits, given the same features and text
    // the item carries, and returns its centre as the point to click.
    QPoint checkBoxOf(const QModelIndex &index) const
    {
        QStyleOptionViewItem opt;
        opt.initFrom(tree);
        opt.rect = tree->visualRect(index);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = index.data().toString();
        return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, tree).center();
    }

    // One column of one questions row, looked up by q_id. The result is empty when no such row
    // exists, as after a delete.
    QString stored(const QString &column, int id) { return db.scalar(QStringLiteral("select %1 from questions where q_id=%2").arg(column).arg(id)); }
};

// A colour ramp over the picture, encoded at quality 95.
QByteArray makeJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
    return pictures::encodeJpeg(image, 95);
}

// Stops the whole run with qFatal if the file cannot be written. Returns the full path for the
// scripted file dialogs.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(f.fileName()));
    f.write(bytes);
    return f.fileName();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestQuestionPage : public QObject {
    Q_OBJECT
private slots:
    void pageShowsTheGroupTreeWithItsControls();
    void noGroupShowsNoTree();
    void serverListBoxOnlyInServerListMode();
    void newQuestionUnderTheSelectedAnswer();
    void newQuestionWithNothingSelectedGoesLastUnderTheTop();
    void cancelledNewQuestionStoresNothing();
    void okIsRefusedOnAnEmptyTextAndUnstorableCharacters();
    void editingShowsAndStoresTextHintAndPicture();
    void editingIsOpenedByEnterAndShiftDoubleClickOnly();
    void editingOrDeletingTheTopNodeDoesNothing();
    void pictureFromACameraFileIsStoredReencoded();
    void unreadablePictureKeepsTheStoredOne();
    void removingThePictureAsksAndCancelStoresNothing();
    void deletingALeafAndASubtree();
    void deletingWithMatrixDataAsksAgain();
    void checkBoxWritesTheFlagOfOneNode();
    void typingJumpsToTheNextVisibleNode();
    void expandAndCollapseButtons();
    void dragRefusals();
    void dropMovesAndRenumbers_data();
    void dropMovesAndRenumbers();
    void failedStoreReloadsTheTree();
    void failedFlagStoreShowsTheStoredFlag();
    void exportWritesTheFileAndSaysReady();
    void exportReplacesAnExistingFileWhole();
    void exportToAFolderThatCannotTakeIt();
    void importMergesAndStoresTheNewNodes();
    void importRefusals_data();
    void importRefusals();
    void mainWindowGroupSwitchLoadsTheTree();
};

void TestQuestionPage::pageShowsTheGroupTreeWithItsControls()
{
    PageFixture f;
    QCOMPARE(f.page->objectName(), QStringLiteral("TabSheet1"));
    QCOMPARE(f.topIndex().data().toString(), QStringLiteral("Fák"));
    // One row at model level, the top node named after the group, with every question below it.
    QCOMPARE(f.page->treeModel().rowCount(), 1);
    QCOMPARE(f.shape(), kSeedShape);
    // Expanded: the deepest answer has a place on the screen.
    QVERIFY(f.tree->visualRect(f.index(QStringLiteral("repedezett"))).isValid());
    // Check boxes show each node's export flag: fűrészes is stored with "F" and ép with "T". The
    // top node has no box at all.
    QCOMPARE(f.index(QStringLiteral("fűrészes")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(f.index(QStringLiteral("ép")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!f.topIndex().data(Qt::CheckStateRole).isValid());

    // The popup holds three actions: new, edit and delete.
    QCOMPARE(f.page->pm_kerdestree->actions().size(), 3);
    QCOMPARE(f.page->jkrds1->text(), QStringLiteral("Új kérdés"));
    QCOMPARE(f.page->Krdsszerkesztse1->text(), QStringLiteral("Kérdés szerkesztése"));
    QCOMPARE(f.page->Krdstrlse1->text(), QStringLiteral("Kérdés törlése"));
    QCOMPARE(f.page->SpeedButton1->toolTip(), QStringLiteral("Minden kérdéscsoport kibontása"));
    QCOMPARE(f.page->SpeedButton4->toolTip(), QStringLiteral("Minden kérdéscsoport bezárása"));
    QCOMPARE(f.page->Button3->text(), QStringLiteral("Kérdésfa exportja"));
    QCOMPARE(f.page->Button4->text(), QStringLiteral("Kérdésfa importja"));
    QCOMPARE(f.page->Button4->toolTip(), QStringLiteral("Korábban rögzített kérdésfa beolvasása, jelenlegivel összefésülése"));
    QVERIFY(f.page->FajlistaMemo);
    QCOMPARE(f.form->windowTitle(), QStringLiteral("Kérdés szerkesztése"));
    QCOMPARE(f.form->M_hint->toolTip(),
             QStringLiteral("Ez a magyarázat jelenik meg, ha a felhasználó a határozóban a kérdés fölé húzza az egeret"));
    QCOMPARE(f.form->RxSpeedButton3->toolTip(), QStringLiteral("Kép betöltése"));
    QCOMPARE(f.form->RxSpeedButton4->toolTip(), QStringLiteral("Kép törlése"));
    QCOMPARE(f.form->jpg_hint->size(), QSize(193, 185));

    // The popup offers editing only for a question.
    f.select(QString());
    QVERIFY(f.page->jkrds1->isEnabled());
    QVERIFY(!f.page->Krdstrlse1->isEnabled());
    f.select(QStringLiteral("ép"));
    QVERIFY(f.page->Krdstrlse1->isEnabled());
    QVERIFY(f.page->Krdsszerkesztse1->isEnabled());
}

void TestQuestionPage::noGroupShowsNoTree()
{
    PageFixture f;
    // Group id 0 leaves the model empty: no top node, no rows, and the new-question action off.
    f.context.id = 0;
    f.context.name.clear();
    f.page->LoadQuestionTree();
    QCOMPARE(f.page->treeModel().rowCount(), 0);
    QVERIFY(f.page->rows().empty());
    QVERIFY(!f.page->jkrds1->isEnabled());
}

void TestQuestionPage::serverListBoxOnlyInServerListMode()
{
    PageFixture f;
    QVERIFY(!f.page->FajlistaMemo->isVisible());
    // The memo shows only after a reload with the module's PU flag set.
    f.context.module.PU = true;
    f.page->LoadQuestionTree();
    QVERIFY(f.page->FajlistaMemo->isVisible());
}

void TestQuestionPage::newQuestionUnderTheSelectedAnswer()
{
    PageFixture f;
    ScriptedDialogs dialogs;
    QSignalSpy changed(f.page.get(), &QuestionPage::treeChanged);
    // sima (row 9) is an answer. Adding a node under it makes it a question, hence q_leafnode "F"
    // on row 9 below.
    f.select(QStringLiteral("sima"));
    f.typeAndOk(QStringLiteral("  tüskés "), QStringLiteral(" apró tüskék a kérgen "));
    f.key(Qt::Key_Insert);
    QVERIFY(f.dialogShown);
    QCOMPARE(f.shape(), QStringLiteral("Levél(Levél alakja(tojásdad,szíves),Levélszél(ép,fűrészes)),"
                                       "Kéreg(sima(  tüskés ),repedezett)"));
    KerdesNode *added = f.node(QStringLiteral("  tüskés "));
    QCOMPARE(added->data.NodeId, 1001);
    QVERIFY(added->data.NodeExport);
    // The tree shows the text as typed with its spaces, while the database stores text and hint
    // trimmed.
    QCOMPARE(f.stored("q_question", 1001), QStringLiteral("tüskés"));
    QCOMPARE(f.stored("q_hint", 1001), QStringLiteral("apró tüskék a kérgen"));
    QCOMPARE(f.stored("q_parentid", 1001), QStringLiteral("9"));
    // The new row takes id 1001 and q_tmporder 10, right after its parent sima (9) in preorder.
    // repedezett (row 10) moves on from 10 to 11, and q_order 0 makes the new row the only, first
    // child.
    QCOMPARE(f.stored("q_tmporder", 1001), QStringLiteral("10"));
    QCOMPARE(f.stored("q_order", 1001), QStringLiteral("0"));
    QCOMPARE(f.stored("q_leafnode", 1001), QStringLiteral("T"));
    QCOMPARE(f.stored("export", 1001), QStringLiteral("T"));
    QCOMPARE(f.stored("q_leafnode", 9), QStringLiteral("F")); // the answer became a question
    QCOMPARE(f.stored("q_tmporder", 10), QStringLiteral("11"));
    // No row keeps q_tmporder -1 once the renumbering is done.
    QCOMPARE(f.db.scalar("select count(*) from questions where q_tmporder=-1"), QStringLiteral("0"));
    // A structural change marks the matrix for reloading and emits treeChanged.
    QVERIFY(f.context.reloadMatrixNeeded());
    QVERIFY(changed.count() >= 1);
    // The new node is on the screen, the selection stays on its parent.
    QVERIFY(f.tree->viewport()->rect().intersects(f.tree->visualRect(f.page->treeModel().indexOf(added))));
    QCOMPARE(f.tree->selectedNode(), f.node(QStringLiteral("sima")));
}

void TestQuestionPage::newQuestionWithNothingSelectedGoesLastUnderTheTop()
{
    PageFixture f;
    ScriptedDialogs dialogs;
    // With no selection the new node goes under the top: q_parentid 0, q_order 2 after Levél and
    // Kéreg, and q_tmporder 11 after the group's ten seeded rows.
    f.tree->selectionModel()->clearSelection();
    f.typeAndOk(QStringLiteral("Virág"));
    f.page->jkrds1->trigger();
    QVERIFY(f.dialogShown);
    QCOMPARE(f.shape(), kSeedShape + QStringLiteral(",Virág"));
    QCOMPARE(f.stored("q_parentid", 1001), QStringLiteral("0"));
    QCOMPARE(f.stored("q_tmporder", 1001), QStringLiteral("11"));
    QCOMPARE(f.stored("q_order", 1001), QStringLiteral("2"));
    // The top node's first child is numbered 1.
    QCOMPARE(f.stored("q_tmporder", 1), QStringLiteral("1"));
}

void TestQuestionPage::cancelledNewQuestionStoresNothing()
{
    PageFixture f;
    ScriptedDialogs dialogs;
    f.select(QStringLiteral("Kéreg"));
    f.whenDialog([&f] {
        f.form->E_kerdes->setText(QStringLiteral("elvetett"));
        QTest::mouseClick(f.form->btncancel, Qt::LeftButton);
    });
    f.key(Qt::Key_Insert);
    QVERIFY(f.dialogShown);
    // Cancelling stores nothing; the 11 rows of both seeded groups remain, yet the matrix is still
    // marked for reload.
    QCOMPARE(f.shape(), kSeedShape);
    QCOMPARE(f.db.scalar("select count(*) from questions"), QStringLiteral("11"));
    QVERIFY(f.context.reloadMatrixNeeded());
}

void TestQuestionPage::okIsRefusedOnAnEmptyTextAndUnstorableCharacters()
{
    PageFixture f;
    ScriptedDialogs dialogs;
    bool stayedOnBlank = false, stayedOnEuro = false;
    // The dialog stays open on a blank text and on text the ISO-8859-2 database cannot hold.
    // expectError must come before the second OK so the scripted dialogs accept the error box it
    // raises.
    f.whenDialog([&] {
        f.form->E_kerdes->setText(QStringLiteral("   "));
        QTest::mouseClick(f.form->btnOK, Qt::LeftButton);
        stayedOnBlank = f.form->isVisible();
        dialogs.expectError();
        f.form->E_kerdes->setText(QStringLiteral("ár €-ban"));
        QTest::mouseClick(f.form->btnOK, Qt::LeftButton);
        stayedOnEuro = f.form->isVisible();
        // The box takes no more than the column holds.
        f.form->E_kerdes->setText(QString(300, u'k'));
        QCOMPARE(f.form->E_kerdes->text().size(), 255);
        f.form->M_hint->setPlainText(QString(300, u'm'));
        QCOMPARE(f.form->M_hint->toPlainText().size(), 255);
        QTest::mouseClick(f.form->btncancel, Qt::LeftButton);
    });
    f.page->jkrds1Click();
    QVERIFY(f.dialogShown);
    QVERIFY(stayedOnBlank);
    QVERIFY(stayedOnEuro);
    // Only the euro text raised a message; the blank text is refused silently.
    QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("A(z) \u201e€\u201d karakter (U+20AC) nem tárolható az "
                                                          "adatbázisban (ISO-8859-2).")}));
    QCOMPARE(f.db.scalar("select count(*) from questions"), QStringLiteral("11"));
}

void TestQuestionPage::editingShowsAndStoresTextHintAndPicture()
{
    PageFixture f;
    ScriptedDialogs dialogs;
    const QByteArray jpeg = makeJpeg(60, 40);
    // Hint and picture are written straight into row 9 first, so the dialog must show what is
    // stored.
    f.db.exec(QStringLiteral("update questions set q_hint='sima felszín' where q_id=9"));
    {
        // The picture is a blob, so it goes in as a bound parameter of a query in the read-write
        // transaction.
        fb::Query q(f.db.db, f.db.rw);
        f.db.rw.start();
        q.setSql(QStringLiteral("update questions set q_hintpic=:p where q_id=9"));
        q.setBlob(QStringLiteral("p"), jpeg);
        q.execute();
        f.db.rw.commit();
    }
    f.select(QStringLiteral("sima"));
    QString shownText, shownHint;
    bool shownPicture = false;
    f.whenDialog([&] {
        shownText = f.form->E_kerdes->text();
        shownHint = f.form->M_hint->toPlainText();
        shownPicture = f.form->jpg_hint->hasPicture();
        f.form->E_kerdes->setText(QStringLiteral("egészen sima "));
        f.form->M_hint->setPlainText(QStringLiteral("nincs rajta repedés"));
        QTest::mouseClick(f.form->btnOK, Qt::LeftButton);
    });
    // Return on the selected answer opens the editor.
    f.key(Qt::Key_Return);
    QVERIFY(f.dialogShown);
    QCOMPARE(shownText, QStringLiteral("sima"));
    QCOMPARE(shownHint, QStringLiteral("sima felszín"));
    QVERIFY(shownPicture);
    // The node keeps id 9 and shows the text as typed with its trailing space. The database holds
    // it trimmed, with q_order unchanged.
    QCOMPARE(f.node(QStringLiteral("egészen sima "))->data.NodeId, 9);
    QCOMPARE(f.index(QStringLiteral("egészen sima ")).data().toString(), QStringLiteral("egészen sima "));
    QCOMPARE(f.stored("q_question", 9), QStringLiteral("egészen sima"));
    QCOMPARE(f.stored("q_hint", 9), QStringLiteral("nincs rajta repedés"));
    QCOMPARE(f.stored("q_order", 9), QStringLiteral("0"));
    // The picture was not touched: the stored bytes stay the stored bytes.
    QCOMPARE(f.db.scalar("select octet_length(q_hintpic) from questions where q_id=9"), QString::number(jpeg.size()));
    QVERIFY(f.context.reloadMatrixNeeded());

    // Cancelled editing stores nothing but still marks the grid out of date.
    f.context.setReloadMatrixNeeded(false);
    f.cancelDialog();
    // Key_Enter, the keypad key, opens the editor as Return does.
    f.key(Qt::Key_Enter);
    QVERIFY(f.dialogShown);
    QCOMPARE(f.stored("q_question", 9), QStringLiteral("egészen sima"));
    QVERIFY(f.context.reloadMatrixNeeded());
}

void TestQuestionPage::editingIsOpenedByEnterAndShiftDoubleClickOnly()
{
    PageFixture f;
    ScriptedDialogs dialogs;
    const QModelIndex question = f.index(QStringLiteral("Levélszél"));
    const QPoint at = f.tree->visualRect(question).center();
    f.select(QStringLiteral("Levélszél"));
    // A plain double-click opens or closes the node.
    QVERIFY(f.tree->isExpanded(question));
    // The first click of a double-click comes as a click of its own.
    QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f.tree->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!f.tree->isExpanded(question));
    // With Shift it edits.
    f.cancelDialog();
    QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    QTest::mouseDClick(f.tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    // Shift with a double-click opens the editor and leaves the node as it was, still closed.
    QVERIFY(!f.tree->isExpanded(question));
    QVERIFY(f.dialogShown);
    // The popup's item does the same.
    f.cancelDialog();
    f.page->Krdsszerkesztse1->trigger();
    QVERIFY(f.dialogShown);
}

void TestQuestionPage::editingOrDeletingTheTopNodeDoesNothing()
{
    PageFixture f;
    // On the top node Return, Delete and both popup actions must do nothing: no edit dialog and no
    // message box.
    ScriptedDialogs dialogs; // no question may come
    f.select(QString());
    f.cancelDialog();
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Delete);
    f.page->Krdsszerkesztse1Click();
    f.page->Krdstrlse1Click();
    // The wait lets the queued dialog timer run, and it finds the form hidden.
    QTest::qWait(20);
    QVERIFY(!f.dialogShown);
    QCOMPARE(f.shape(), kSeedShape);
    QVERIFY(!f.context.reloadMatrixNeeded());
    // With no selection at all, the delete and edit actions do nothing either.
    f.tree->selectionModel()->clearSelection();
    f.page->Krdstrlse1Click();
    f.page->Krdsszerkesztse1Click();
    QVERIFY(!f.context.reloadMatrixNeeded());
}

void TestQuestionPage::pictureFromACameraFileIsStoredReencoded()
{
    PageFixture f;
    QTemporaryDir dir;
    const QByteArray original = makeJpeg(120, 80);
    const QString path = writeFile(dir, QStringLiteral("IMG_0001.JPG"), original);
    ScriptedDialogs dialogs;
    // The file dialog is answered with the camera-named file, and its title is the only text
    // recorded.
    dialogs.answerFile(path);
    f.select(QStringLiteral("tojásdad"));
    f.whenDialog([&f] {
        QTest::mouseClick(f.form->RxSpeedButton3, Qt::LeftButton);
        QVERIFY(f.form->HintPicChanged);
        QTest::mouseClick(f.form->btnOK, Qt::LeftButton);
    });
    f.key(Qt::Key_Return);
    QVERIFY(f.dialogShown);
    QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("Kép betöltése")}));
    fb::Query q(f.db.db, f.db.ro);
    q.setSql(QStringLiteral("select q_hintpic from questions where q_id=3"));
    q.open();
    const QByteArray stored = q.field(0).asBytes();
    q.close();
    // The decoded 256-colour picture encoded afresh at quality 75, never the file's own bytes.
    QVERIFY(stored != original);
    // Decoding in 256 colours and encoding again at 75 must give exactly the stored bytes, with
    // the 120 x 80 size kept.
    QCOMPARE(stored, pictures::encodeJpeg(pictures::decodeJpeg(original, pictures::Colours::Palette256), 75));
    QCOMPARE(pictures::decodeJpeg(stored).size(), QSize(120, 80));
    // The filter lets a camera's upper-case name show.
    QVERIFY(TEditKerdesForm::pictureFileFilter().contains(QStringLiteral("*.JPG")));
    QVERIFY(TEditKerdesForm::pictureFileFilter().contains(QStringLiteral("*.jpeg")));
    QVERIFY(TEditKerdesForm::pictureFileFilter().startsWith(QStringLiteral("Jpg file-ok (")));
}

void TestQuestionPage::unreadablePictureKeepsTheStoredOne()
{
    PageFixture f;
    QTemporaryDir dir;
    // A text file named .jpg. Loading it fails with unreadablePictureMessage, and the picture
    // already stored for row 4 stays shown and unflagged, so OK writes no new picture.
    const QString notPicture = writeFile(dir, QStringLiteral("level.jpg"), QByteArray("nem kép, csak szöveg"));
    const QByteArray jpeg = makeJpeg(30, 30);
    {
        fb::Query q(f.db.db, f.db.rw);
        f.db.rw.start();
        q.setSql(QStringLiteral("update questions set q_hintpic=:p where q_id=4"));
        q.setBlob(QStringLiteral("p"), jpeg);
        q.execute();
        f.db.rw.commit();
    }
    ScriptedDialogs dialogs;
    dialogs.answerFile(notPicture);
    dialogs.expectError();
    f.select(QStringLiteral("szíves"));
    bool pictureKept = false, flagKept = false;
    f.whenDialog([&] {
        QTest::mouseClick(f.form->RxSpeedButton3, Qt::LeftButton);
        pictureKept = f.form->jpg_hint->hasPicture();
        flagKept = !f.form->HintPicChanged;
        QTest::mouseClick(f.form->btnOK, Qt::LeftButton);
    });
    f.key(Qt::Key_Return);
    QVERIFY(f.dialogShown);
    QCOMPARE(dialogs.texts().last(), TEditKerdesForm::unreadablePictureMessage());
    QVERIFY(pictureKept);
    QVERIFY(flagKept);
    QCOMPARE(f.db.scalar("select octet_length(q_hintpic) from questions where q_id=4"), QString::number(jpeg.size()));
}

void TestQuestionPage::removingThePictureAsksAndCancelStoresNothing()
{
    PageFixture f;
    const QByteArray jpeg = makeJpeg(30, 30);
    {
        fb::Query q(f.db.db, f.db.rw);
        f.db.rw.start();
        q.setSql(QStringLiteral("update questions set q_hintpic=:p where q_id=6"));
        q.setBlob(QStringLiteral("p"), jpeg);
        q.execute();
        f.db.rw.commit();
    }
    f.select(QStringLiteral("ép"));
    {
        // The first delete is answered No and the second Yes. Cancelling the dialog afterwards
        // leaves the 30 x 30 picture stored.
        ScriptedDialogs dialogs;
        dialogs.answerNo();
        dialogs.answerYes();
        f.whenDialog([&f] {
            QTest::mouseClick(f.form->RxSpeedButton4, Qt::LeftButton);
            QVERIFY(f.form->jpg_hint->hasPicture());
            QVERIFY(!f.form->HintPicChanged);
            QTest::mouseClick(f.form->RxSpeedButton4, Qt::LeftButton);
            QVERIFY(!f.form->jpg_hint->hasPicture());
            QVERIFY(f.form->HintPicChanged);
            QTest::mouseClick(f.form->btncancel, Qt::LeftButton);
        });
        f.key(Qt::Key_Return);
        QVERIFY(f.dialogShown);
        QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("Valóban törli a súgó-kép tartalmát?"),
                                               QStringLiteral("Valóban törli a súgó-kép tartalmát?")}));
        // HintPicChanged is off again after the dialog was closed with Cancel.
        QVERIFY(!f.form->HintPicChanged);
        QCOMPARE(f.db.scalar("select octet_length(q_hintpic) from questions where q_id=6"), QString::number(jpeg.size()));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        f.whenDialog([&f] {
            QTest::mouseClick(f.form->RxSpeedButton4, Qt::LeftButton);
            QTest::mouseClick(f.form->btnOK, Qt::LeftButton);
        });
        f.key(Qt::Key_Return);
        QVERIFY(f.dialogShown);
        // After Yes and OK, the picture column holds zero bytes.
        QCOMPARE(f.db.scalar("select octet_length(q_hintpic) from questions where q_id=6"), QStringLiteral("0"));
    }
}

void TestQuestionPage::deletingALeafAndASubtree()
{
    // storedRows lists each row as text, parent id, order number, leaf flag and export flag, in
    // tree order.
    PageFixture f;
    f.page->ReOrderNodes(); // every row with its stored leaf flag
    {
        ScriptedDialogs dialogs;
        dialogs.answerNo();
        f.select(QStringLiteral("ép"));
        f.key(Qt::Key_Delete);
        QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("Valóban törli a kijelölt kérdést? Ez a folyamat nem "
                                                              "visszafordítható!")}));
        QCOMPARE(f.shape(), kSeedShape);
        // The No answer keeps the tree whole, yet the matrix is already marked for reload.
        QVERIFY(f.context.reloadMatrixNeeded()); // set also when the author says no
    }
    f.context.setReloadMatrixNeeded(false);
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        f.select(QStringLiteral("ép"));
        // Yes through the popup removes the answer ép, row 6.
        f.page->Krdstrlse1->trigger();
        QCOMPARE(f.shape(), QStringLiteral("Levél(Levél alakja(tojásdad,szíves),Levélszél(fűrészes)),Kéreg(sima,repedezett)"));
        QVERIFY(f.stored("q_id", 6).isEmpty());
        QVERIFY(f.context.reloadMatrixNeeded());
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        // A question with children asks about the subtree and removes Levél alakja together with
        // tojásdad and szíves.
        f.select(QStringLiteral("Levél alakja"));
        f.key(Qt::Key_Delete);
        QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("Valóban törli a kijelölt kérdés-részfát? Ez a folyamat "
                                                              "nem visszafordítható!")}));
        QCOMPARE(f.shape(), QStringLiteral("Levél(Levélszél(fűrészes)),Kéreg(sima,repedezett)"));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        f.select(QStringLiteral("fűrészes"));
        f.key(Qt::Key_Delete);
    }
    // Nothing renumbered: the gaps stay, and the emptied question keeps its stored "F" while
    // the tree shows it as an answer.
    QCOMPARE(storedRows(f.db, 1), QStringList({"Levél 0 1 F T", "Levélszél 1 5 F T", "Kéreg 0 8 F T", "sima 8 9 T T",
                                               "repedezett 8 10 T T"}));
    // After the deletes Levél keeps 1, Levélszél 5, Kéreg 8, sima 9 and repedezett 10, with the
    // gaps left open.
    QCOMPARE(f.shape(), QStringLiteral("Levél(Levélszél),Kéreg(sima,repedezett)"));
    // The page's own row data marks the emptied Levélszél as a leaf, unlike its stored flag.
    QVERIFY(f.page->rows()[1].leaf);
}

void TestQuestionPage::deletingWithMatrixDataAsksAgain()
{
    PageFixture f;
    // A matrix value for szíves (row 4) under taxon 1, so deleting the Levél alakja subtree meets
    // filled data and asks a second time.
    f.db.exec(QStringLiteral("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (1,4,1,'+')"));
    f.select(QStringLiteral("Levél alakja"));
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        dialogs.answerNo();
        // Yes to the first question and No to the second deletes nothing, and unlike a plain No it
        // leaves the matrix unmarked.
        f.key(Qt::Key_Delete);
        QCOMPARE(dialogs.texts().last(),
                 QStringLiteral("A törlendő kérdés(ek)hez tartozik kitöltött határozóadat! Mégis törli?"));
        QCOMPARE(f.shape(), kSeedShape);
        QCOMPARE(f.db.scalar("select count(*) from questions"), QStringLiteral("11"));
        QVERIFY(!f.context.reloadMatrixNeeded());
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        dialogs.answerYes();
        // Two Yes answers remove rows 2, 3 and 4, while the attrs row stays, as its count of 1
        // shows.
        f.key(Qt::Key_Delete);
        QCOMPARE(f.shape(), QStringLiteral("Levél(Levélszél(ép,fűrészes)),Kéreg(sima,repedezett)"));
        QCOMPARE(f.db.scalar("select count(*) from questions where q_id in (2,3,4)"), QStringLiteral("0"));
        QCOMPARE(f.db.scalar("select count(*) from attrs"), QStringLiteral("1"));
        QVERIFY(f.context.reloadMatrixNeeded());
    }
}

void TestQuestionPage::checkBoxWritesTheFlagOfOneNode()
{
    PageFixture f;
    ScriptedDialogs dialogs;
    const QModelIndex edge = f.index(QStringLiteral("Levélszél"));
    // Unchecking Levélszél (row 5) stores "F" for it alone; ép (6) below it and Levél (1) above it
    // keep "T". Export flags do not mark the matrix for reload.
    QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, f.checkBoxOf(edge));
    QCOMPARE(edge.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(f.stored("export", 5), QStringLiteral("F"));
    QCOMPARE(f.stored("export", 6), QStringLiteral("T"));
    QCOMPARE(f.stored("export", 1), QStringLiteral("T"));
    QVERIFY(!f.context.reloadMatrixNeeded());
    // The space key switches the current node's box.
    f.select(QStringLiteral("fűrészes"));
    // Space on fűrészes switches its stored "F" to "T".
    f.key(Qt::Key_Space);
    QCOMPARE(f.stored("export", 7), QStringLiteral("T"));
    QVERIFY(f.node(QStringLiteral("fűrészes"))->data.NodeExport);
    QVERIFY(!f.context.reloadMatrixNeeded());
}

void TestQuestionPage::typingJumpsToTheNextVisibleNode()
{
    PageFixture f;
    f.select(QString());
    f.tree->setFocus();
    // From the top node, K jumps to the first visible node starting with it, Kéreg.
    QTest::keyClick(f.tree, Qt::Key_K);
    QCOMPARE(f.tree->currentIndex(), f.index(QStringLiteral("Kéreg")));
    // Waiting longer than the keyboard input interval makes the next key start a new search
    // instead of extending "k".
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // "szíves" is inside a closed node: the next visible node with an "s" is taken.
    f.tree->collapse(f.index(QStringLiteral("Levél alakja")));
    f.select(QStringLiteral("Levél"));
    QTest::keyClick(f.tree, Qt::Key_S);
    QCOMPARE(f.tree->currentIndex(), f.index(QStringLiteral("sima")));
}

void TestQuestionPage::expandAndCollapseButtons()
{
    PageFixture f;
    // The collapse button closes every node, top included. The expand button opens all four inner
    // nodes and the top.
    QTest::mouseClick(f.page->SpeedButton4, Qt::LeftButton);
    QVERIFY(!f.tree->isExpanded(f.topIndex()));
    QVERIFY(!f.tree->isExpanded(f.index(QStringLiteral("Levél"))));
    QTest::mouseClick(f.page->SpeedButton1, Qt::LeftButton);
    for (const QString &inner : {QString("Levél"), QString("Levél alakja"), QString("Levélszél"), QString("Kéreg")})
        QVERIFY2(f.tree->isExpanded(f.index(inner)), qPrintable(inner));
    QVERIFY(f.tree->isExpanded(f.topIndex()));
}

void TestQuestionPage::dragRefusals()
{
    PageFixture f;
    KerdesTreeView *t = f.tree;
    // rowHeight is one tree row. At scroll 0 the top node fills the band from y 0 to rowHeight -
    // 1.
    const int rowHeight = t->visualRect(f.topIndex()).height();
    auto middleOf = [&](const QString &text) { return t->visualRect(f.index(text)).center(); };

    f.select(QStringLiteral("ép"));
    // KerdesTreeDragOver(source, point) tells whether a drop there would be taken: ép over the
    // middle of sima is.
    QVERIFY(t->KerdesTreeDragOver(t, middleOf(QStringLiteral("sima"))));
    // Another kind of source, or none.
    QVERIFY(!t->KerdesTreeDragOver(nullptr, middleOf(QStringLiteral("sima"))));
    QVERIFY(!t->KerdesTreeDragOver(f.page->FajlistaMemo, middleOf(QStringLiteral("sima"))));
    // The top band, one node high.
    QVERIFY(!t->KerdesTreeDragOver(t, QPoint(20, rowHeight - 1)));
    QVERIFY(!t->KerdesTreeDragOver(t, QPoint(20, 0)));
    // Onto itself, into its own subtree.
    QVERIFY(!t->KerdesTreeDragOver(t, middleOf(QStringLiteral("ép"))));
    f.select(QStringLiteral("Levél"));
    QVERIFY(!t->KerdesTreeDragOver(t, middleOf(QStringLiteral("ép"))));
    // KerdesTreeDragDrop refuses the same move the drag-over refused, and the tree stays as
    // seeded.
    QVERIFY(!t->KerdesTreeDragDrop(t, middleOf(QStringLiteral("ép"))));
    // Empty space below the last node.
    QVERIFY(!t->KerdesTreeDragOver(t, QPoint(20, t->viewport()->height() - 2)));
    // The top node is never dragged.
    f.select(QString());
    QVERIFY(!t->KerdesTreeDragOver(t, middleOf(QStringLiteral("sima"))));
    QCOMPARE(f.shape(), kSeedShape);

    // A drag event of another program (no source in this one) is refused by the view.
    f.select(QStringLiteral("ép"));
    QMimeData mime;
    // The mime data names node 6 in the model's own type, yet the event comes with no source in
    // this program.
    mime.setData(QString::fromLatin1(editor::QuestionTreeModel::kMimeType), "6");
    QDragMoveEvent move(middleOf(QStringLiteral("sima")), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(t->viewport(), &move);
    QVERIFY(!move.isAccepted());

    // Scrolled so that the top node's row is out of sight: the band at the top still takes
    // no drop, the rows below it do, and none of them is the top node.
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    t->setFixedHeight(rowHeight * 5 + 2 * t->frameWidth());
    QApplication::processEvents();
    t->verticalScrollBar()->setValue(3);
    QApplication::processEvents();
    QVERIFY(!t->viewport()->rect().intersects(t->visualRect(f.topIndex())));
    QCOMPARE(t->indexAt(QPoint(20, 1)), f.index(QStringLiteral("tojásdad")));
    // The middle of tojásdad's row, which now lies in the top band, is refused.
    QVERIFY(!t->KerdesTreeDragOver(t, QPoint(20, rowHeight / 2)));
    // Just below the second row's top edge the target is szíves with the Before mode, and the drop
    // is taken.
    const QPoint secondRowTop(20, rowHeight + 1);
    const editor::KerdesTreeView::DropPlace place = t->dropPlaceAt(secondRowTop);
    QCOMPARE(place.target, f.node(QStringLiteral("szíves")));
    QCOMPARE(int(place.mode), int(editor::AttachMode::Before));
    QVERIFY(t->KerdesTreeDragOver(t, secondRowTop));
}

void TestQuestionPage::dropMovesAndRenumbers_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    // The band picks the point. One pixel inside the target's top edge attaches before it, the
    // middle makes the dragged node its child, and one pixel inside the bottom edge attaches after
    // it.
    QTest::addColumn<int>("band"); // -1 upper band, 0 middle, 1 lower band
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("rows");
    // repedezett onto tojásdad (row 3): it is stored with parent 3, tojásdad's leaf flag turns to
    // "F", and q_tmporder is renumbered 1..10 in the new preorder.
    QTest::newRow("on a leaf: its child")
        << "repedezett" << "tojásdad" << 0
        << "Levél(Levél alakja(tojásdad(repedezett),szíves),Levélszél(ép,fűrészes)),Kéreg(sima)"
        << QStringList({"Levél 0 1 F T", "Levél alakja 1 2 F T", "tojásdad 2 3 F T", "repedezett 3 4 T T",
                        "szíves 2 5 T T", "Levélszél 1 6 F T", "ép 5 7 T T", "fűrészes 5 8 T F", "Kéreg 0 9 F T",
                        "sima 8 10 T T"});
    // Kéreg before Levélszél: Kéreg gets parent 1 (Levél), while sima and repedezett keep parent
    // 8, Kéreg's own id.
    QTest::newRow("above a node: before it")
        << "Kéreg" << "Levélszél" << -1
        << "Levél(Levél alakja(tojásdad,szíves),Kéreg(sima,repedezett),Levélszél(ép,fűrészes))"
        << QStringList({"Levél 0 1 F T", "Levél alakja 1 2 F T", "tojásdad 2 3 T T", "szíves 2 4 T T",
                        "Kéreg 1 5 F T", "sima 8 6 T T", "repedezett 8 7 T T", "Levélszél 1 8 F T", "ép 5 9 T T",
                        "fűrészes 5 10 T F"});
    // tojásdad after sima takes parent 8. Levél alakja keeps "F" with only szíves left under it.
    QTest::newRow("below a node: after it")
        << "tojásdad" << "sima" << 1
        << "Levél(Levél alakja(szíves),Levélszél(ép,fűrészes)),Kéreg(sima,tojásdad,repedezett)"
        << QStringList({"Levél 0 1 F T", "Levél alakja 1 2 F T", "szíves 2 3 T T", "Levélszél 1 4 F T",
                        "ép 5 5 T T", "fűrészes 5 6 T F", "Kéreg 0 7 F T", "sima 8 8 T T", "tojásdad 8 9 T T",
                        "repedezett 8 10 T T"});
}

void TestQuestionPage::dropMovesAndRenumbers()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(int, band);
    QFETCH(QString, shape);
    QFETCH(QStringList, rows);
    PageFixture f;
    QSignalSpy changed(f.page.get(), &QuestionPage::treeChanged);
    f.select(dragged);
    const QRect r = f.tree->visualRect(f.index(target));
    const QPoint at(r.center().x(), band < 0 ? r.top() + 1 : band > 0 ? r.bottom() - 1 : r.center().y());
    // Both calls must take the point: the drag-over check first, then the drop itself.
    QVERIFY(f.tree->KerdesTreeDragOver(f.tree, at));
    QVERIFY(f.tree->KerdesTreeDragDrop(f.tree, at));
    QCOMPARE(f.shape(), shape);
    QCOMPARE(storedRows(f.db, 1), rows);
    QVERIFY(f.context.reloadMatrixNeeded());
    // Exactly one treeChanged per drop, and the selection follows the moved node.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.tree->selectedNode(), f.node(dragged));
    // Its ids moved with it, and so would its matrix values.
    f.page->LoadQuestionTree();
    QCOMPARE(f.shape(), shape);
}

void TestQuestionPage::failedStoreReloadsTheTree()
{
    PageFixture f;
    // Another editor holds a row: renumbering meets the lock at once ("nowait").
    f.db.rw.start();
    fb::Query lock(f.db.db, f.db.rw);
    lock.setSql(QStringLiteral("update questions set q_hint='más' where q_id=10"));
    // The update holds row 10 (repedezett) until the rollback below, so the renumbering after the
    // insert fails.
    lock.execute();

    ScriptedDialogs dialogs;
    dialogs.expectError();
    f.select(QStringLiteral("Kéreg"));
    f.typeAndOk(QStringLiteral("pikkelyes"));
    f.key(Qt::Key_Insert); // through the general error handler
    QVERIFY(f.dialogShown);
    QVERIFY(!dialogs.lastText().isEmpty());
    // The lock is released only after the page has handled the failed store.
    f.db.rw.rollback();
    // The tree holds what the database holds: the inserted row, never stored in its place,
    // shows where its stored parent puts it, with its id; no node is left with id 0 or -1.
    for (KerdesNode *n = f.page->treeModel().top()->nextPreorder(); n; n = n->nextPreorder())
        QVERIFY2(n->data.NodeId > 0, qPrintable(n->data.NodeText));
    // Row 1001 was stored but not its place under Kéreg, so it shows as the first node under the
    // top.
    QCOMPARE(f.shape(), QStringLiteral("pikkelyes,") + kSeedShape);
    QCOMPARE(f.node(QStringLiteral("pikkelyes"))->data.NodeId, 1001);
    QVERIFY(f.context.reloadMatrixNeeded());
    // The page's read-write transaction is not left open after the failure.
    QVERIFY(!f.context.dm().trans_readwrite.isActive());
    QCOMPARE(f.tree->selectedNode(), f.node(QStringLiteral("Kéreg")));

    // A later question under it goes under the stored row.
    f.select(QStringLiteral("pikkelyes"));
    f.typeAndOk(QStringLiteral("apró"));
    f.key(Qt::Key_Insert);
    // The new child of pikkelyes is row 1002, with parent 1001, the id the tree holds.
    QCOMPARE(f.stored("q_parentid", 1002), QStringLiteral("1001"));
}

void TestQuestionPage::failedFlagStoreShowsTheStoredFlag()
{
    PageFixture f;
    f.db.rw.start();
    fb::Query lock(f.db.db, f.db.rw);
    lock.setSql(QStringLiteral("update questions set q_hint='más' where q_id=6"));
    lock.execute();
    ScriptedDialogs dialogs;
    dialogs.expectError();
    // Row 6 (ép) is locked, so storing its export flag fails. The node, its box and the stored
    // value all stay "T", and the matrix is not marked.
    QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, f.checkBoxOf(f.index(QStringLiteral("ép"))));
    f.db.rw.rollback();
    QVERIFY(f.node(QStringLiteral("ép"))->data.NodeExport);
    QCOMPARE(f.index(QStringLiteral("ép")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(f.stored("export", 6), QStringLiteral("T"));
    QVERIFY(!f.context.reloadMatrixNeeded());
}

void TestQuestionPage::exportWritesTheFileAndSaysReady()
{
    PageFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fak.txt"));
    // Collapsed first, so the later check shows that the export leaves every node expanded.
    f.tree->collapseAll();
    ScriptedDialogs dialogs;
    dialogs.answerSaveFile(path);
    dialogs.expectInformation();
    QTest::mouseClick(f.page->Button3, Qt::LeftButton);
    // The save dialog's title and the closing "Kész!" are the two texts recorded.
    QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("Válassza ki a mentendő file-t!"), QStringLiteral("Kész!")}));
    const QByteArray bytes = readFile(path);
    // The file starts with the group name, then one line per node, indented by one tab per level
    // and ended with CR LF. That makes 11 lines: the top and its ten nodes.
    QVERIFY(bytes.startsWith("F\xc3\xa1k\r\n\tLev\xc3\xa9l\r\n\t\tLev\xc3\xa9l alakja\r\n"));
    QCOMPARE(bytes.count("\r\n"), 11);
    QVERIFY(f.tree->isExpanded(f.index(QStringLiteral("Levélszél"))));
    // Cancelled: nothing.
    dialogs.answerSaveFile(QString());
    QTest::mouseClick(f.page->Button3, Qt::LeftButton);
    QCOMPARE(dialogs.texts().size(), 3);
}

void TestQuestionPage::exportReplacesAnExistingFileWhole()
{
    PageFixture f;
    QTemporaryDir dir;
    // 5000 bytes of x, more than the export writes, so any x left behind would mean the old file
    // was only partly overwritten.
    const QString path = writeFile(dir, QStringLiteral("regi.txt"), QByteArray(5000, 'x'));
    ScriptedDialogs dialogs;
    dialogs.answerSaveFile(path);
    dialogs.expectInformation();
    f.page->ExportKerdestree();
    const QByteArray bytes = readFile(path);
    QVERIFY(!bytes.contains('x'));
    QCOMPARE(bytes.count("\r\n"), 11);
}

void TestQuestionPage::exportToAFolderThatCannotTakeIt()
{
    PageFixture f;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // A file in a folder that does not exist cannot be opened. The error is shown and the tree
    // stays collapsed.
    dialogs.answerSaveFile(dir.filePath(QStringLiteral("nincs ilyen mappa/fa.txt")));
    dialogs.expectError();
    f.tree->collapseAll();
    f.page->ExportKerdestree();
    QCOMPARE(dialogs.lastText(), QStringLiteral("Hiba a file megnyitása közben!"));
    QVERIFY(!f.tree->isExpanded(f.index(QStringLiteral("Levél"))));
}

void TestQuestionPage::importMergesAndStoresTheNewNodes()
{
    PageFixture f;
    QTemporaryDir dir;
    // Written on a Hungarian Windows system: Windows-1250, CR LF.
    const QByteArray file("F\xe1k\r\n"
                          "\tLev\xe9l\r\n"
                          "\t\tLev\xe9l alakja\r\n"
                          "\t\t\ttoj\xe1sdad\r\n"
                          "\t\t\tsz\xedves\r\n"
                          "\t\t\tkerek\r\n"
                          "\tVir\xe1g\r\n"
                          "\t\tsz\xedne\r\n"
                          "\t\t\tfeh\xe9r\r\n"
                          "\t\t\ts\xe1rga\r\n");
    const QString path = writeFile(dir, QStringLiteral("fak.txt"), file);
    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    QSignalSpy changed(f.page.get(), &QuestionPage::treeChanged);
    // Button4 asks for the file through a dialog titled like the button.
    QTest::mouseClick(f.page->Button4, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("Kérdésfa importja")}));
    // Nodes already in the tree are not added again. kerek is appended under Levél alakja, after
    // tojásdad and szíves, and the Virág subtree goes last under the top.
    QCOMPARE(f.shape(), QStringLiteral("Levél(Levél alakja(tojásdad,szíves,kerek),Levélszél(ép,fűrészes)),"
                                       "Kéreg(sima,repedezett),Virág(színe(fehér,sárga))"));
    // New rows take ids in file order: kerek 1001, Virág 1002, színe 1003, then fehér and sárga.
    // Hence színe's parent is 1002 and theirs 1003, and q_tmporder is renumbered 1..15.
    QCOMPARE(storedRows(f.db, 1),
             QStringList({"Levél 0 1 F T", "Levél alakja 1 2 F T", "tojásdad 2 3 T T", "szíves 2 4 T T",
                          "kerek 2 5 T T", "Levélszél 1 6 F T", "ép 5 7 T T", "fűrészes 5 8 T F", "Kéreg 0 9 F T",
                          "sima 8 10 T T", "repedezett 8 11 T T", "Virág 0 12 F T", "színe 1002 13 F T",
                          "fehér 1003 14 T T", "sárga 1003 15 T T"}));
    // Every node has a stored id. All are exported except fűrészes, which keeps its stored "F".
    for (KerdesNode *n = f.page->treeModel().top()->nextPreorder(); n; n = n->nextPreorder()) {
        QVERIFY(n->data.NodeId > 0);
        QCOMPARE(f.page->treeModel().indexOf(n).data(Qt::CheckStateRole).toInt(),
                 int(n->data.NodeText == QStringLiteral("fűrészes") ? Qt::Unchecked : Qt::Checked));
    }
    QVERIFY(f.context.reloadMatrixNeeded());
    QCOMPARE(changed.count(), 1);

    // The same file again adds nothing.
    dialogs.answerFile(path);
    f.page->ImportKerdestree();
    // Importing the same file again finds every node present, and the group still has 15 rows.
    QCOMPARE(f.db.scalar("select count(*) from questions where q_taxgrp_id=1"), QStringLiteral("15"));
}

void TestQuestionPage::importRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "-" : no file at all
    QTest::addColumn<QString>("message");
    // A "-" row writes no file, so the dialog answers with a path that does not exist.
    QTest::newRow("no such file") << QByteArray("-") << "Hiba a file megnyitása közben!";
    QTest::newRow("empty file") << QByteArray() << "A csoportnév nem egyezik!";
    QTest::newRow("other group") << QByteArray("Cserjék\r\n\tLevél\r\n") << "A csoportnév nem egyezik!";
    // The group name is compared with letter case: "fák" does not match "Fák".
    QTest::newRow("letter case") << QByteArray("f\xc3\xa1k\r\n\tLevél\r\n") << "A csoportnév nem egyezik!";
    // The euro sign on the third line is refused before anything is stored, and the message gives
    // the line and the code point.
    QTest::newRow("unstorable character")
        << QByteArray("F\xc3\xa1k\r\n\tVir\xc3\xa1g\r\n\t\t\xe2\x82\xac 5\r\n")
        << "A file 3. sorában olyan karakter áll (\u201e€\u201d, U+20AC), amely nem tárolható az adatbázisban "
           "(ISO-8859-2); a kérdésfa nem változott.";
}

void TestQuestionPage::importRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    PageFixture f;
    QTemporaryDir dir;
    const QString path = bytes == "-" ? dir.filePath(QStringLiteral("nincs.txt"))
                                      : writeFile(dir, QStringLiteral("fa.txt"), bytes);
    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    dialogs.expectError();
    f.page->ImportKerdestree();
    // Each refusal leaves the tree, the 11 stored rows and the reload flag as they were.
    QCOMPARE(dialogs.lastText(), message);
    QCOMPARE(f.shape(), kSeedShape);
    QCOMPARE(f.db.scalar("select count(*) from questions"), QStringLiteral("11"));
    QVERIFY(!f.context.reloadMatrixNeeded());
}

void TestQuestionPage::mainWindowGroupSwitchLoadsTheTree()
{
    TestDb db;
    seedQuestionTree(db);
    QTemporaryDir programDir, userDir;
    {
        // The ini file in the program folder names the seeded database for the main window, whose
        // folder path is passed with a trailing slash.
        QSettings ini(programDir.filePath(QStringLiteral("SK_keret.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Main/DB"), db.path());
    }
    editor::TMainForm w(programDir.path() + u'/', userDir.path());
    w.DataModuleCreate();
    w.show();
    // Choosing Fák in the group box loads and expands its tree on TabSheet1. Choosing Cserjék
    // replaces it with that group's single question, Termés.
    w.SelectedGroupCombo->setCurrentIndex(w.SelectedGroupCombo->findText(QStringLiteral("Fák")));
    QuestionPage *page = w.TabSheet1;
    QCOMPARE(shapeOf(page->treeModel()), kSeedShape);
    QCOMPARE(page->treeModel().top()->data.NodeText, QStringLiteral("Fák"));
    QVERIFY(page->KerdesTree->isExpanded(page->treeModel().indexOf(page->treeModel().findText(QStringLiteral("Levélszél")))));
    w.SelectedGroupCombo->setCurrentIndex(w.SelectedGroupCombo->findText(QStringLiteral("Cserjék")));
    QCOMPARE(shapeOf(page->treeModel()), QStringLiteral("Termés"));
    // The edit form is found as a child of the page.
    QVERIFY(page->findChild<TEditKerdesForm *>());
}

int main(int argc, char **argv)
{
    // The application object must exist before any widget, so it is built first. qExec then runs
    // the slots with the command-line arguments.
    KeyApplication app(argc, argv);
    TestQuestionPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_questionpage.moc"
