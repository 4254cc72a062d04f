// The question tree as plain data and its store: the model (checked by Qt's model tester),
// moves and their refusals, the rows other pages read, and every read and write of the tree
// on a real database file.
#include "common/jpeg.h"
#include "editor/questions/kerdestreemodel.h"
#include "editor/questions/questionstore.h"
#include "tests/editor/questionseed.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using editor::AttachMode;
using editor::KerdesNode;
using editor::QuestionStore;
using editor::QuestionTreeModel;
using editor::TKerdesNodeData;

namespace {

// Plain node data for the in-memory trees. The tests pass id 0 for a node without a stored row and
// -1 for nodes they expect storeNew to write, and leave export on unless told otherwise.
TKerdesNodeData node(const QString &text, qint32 id = 0, bool exported = true)
{
    TKerdesNodeData d;
    d.NodeId = id;
    d.NodeText = text;
    d.NodeExport = exported;
    return d;
}

// The seed tree built in memory, ids as in the database seed.
std::unique_ptr<KerdesNode> seedTree()
{
    // Ids follow preorder, so each node's id equals its absoluteIndex, as preorderHelpers checks.
    // fűrészes is the only node with export off, which rowsInPreorder reads back as F.
    auto top = QuestionTreeModel::makeTop(QStringLiteral("Fák"));
    KerdesNode &level = top->appendChild(node(QStringLiteral("Levél"), 1));
    KerdesNode &shape = level.appendChild(node(QStringLiteral("Levél alakja"), 2));
    shape.appendChild(node(QStringLiteral("tojásdad"), 3));
    shape.appendChild(node(QStringLiteral("szíves"), 4));
    KerdesNode &edge = level.appendChild(node(QStringLiteral("Levélszél"), 5));
    edge.appendChild(node(QStringLiteral("ép"), 6));
    edge.appendChild(node(QStringLiteral("fűrészes"), 7, false));
    KerdesNode &bark = top->appendChild(node(QStringLiteral("Kéreg"), 8));
    bark.appendChild(node(QStringLiteral("sima"), 9));
    bark.appendChild(node(QStringLiteral("repedezett"), 10));
    return top;
}

// A new store is built on every call from the same database members, so no state held by one store
// carries over to the next call; only matrixDataIsFoundAnywhereInTheSubtree keeps one in a local.
QuestionStore storeOf(TestDb &db)
{
    return QuestionStore(db.db, db.ro, db.rw);
}

} // namespace

// The first seven slots work on trees in memory; the rest each make and seed their own TestDb, so
// one slot's writes are not seen by another.
class TestQuestionTree : public QObject {
    Q_OBJECT
private slots:
    void modelPassesTheTesterThroughEveryChange();
    void topNodeHasNoCheckBoxAndOthersShowTheFlag();
    void checkBoxChangeIsAnnouncedButBuildingIsNot();
    void moves_data();
    void moves();
    void preorderHelpers();
    void rowsInPreorder();

    void loadBuildsTheStoredTree();
    void loadLeavesOutRowsWhoseParentIsNotMet();
    void loadReadsNullParentAsTopLevel();
    void reorderWritesParentPositionAndLeafFlag();
    void reorderOfANodeWithoutIdChangesNoRow();
    void insertReadsBackItsOwnId();
    void modifyStoresTrimmedTextHintOrderAndPicture();
    void modifyWithoutPictureChangeKeepsThePicture();
    void deleteRemovesTheSubtreeOnly();
    void matrixDataIsFoundAnywhereInTheSubtree();
    void exportFlagOfOneRow();
    void storeNewGivesEachNodeItsOwnId();
    void failedWriteLeavesNothingAndNoTransaction();
};

// The tester watches every signal from here on and fails the test on any inconsistent one. There
// is one root row because only the top node sits at the root; the 11 nodes are the top plus the
// ten questions.
void TestQuestionTree::modelPassesTheTesterThroughEveryChange()
{
    QuestionTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetTree(seedTree());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.nodeCount(), 11);

    KerdesNode *bark = findNode(model, QStringLiteral("Kéreg"));
    KerdesNode *added = model.appendChild(bark, node(QStringLiteral("pikkelyes")));
    // insertAfter puts hámló right after pikkelyes, giving Kéreg(sima,repedezett,pikkelyes,hámló).
    model.insertAfter(added, node(QStringLiteral("hámló")));
    QVERIFY(model.moveNode(findNode(model, QStringLiteral("ép")), findNode(model, QStringLiteral("szíves")),
                           AttachMode::After));
    QVERIFY(model.moveNode(findNode(model, QStringLiteral("Levélszél")), bark, AttachMode::Before));
    // Moving tojásdad after szíves gives Levél alakja(szíves,tojásdad,ép), ép having come there by
    // the first move.
    QVERIFY(model.moveNode(findNode(model, QStringLiteral("tojásdad")), findNode(model, QStringLiteral("szíves")),
                           AttachMode::After));
    QVERIFY(model.setData(model.indexOf(findNode(model, QStringLiteral("sima"))), Qt::Unchecked, Qt::CheckStateRole));
    // Removing Levél drops its whole subtree, ép included after its move. Levélszél remains only
    // because it was moved to the top level before Kéreg. The unchecked flag of sima does not show
    // in the shape text.
    model.removeNode(findNode(model, QStringLiteral("Levél")));
    QCOMPARE(shapeOf(model), QStringLiteral("Levélszél(fűrészes),Kéreg(sima,repedezett,pikkelyes,hámló)"));
    // A null tree leaves no rows at all, not even the top node.
    model.resetTree(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.nodeCount(), 0);
    // A rebuild empties the tree first; one that fails leaves it empty.
    model.rebuild([] { return seedTree(); });
    QCOMPARE(shapeOf(model), kSeedShape);
    // The builder's std::runtime_error passes out of rebuild, so a caller must catch it.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             model.rebuild([]() -> std::unique_ptr<KerdesNode> { throw std::runtime_error("nincs"); }));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.top());
}

// The top node shows the group name given to makeTop and carries no export flag: it has no check
// state, is neither checkable nor draggable, and setData on its check state is refused. Every
// other node shows its NodeExport as the check state.
void TestQuestionTree::topNodeHasNoCheckBoxAndOthersShowTheFlag()
{
    QuestionTreeModel model;
    model.resetTree(seedTree());
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(top.data().toString(), QStringLiteral("Fák"));
    QVERIFY(!top.data(Qt::CheckStateRole).isValid());
    QVERIFY(!(model.flags(top) & Qt::ItemIsUserCheckable));
    QVERIFY(!(model.flags(top) & Qt::ItemIsDragEnabled));
    QCOMPARE(model.indexOf(findNode(model, QStringLiteral("ép"))).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.indexOf(findNode(model, QStringLiteral("fűrészes"))).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    QVERIFY(model.flags(model.indexOf(findNode(model, QStringLiteral("ép")))) & Qt::ItemIsUserCheckable);
    QVERIFY(!model.setData(top, Qt::Checked, Qt::CheckStateRole));
}

// Only a check-state setData emits exportToggled; resetTree and appendChild, even of an exported
// node, emit nothing. The signal's first argument is the changed node itself.
void TestQuestionTree::checkBoxChangeIsAnnouncedButBuildingIsNot()
{
    QuestionTreeModel model;
    QSignalSpy toggled(&model, &QuestionTreeModel::exportToggled);
    model.resetTree(seedTree());
    model.appendChild(model.top(), node(QStringLiteral("Virág"), 0, true));
    QCOMPARE(toggled.count(), 0);

    KerdesNode *edge = findNode(model, QStringLiteral("Levélszél"));
    QVERIFY(model.setData(model.indexOf(edge), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).value<KerdesNode *>(), edge);
    QVERIFY(!edge->data.NodeExport);
    // Neither its children nor its parent follow.
    QVERIFY(edge->child(0)->data.NodeExport);
    QVERIFY(edge->parent()->data.NodeExport);
}

// Each row names the moved node and the target by text, and gives the expected tree as shapeOf
// prints it: the top node's children in order, each subtree in parentheses. Refused moves expect
// the seed shape unchanged.
void TestQuestionTree::moves_data()
{
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("target"); // "" is the top node
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("shape");

    // AttachMode travels through the data table as an int and is cast back in moves.
    const int before = int(AttachMode::Before), child = int(AttachMode::LastChild), after = int(AttachMode::After);
    QTest::newRow("before a node of another parent")
        << "ép" << "sima" << before << true
        << "Levél(Levél alakja(tojásdad,szíves),Levélszél(fűrészes)),Kéreg(ép,sima,repedezett)";
    // LastChild on a leaf makes the leaf an inner node: szíves gets repedezett as its only child.
    QTest::newRow("on a leaf: its child")
        << "repedezett" << "szíves" << child << true
        << "Levél(Levél alakja(tojásdad,szíves(repedezett)),Levélszél(ép,fűrészes)),Kéreg(sima)";
    QTest::newRow("after the next sibling")
        << "tojásdad" << "szíves" << after << true
        << "Levél(Levél alakja(szíves,tojásdad),Levélszél(ép,fűrészes)),Kéreg(sima,repedezett)";
    QTest::newRow("before the previous sibling")
        << "Kéreg" << "Levél" << before << true
        << "Kéreg(sima,repedezett),Levél(Levél alakja(tojásdad,szíves),Levélszél(ép,fűrészes))";
    // The whole subtree goes along: Levél alakja arrives after Kéreg with tojásdad and szíves
    // still under it.
    QTest::newRow("a subtree on the top node: its last child")
        << "Levél alakja" << "" << child << true
        << "Levél(Levélszél(ép,fűrészes)),Kéreg(sima,repedezett),Levél alakja(tojásdad,szíves)";
    QTest::newRow("beside the top node: refused") << "ép" << "" << before << false << kSeedShape;
    QTest::newRow("after the top node: refused") << "ép" << "" << after << false << kSeedShape;
    QTest::newRow("onto itself: refused") << "Levélszél" << "Levélszél" << child << false << kSeedShape;
    // ép lies under Levél, so placing Levél after ép would put Levél inside itself.
    QTest::newRow("into its own subtree: refused") << "Levél" << "ép" << after << false << kSeedShape;
    // tojásdad already stands just before szíves. moveNode reports false here, as it does for a
    // refusal, and the tree does not change.
    QTest::newRow("to where it is: nothing") << "tojásdad" << "szíves" << before << false << kSeedShape;
}

void TestQuestionTree::moves()
{
    QFETCH(QString, moved);
    QFETCH(QString, target);
    QFETCH(int, mode);
    QFETCH(bool, done);
    QFETCH(QString, shape);
    QuestionTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetTree(seedTree());
    KerdesNode *from = findNode(model, moved);
    // An empty target picks the top node, as the column's note says.
    KerdesNode *to = target.isEmpty() ? model.top() : findNode(model, target);
    const qint32 id = from->data.NodeId;
    // done is compared both ways, so a move the row expects to be refused must really return
    // false. The shape check then proves nothing changed.
    QCOMPARE(model.moveNode(from, to, AttachMode(mode)), done);
    QCOMPARE(shapeOf(model), shape);
    // A move keeps the node and its id.
    QCOMPARE(findNode(model, moved), from);
    QCOMPARE(from->data.NodeId, id);
    // The top node is never moved.
    QVERIFY(!model.moveNode(model.top(), findNode(model, QStringLiteral("ép")), AttachMode::LastChild));
}

// These helpers work on the bare node tree, without a model. Each walk step prints text,
// absoluteIndex and depth; both count the top node as 0, so absoluteIndex is the preorder
// position.
void TestQuestionTree::preorderHelpers()
{
    auto top = seedTree();
    QStringList walk;
    for (KerdesNode *n = top.get(); n; n = n->nextPreorder())
        walk << n->data.NodeText + u':' + QString::number(n->absoluteIndex()) + u':' + QString::number(n->depth());
    QCOMPARE(walk.join(u' '), QStringLiteral("Fák:0:0 Levél:1:1 Levél alakja:2:2 tojásdad:3:3 szíves:4:3 Levélszél:5:2 "
                                             "ép:6:3 fűrészes:7:3 Kéreg:8:1 sima:9:2 repedezett:10:2"));
    KerdesNode *leaf = top->child(0);
    // 7 counts Levél itself with its six descendants: Levél alakja, tojásdad, szíves, Levélszél,
    // ép and fűrészes.
    QCOMPARE(leaf->subtreeSize(), 7);
    QStringList sub;
    // The visit starts with the node itself, then goes through its subtree in preorder.
    leaf->child(1)->forEachInSubtree([&sub](const KerdesNode &n) { sub << n.data.NodeText; });
    QCOMPARE(sub, QStringList({"Levélszél", "ép", "fűrészes"}));
    QVERIFY(leaf->contains(leaf->child(1)->child(0)));
    QVERIFY(!leaf->child(1)->contains(leaf));
    // precedes follows preorder: szíves (4) comes before Levélszél (5) and Levél (1) before
    // fűrészes (7), but Kéreg (8) does not come before Levélszél (5).
    QVERIFY(leaf->child(0)->child(1)->precedes(leaf->child(1)));
    QVERIFY(leaf->precedes(leaf->child(1)->child(1)));
    QVERIFY(!top->child(1)->precedes(leaf->child(1)));
}

// rows() lists every question once in preorder with the top node left out, giving 10 rows for the
// 11 nodes. A model without a tree gives none.
void TestQuestionTree::rowsInPreorder()
{
    QuestionTreeModel model;
    QVERIFY(model.rows().empty());
    model.resetTree(seedTree());
    const editor::TreeRows rows = model.rows();
    QCOMPARE(rows.size(), size_t(10));
    QStringList got;
    for (const editor::TreeRow &r : rows)
        got << QStringLiteral("%1/%2/%3/%4/%5/%6")
                   .arg(r.id)
                   .arg(r.parentId)
                   .arg(r.text)
                   .arg(r.depth)
                   .arg(r.leaf ? "leaf" : "inner")
                   .arg(r.exported ? "T" : "F");
    // Levél and Kéreg have parentId 0 as top-level questions. A leaf is a node without children,
    // so Levél alakja is inner and sima is a leaf. The F is the export flag of fűrészes.
    QCOMPARE(got, QStringList({"1/0/Levél/1/inner/T", "2/1/Levél alakja/2/inner/T", "3/2/tojásdad/3/leaf/T",
                               "4/2/szíves/3/leaf/T", "5/1/Levélszél/2/inner/T", "6/5/ép/3/leaf/T",
                               "7/5/fűrészes/3/leaf/F", "8/0/Kéreg/1/inner/T", "9/8/sima/2/leaf/T",
                               "10/8/repedezett/2/leaf/T"}));
}

// loadTree gives a tree whose top node carries the group name and id 0, and whose rows come from
// the questions of that group alone.
void TestQuestionTree::loadBuildsTheStoredTree()
{
    TestDb db;
    seedQuestionTree(db);
    // The exact query text is compared, so any change to the load query needs a change here too.
    // Rows are ordered by q_tmporder first, then q_order, which
    // loadLeavesOutRowsWhoseParentIsNotMet relies on.
    QCOMPARE(QuestionStore::loadSql(1), QStringLiteral("select q_id,q_parentid,q_leafnode,q_question,q_order,q_tmporder, "
                                                       "export from questions where q_taxgrp_id=1\n"
                                                       "order by q_tmporder,q_order,q_parentid,q_id;"));
    QuestionTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    QCOMPARE(model.top()->data.NodeText, QStringLiteral("Fák"));
    QCOMPARE(model.top()->data.NodeId, 0);
    QCOMPARE(shapeOf(model), kSeedShape);
    QVERIFY(!findNode(model, QStringLiteral("fűrészes"))->data.NodeExport);
    QVERIFY(findNode(model, QStringLiteral("ép"))->data.NodeExport);
    QCOMPARE(findNode(model, QStringLiteral("Levélszél"))->data.NodeOrder, 1);
    QCOMPARE(findNode(model, QStringLiteral("Levélszél"))->data.NodeId, 5);
    // The other group's question is not there; a group without questions is its top node alone.
    QVERIFY(!findNode(model, QStringLiteral("Termés")));
    // Group 3 has no questions, so only the top node is built; its 300-character name is cut to
    // 255 characters.
    model.resetTree(storeOf(db).loadTree(3, QString(300, u'x')));
    QCOMPARE(model.nodeCount(), 1);
    QCOMPARE(model.top()->data.NodeText.size(), 255);
}

// Loading attaches a row only under a parent already met earlier in the query order. A row whose
// parent comes later, does not exist or belongs to another group is left out, and so are its own
// children.
void TestQuestionTree::loadLeavesOutRowsWhoseParentIsNotMet()
{
    TestDb db;
    seedQuestionTree(db);
    // A parent that comes later in the order, with a child of its own; a parent that does not
    // exist; a parent in another group.
    insertQuestion(db, 20, 21, 1, QStringLiteral("korai gyerek"), 11);
    // késői szülő is at tmporder 12, after its child korai gyerek at 11, so the child is left out;
    // unoka, under that child, is left out with it.
    insertQuestion(db, 21, 0, 1, QStringLiteral("késői szülő"), 12);
    insertQuestion(db, 22, 20, 1, QStringLiteral("unoka"), 13);
    insertQuestion(db, 23, 999, 1, QStringLiteral("árva"), 14);
    insertQuestion(db, 24, 11, 1, QStringLiteral("idegen szülő"), 15);
    // Equal Q_TMPORDER: Q_ORDER decides.
    insertQuestion(db, 25, 9, 1, QStringLiteral("második"), 16, QStringLiteral("T"), 1);
    insertQuestion(db, 26, 9, 1, QStringLiteral("első"), 16, QStringLiteral("t"), 0);
    // első and második share tmporder 16 under sima. Their q_order values put első first, though
    // it was inserted second.
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    QCOMPARE(shapeOf(model), QStringLiteral("Levél(Levél alakja(tojásdad,szíves),Levélszél(ép,fűrészes)),"
                                            "Kéreg(sima(első,második),repedezett),késői szülő"));
    // A lowercase t in the export column reads as exported.
    QVERIFY(findNode(model, QStringLiteral("első"))->data.NodeExport);
}

// A null q_parentid is read as a top-level question. Its tmporder of -1 sorts it before every seed
// row, so it comes first in the shape.
void TestQuestionTree::loadReadsNullParentAsTopLevel()
{
    TestDb db;
    seedQuestionTree(db);
    db.exec(QStringLiteral("insert into questions (q_id,q_taxgrp_id,q_question,q_tmporder,export) values (30,1,'új',-1,null)"));
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    QCOMPARE(shapeOf(model), QStringLiteral("új,") + kSeedShape);
    QVERIFY(!findNode(model, QStringLiteral("új"))->data.NodeExport); // NULL export reads false
}

// After the two moves the preorder is Levél, Levél alakja, szíves, tojásdad, Kéreg, sima,
// Levélszél, ép, fűrészes, repedezett. reorderNodes writes each row's parent, its position 1 to 10
// in that order as q_tmporder, and its leaf flag, and puts the position into NodeTmpOrder.
void TestQuestionTree::reorderWritesParentPositionAndLeafFlag()
{
    TestDb db;
    seedQuestionTree(db);
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    QVERIFY(model.moveNode(findNode(model, QStringLiteral("Levélszél")), findNode(model, QStringLiteral("sima")),
                           AttachMode::LastChild));
    QVERIFY(model.moveNode(findNode(model, QStringLiteral("tojásdad")), findNode(model, QStringLiteral("Kéreg")),
                           AttachMode::Before));
    QCOMPARE(QuestionStore::reorderSql(), QStringLiteral("update questions set q_parentid=:aparentid, "
                                                         "q_tmporder=:atmporder, q_leafnode=:aleaf where q_id=:aid;"));
    // storedRows gives text, parent, tmporder, leaf flag and export for each row. sima is F now
    // that Levélszél sits under it, and tojásdad, now at top level, has parent 0.
    storeOf(db).reorderNodes(*model.top());
    // The write transaction is closed again after the reorder.
    QVERIFY(!db.rw.isActive());
    QCOMPARE(storedRows(db, 1), QStringList({"Levél 0 1 F T", "Levél alakja 1 2 F T", "szíves 2 3 T T",
                                             "tojásdad 0 4 T T", "Kéreg 0 5 F T", "sima 8 6 F T",
                                             "Levélszél 9 7 F T", "ép 5 8 T T", "fűrészes 5 9 T F",
                                             "repedezett 8 10 T T"}));
    QCOMPARE(findNode(model, QStringLiteral("ép"))->data.NodeTmpOrder, 8);
    // The stored tree loads back as it is shown.
    const QString shown = shapeOf(model);
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    QCOMPARE(shapeOf(model), shown);
    // The other group is untouched.
    QCOMPARE(storedRows(db, 2), QStringList({"Termés 0 1  T"}));
}

// Nodes with id 0 have no row to update, but they still take their place in the numbering: még
// nincs tárolva is the 12th node in preorder, counted after szintén új under sima.
void TestQuestionTree::reorderOfANodeWithoutIdChangesNoRow()
{
    TestDb db;
    seedQuestionTree(db);
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    model.appendChild(model.top(), node(QStringLiteral("még nincs tárolva")));
    model.appendChild(findNode(model, QStringLiteral("sima")), node(QStringLiteral("szintén új")));
    storeOf(db).reorderNodes(*model.top());
    QCOMPARE(db.scalar("select count(*) from questions where q_taxgrp_id=1"), QStringLiteral("10"));
    // "sima" has a child in the tree now, though not a stored one.
    QCOMPARE(db.scalar("select q_leafnode from questions where q_id=9"), QStringLiteral("F"));
    QCOMPARE(findNode(model, QStringLiteral("még nincs tárolva"))->data.NodeTmpOrder, 12);
}

// The expected 1001, not 5000, shows that the new id is taken neither as the highest id nor from
// the row marked -1. The text is trimmed; the row gets tmporder -1, export T, the given group and
// no parent; and the write transaction ends closed.
void TestQuestionTree::insertReadsBackItsOwnId()
{
    TestDb db;
    seedQuestionTree(db);
    // Another editor's row, marked -1 and with a higher id, inserted at the same moment.
    insertQuestion(db, 5000, 0, 1, QStringLiteral("másik szerkesztő"), -1);
    const qint32 id = storeOf(db).insertQuestion(1, QStringLiteral("  Virág  "));
    QCOMPARE(id, 1001);
    QCOMPARE(db.scalar("select q_question from questions where q_id=1001"), QStringLiteral("Virág"));
    QCOMPARE(db.scalar("select q_tmporder from questions where q_id=1001"), QStringLiteral("-1"));
    QCOMPARE(db.scalar("select export from questions where q_id=1001"), QStringLiteral("T"));
    QCOMPARE(db.scalar("select q_taxgrp_id from questions where q_id=1001"), QStringLiteral("1"));
    QVERIFY(db.scalar("select q_parentid from questions where q_id=1001").isEmpty());
    QVERIFY(!db.rw.isActive());
}

// modifyQuestion trims text and hint and writes the picture. It leaves q_order, q_tmporder,
// q_parentid and q_leafnode as they were.
void TestQuestionTree::modifyStoresTrimmedTextHintOrderAndPicture()
{
    TestDb db;
    seedQuestionTree(db);
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    KerdesNode *leaf = findNode(model, QStringLiteral("repedezett"));
    // The node's own text has spaces on both sides; only the stored copy is checked to be trimmed.
    leaf->data.NodeText = QStringLiteral("  mélyen repedezett ");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    const QByteArray jpeg = pictures::encodeJpeg(image, 75);
    // Contents holds text, hint and an optional picture. An empty array clears the stored picture,
    // and std::nullopt, used in the next test, keeps it.
    QuestionStore::Contents c{leaf->data.NodeText, QStringLiteral(" a kéreg hosszanti repedésekkel\n"), jpeg};
    storeOf(db).modifyQuestion(*leaf, c);
    QCOMPARE(db.scalar("select q_question from questions where q_id=10"), QStringLiteral("mélyen repedezett"));
    QCOMPARE(db.scalar("select q_hint from questions where q_id=10"), QStringLiteral("a kéreg hosszanti repedésekkel"));
    QCOMPARE(db.scalar("select q_order from questions where q_id=10"), QStringLiteral("1"));
    QCOMPARE(db.scalar("select q_tmporder from questions where q_id=10"), QStringLiteral("10"));
    QCOMPARE(db.scalar("select q_parentid from questions where q_id=10"), QStringLiteral("8"));
    QCOMPARE(db.scalar("select q_leafnode from questions where q_id=10"), QStringLiteral("T"));
    QCOMPARE(storeOf(db).hintPicture(10), jpeg);
    // hint reads by group and id, so the same id asked for in group 2 gives an empty string.
    QCOMPARE(storeOf(db).hint(1, 10), QStringLiteral("a kéreg hosszanti repedésekkel"));
    QCOMPARE(storeOf(db).hint(2, 10), QString()); // another group's id finds nothing

    // Removing the picture stores an empty value.
    c.picture = QByteArray();
    storeOf(db).modifyQuestion(*leaf, c);
    QCOMPARE(db.scalar("select octet_length(q_hintpic) from questions where q_id=10"), QStringLiteral("0"));
    QVERIFY(storeOf(db).hintPicture(10).isEmpty());
    QVERIFY(!db.rw.isActive());
}

// A nullopt picture leaves the stored bytes alone while text and hint change; hintPicture returns
// exactly the bytes written by the first call.
void TestQuestionTree::modifyWithoutPictureChangeKeepsThePicture()
{
    TestDb db;
    seedQuestionTree(db);
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    KerdesNode *leaf = findNode(model, QStringLiteral("sima"));
    storeOf(db).modifyQuestion(*leaf, {QStringLiteral("sima"), {}, QByteArray("\xff\xd8kép", 5)});
    storeOf(db).modifyQuestion(*leaf, {QStringLiteral("sima kéreg"), QStringLiteral("új"), std::nullopt});
    QCOMPARE(storeOf(db).hintPicture(9), QByteArray("\xff\xd8kép", 5));
    QCOMPARE(db.scalar("select q_question from questions where q_id=9"), QStringLiteral("sima kéreg"));
}

// deleteSubtree removes Levélszél with ép and fűrészes (ids 5 to 7). The rows left keep their seed
// tmporders, 1 to 4 and 8 to 10, with no renumbering.
void TestQuestionTree::deleteRemovesTheSubtreeOnly()
{
    TestDb db;
    seedQuestionTree(db);
    // This attrs row points at ép, which the delete removes.
    db.exec("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (1,6,1,'+')");
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    storeOf(db).deleteSubtree(1, *findNode(model, QStringLiteral("Levélszél")));
    QCOMPARE(storedRows(db, 1), QStringList({"Levél 0 1  T", "Levél alakja 1 2  T", "tojásdad 2 3  T",
                                             "szíves 2 4  T", "Kéreg 0 8  T", "sima 8 9  T", "repedezett 8 10  T"}));
    // The matrix values stay, unreferenced; the other group keeps its question.
    QCOMPARE(db.scalar("select count(*) from attrs"), QStringLiteral("1"));
    QCOMPARE(db.scalar("select count(*) from questions where q_taxgrp_id=2"), QStringLiteral("1"));
    QVERIFY(!db.rw.isActive());
}

// hasMatrixData is true for a node when any attrs row of the group points at it or at any node
// below it.
void TestQuestionTree::matrixDataIsFoundAnywhereInTheSubtree()
{
    TestDb db;
    seedQuestionTree(db);
    // Question 7 is fűrészes, so Levélszél and Levél above it count as having data, while its
    // sibling ép and the Levél alakja branch do not.
    db.exec("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (1,7,1,'+')");
    // Question 9 is sima under Kéreg, but this row is in group 2, so Kéreg reports no data for
    // group 1.
    db.exec("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (2,9,1,'+')"); // other group
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    const QuestionStore s = storeOf(db);
    QVERIFY(s.hasMatrixData(1, *findNode(model, QStringLiteral("Levél"))));
    QVERIFY(s.hasMatrixData(1, *findNode(model, QStringLiteral("Levélszél"))));
    QVERIFY(s.hasMatrixData(1, *findNode(model, QStringLiteral("fűrészes"))));
    QVERIFY(!s.hasMatrixData(1, *findNode(model, QStringLiteral("ép"))));
    QVERIFY(!s.hasMatrixData(1, *findNode(model, QStringLiteral("Levél alakja"))));
    QVERIFY(!s.hasMatrixData(1, *findNode(model, QStringLiteral("Kéreg"))));
}

// setExport writes one row's flag by id: Levélszél (5) is turned off, and fűrészes (7), off in the
// seed, is turned on. The flags come in tmporder, so the single F is the fifth row.
void TestQuestionTree::exportFlagOfOneRow()
{
    TestDb db;
    seedQuestionTree(db);
    storeOf(db).setExport(5, false);
    storeOf(db).setExport(7, true);
    QStringList flags;
    for (const QString &row : storedRows(db, 1))
        flags << row.right(1);
    QCOMPARE(flags.join(QString()), QStringLiteral("TTTTFTTTTT"));
}

// storeNew writes every node with id -1, in preorder, and returns how many it wrote.
void TestQuestionTree::storeNewGivesEachNodeItsOwnId()
{
    TestDb db;
    seedQuestionTree(db);
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    // Virág comes after Kéreg in preorder, so pikkelyes, though appended later, is stored first
    // and gets 1001.
    KerdesNode *flower = model.appendChild(model.top(), node(QStringLiteral("Virág"), -1));
    KerdesNode *colour = model.appendChild(flower, node(QStringLiteral("színe"), -1));
    model.appendChild(colour, node(QStringLiteral("sárga "), -1, false));
    model.appendChild(findNode(model, QStringLiteral("Kéreg")), node(QStringLiteral("pikkelyes"), -1));
    QCOMPARE(storeOf(db).storeNew(*model.top(), 1), 4);
    QCOMPARE(findNode(model, QStringLiteral("pikkelyes"))->data.NodeId, 1001);
    QCOMPARE(flower->data.NodeId, 1002);
    QCOMPARE(colour->data.NodeId, 1003);
    // Each child's q_parentid is the id just given to its new parent; the preorder walk gives a
    // parent its id before its children are written.
    QCOMPARE(db.scalar("select q_parentid from questions where q_id=1003"), QStringLiteral("1002"));
    QCOMPARE(db.scalar("select q_parentid from questions where q_id=1004"), QStringLiteral("1003"));
    // The '|' shows that the trailing space of "sárga " is kept: unlike insertQuestion, storeNew
    // stores the text untrimmed.
    QCOMPARE(db.scalar("select q_question || '|' from questions where q_id=1004"), QStringLiteral("sárga |"));
    QCOMPARE(db.scalar("select export from questions where q_id=1004"), QStringLiteral("F"));
    // All four new rows carry tmporder -1 until reorderNodes numbers them.
    QCOMPARE(db.scalar("select count(*) from questions where q_tmporder=-1"), QStringLiteral("4"));
    storeOf(db).reorderNodes(*model.top());
    QCOMPARE(db.scalar("select count(*) from questions where q_tmporder=-1"), QStringLiteral("0"));
    // Every node now has a real id, so nothing is left to store.
    QCOMPARE(storeOf(db).storeNew(*model.top(), 1), 0);
}

// The 11 rows are the ten questions of group 1 plus the one of group 2.
void TestQuestionTree::failedWriteLeavesNothingAndNoTransaction()
{
    TestDb db;
    seedQuestionTree(db);
    QuestionTreeModel model;
    model.resetTree(storeOf(db).loadTree(1, QStringLiteral("Fák")));
    // rendben would fit and comes first in preorder, so the count staying at 11 shows its insert
    // was undone together with the failing one.
    model.appendChild(model.top(), node(QStringLiteral("rendben"), -1));
    model.appendChild(model.top(), node(QString(256, u'h'), -1)); // longer than the column
    QVERIFY_THROWS_EXCEPTION(fb::Error, storeOf(db).storeNew(*model.top(), 1));
    QVERIFY(!db.rw.isActive());
    QCOMPARE(db.scalar("select count(*) from questions"), QStringLiteral("11"));
    // insertQuestion also fails on this text and, like storeNew, leaves no new row and no open
    // write transaction.
    QVERIFY_THROWS_EXCEPTION(std::exception, storeOf(db).insertQuestion(1, QStringLiteral("€ jel")));
    QVERIFY(!db.rw.isActive());
    QCOMPARE(db.scalar("select count(*) from questions"), QStringLiteral("11"));
}

// Runs the private slots in the order declared, under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestQuestionTree)
#include "tst_questiontree.moc"
