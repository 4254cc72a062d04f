// Question-tree files on real files: what is written, how every encoding and line end reads
// back, which lines count, and the merge with its anchors and placements.
#include "editor/questions/treefile.h"
#include "tests/editor/questionseed.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using editor::KerdesNode;
using editor::QuestionTreeModel;
using editor::TKerdesNodeData;
namespace treefile = editor::treefile;

namespace {

// A tree from an indented outline, one node per line, as in a file but with two blanks per level.
std::unique_ptr<KerdesNode> outline(const QString &groupName, const QStringList &lines)
{
    // Builds the tree with each line's depth one more than its count of leading two-blank pairs.
    // The stack is cut to that depth so that its last entry is the line's parent; the new node is
    // then pushed on top of it. For example, "    tojásdad" has two pairs, so its depth is 3. The
    // stack is cut to [top, Levél, Levél alakja], and the node goes under Levél alakja. Each line
    // may indent at most one level past the line before it.
    auto top = QuestionTreeModel::makeTop(groupName);
    std::vector<KerdesNode *> stack{top.get()};
    qint32 id = 0;
    for (const QString &line : lines) {
        int depth = 1;
        while (line.mid((depth - 1) * 2, 2) == QStringLiteral("  "))
            ++depth;
        stack.resize(static_cast<size_t>(depth));
        TKerdesNodeData d;
        // Ids run from 1 in line order, and every node is exported. mergeBytes counts on this:
        // nodes made here never carry id -1.
        d.NodeId = ++id;
        d.NodeText = line.trimmed();
        d.NodeExport = true;
        stack.push_back(&stack.back()->appendChild(std::move(d)));
    }
    return top;
}

// Two questions, each with answers two levels down: ten lines, which become eleven file lines once
// the group's top line is added.
const QStringList kTrees = {
    "Levél",
    "  Levél alakja",
    "    tojásdad",
    "    szíves",
    "  Levélszél",
    "    ép",
    "    fűrészes",
    "Kéreg",
    "  sima",
    "  repedezett",
};

// qFatal stops the test if the file cannot be written whole. A later readLines failure therefore
// always points at reading, never at setup.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return path;
}

// Returns empty bytes on an open failure, so a comparison with the expected content fails instead
// of crashing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Merges a file made of these bytes into the model; returns the texts of the added nodes.
QStringList mergeBytes(QuestionTreeModel &model, const QByteArray &bytes)
{
    const QStringList lines = treefile::decodeLines(bytes);
    QStringList added;
    for (const KerdesNode *n : treefile::merge(model, treefile::entries(lines))) {
        added << n->data.NodeText;
        // Nodes that merge adds are expected to have id -1 and be exported. Any other node puts a
        // marker into the list, so the list comparison shows it.
        if (n->data.NodeId != -1 || !n->data.NodeExport)
            added << QStringLiteral("<rossz rekord>");
    }
    return added;
}

} // namespace

class TestTreeFile : public QObject {
    Q_OBJECT
private slots:
    void writesUtf8WithCrLfOneLinePerNode();
    void topNodeAloneIsOneLine();
    void decodes_data();
    void decodes();
    void unreadableAndEmptyFiles();
    void firstLineMustNameTheGroup_data();
    void firstLineMustNameTheGroup();
    void entriesSkipBlankAndUnindentedLines();
    void unstorableCharacterIsFoundWithItsLine();
    void writeThenReadAddsNothing();
    void deletedAnswersComeBackBesideTheirNeighbours();
    void onlyTheFirstNodeWithATextIsAnAnchor();
    void newNodeEarlierInTheTreeBecomesTheAnchorOfItsText();
    void placementByDepth();
    void longLinesAreCutAndStillAnchor();
};

// writeTree puts the group name unindented and one tab per level before each node. The text is
// UTF-8 and every line ends in CR LF, including the last.
void TestTreeFile::writesUtf8WithCrLfOneLinePerNode()
{
    QTemporaryDir dir;
    auto top = outline(QStringLiteral("Fák"), kTrees);
    QFile f(dir.filePath(QStringLiteral("fa.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(treefile::writeTree(f, *top));
    f.close();
    const QByteArray bytes = readFile(f.fileName());
    QCOMPARE(bytes, QByteArray("F\xc3\xa1k\r\n"
                               "\tLev\xc3\xa9l\r\n"
                               "\t\tLev\xc3\xa9l alakja\r\n"
                               "\t\t\ttoj\xc3\xa1sdad\r\n"
                               "\t\t\tsz\xc3\xadves\r\n"
                               "\t\tLev\xc3\xa9lsz\xc3\xa9l\r\n"
                               "\t\t\t\xc3\xa9p\r\n"
                               "\t\t\tf\xc5\xb1r\xc3\xa9szes\r\n"
                               "\tK\xc3\xa9reg\r\n"
                               "\t\tsima\r\n"
                               "\t\trepedezett\r\n"));
    // One CR LF per node of the subtree, top included: eleven here.
    QCOMPARE(bytes.count("\r\n"), top->subtreeSize());
}

void TestTreeFile::topNodeAloneIsOneLine()
{
    // Even an empty tree gives its top line with a line end.
    auto top = QuestionTreeModel::makeTop(QStringLiteral("Üres csoport"));
    QCOMPARE(treefile::treeBytes(*top), QByteArray("\xc3\x9cres csoport\r\n"));
}

// Every encoding row must read to the same three lines, whatever its byte order mark and line
// ends.
void TestTreeFile::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QStringList fak = {QStringLiteral("Fák"), QStringLiteral("\tŐsz levél"), QStringLiteral("\t\tŠ")};
    QTest::newRow("UTF-8 without mark, CR LF") << QByteArray("F\xc3\xa1k\r\n\t\xc5\x90sz lev\xc3\xa9l\r\n\t\t\xc5\xa0\r\n") << fak;
    QTest::newRow("UTF-8 with mark, LF") << QByteArray("\xef\xbb\xbf" "F\xc3\xa1k\n\t\xc5\x90sz lev\xc3\xa9l\n\t\t\xc5\xa0") << fak;
    QTest::newRow("Windows-1250, CR") << QByteArray("F\xe1k\r\t\xd5sz lev\xe9l\r\t\t\x8a\r") << fak;
    // 21 UTF-16 units: mark 1, "Fák" 3, CR LF 2, "\tŐsz levél" 10, CR LF 2, "\t\tŠ" 3. The
    // literal's closing zero is left out, and the file ends without a line end.
    QTest::newRow("UTF-16 LE with mark")
        << QByteArray::fromRawData(reinterpret_cast<const char *>(u"\uFEFFFák\r\n\tŐsz levél\r\n\t\tŠ"), 21 * 2) << fak;
    QByteArray be;
    // Writes each UTF-16 unit high byte first. The closing "\n" adds no empty fourth line.
    for (char16_t c : std::u16string(u"\uFEFFFák\n\tŐsz levél\n\t\tŠ\n")) {
        be += char(c >> 8);
        be += char(c & 0xff);
    }
    QTest::newRow("UTF-16 BE with mark") << be << fak;
    // CR LF, LF and a lone CR each end one line. Empty lines between them stay as empty strings.
    QTest::newRow("mixed line ends, blank lines kept")
        << QByteArray("a\r\n\r\nb\n\nc\rd") << QStringList({"a", "", "b", "", "c", "d"});
}

void TestTreeFile::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    // Reads from a real file on disk, so the decoding is tested through the same path the editor
    // uses.
    const std::optional<QStringList> read = treefile::readLines(writeFile(dir, QStringLiteral("fa.txt"), bytes));
    QVERIFY(read);
    QCOMPARE(*read, lines);
}

void TestTreeFile::unreadableAndEmptyFiles()
{
    QTemporaryDir dir;
    // A missing path and a folder both give no list at all. An empty file gives an empty list,
    // which names no group.
    QVERIFY(!treefile::readLines(dir.filePath(QStringLiteral("nincs.txt"))));
    QVERIFY(!treefile::readLines(dir.path())); // a folder
    const std::optional<QStringList> empty = treefile::readLines(writeFile(dir, QStringLiteral("ures.txt"), {}));
    QVERIFY(empty);
    QVERIFY(empty->isEmpty());
    QVERIFY(!treefile::namesGroup(*empty, QStringLiteral("Fák")));
}

void TestTreeFile::firstLineMustNameTheGroup_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("names");
    QTest::newRow("same") << "Fák" << true;
    QTest::newRow("blanks around") << "  Fák \t" << true;
    QTest::newRow("letter case") << "fák" << false;
    QTest::newRow("other group") << "Cserjék" << false;
    QTest::newRow("indented question") << "\tLevél" << false;
}

void TestTreeFile::firstLineMustNameTheGroup()
{
    QFETCH(QString, first);
    QFETCH(bool, names);
    // Both the first line and the group name are trimmed before comparing, and the comparison is
    // case-sensitive. "  Fák \t" therefore matches " Fák ", but "fák" does not.
    QCOMPARE(treefile::namesGroup({first, QStringLiteral("\tLevél")}, QStringLiteral(" Fák ")), names);
}

void TestTreeFile::entriesSkipBlankAndUnindentedLines()
{
    // The first line names the group and is never an entry. Lines without a leading tab, and lines
    // with nothing after their tabs, are skipped.
    const QStringList lines = {"Fák", "\tLevél", "", "megjegyzés sor", "\t\t\t", "\t   ", "\t\talak", "\t\t\tkerek",
                               "   ", "\t\tszél", "\tKéreg  "};
    const std::vector<treefile::Entry> got = treefile::entries(lines);
    QStringList shown;
    for (const treefile::Entry &e : got)
        shown << QStringLiteral("%1:%2:%3:%4").arg(e.lineNumber).arg(e.depth).arg(e.text).arg(e.parent);
    QCOMPARE(shown, QStringList({"2:1:Levél:-1", "7:2:alak:0", "8:3:kerek:1", "10:2:szél:0", "11:1:Kéreg  :-1"}));
}

void TestTreeFile::unstorableCharacterIsFoundWithItsLine()
{
    const QStringList lines = {"Fák", "\tLevél", "nem számít €", "\t\tár 5 €", "\t\t🌳"};
    const auto problem = treefile::firstUnstorable(treefile::entries(lines));
    QVERIFY(problem);
    QCOMPARE(problem->lineNumber, 4);
    QCOMPARE(problem->character, QStringLiteral("€"));
    QCOMPARE(treefile::unstorableMessage(*problem),
             QStringLiteral("A file 4. sorában olyan karakter áll (\u201e€\u201d, U+20AC), amely nem tárolható az "
                            "adatbázisban (ISO-8859-2); a kérdésfa nem változott."));
    // A character outside the 16-bit range is reported whole, not as half of a surrogate pair.
    const auto tree = treefile::firstUnstorable(treefile::entries({"Fák", "\tLevél", "\t\t🌳"}));
    QVERIFY(tree);
    QCOMPARE(tree->character, QStringLiteral("🌳"));
    QCOMPARE(tree->lineNumber, 3);
    // Hungarian letters with double acute accents fit ISO-8859-2, so nothing is reported.
    QVERIFY(!treefile::firstUnstorable(treefile::entries({"Fák", "\tŐsz levél ű ő"})));
}

void TestTreeFile::writeThenReadAddsNothing()
{
    QuestionTreeModel model;
    // The tester checks the model's signals while merge inserts rows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetTree(outline(QStringLiteral("Fák"), kTrees));
    const QString before = shapeOf(model);
    // A tree written out and merged straight back matches every line, so no node is added and the
    // shape stays the same.
    QCOMPARE(mergeBytes(model, treefile::treeBytes(*model.top())), QStringList());
    QCOMPARE(shapeOf(model), before);
}

void TestTreeFile::deletedAnswersComeBackBesideTheirNeighbours()
{
    QuestionTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetTree(outline(QStringLiteral("Fák"), kTrees));
    const QByteArray file = treefile::treeBytes(*model.top());
    model.removeNode(findNode(model, QStringLiteral("szíves")));   // second of its question
    model.removeNode(findNode(model, QStringLiteral("ép")));       // first of its question
    model.removeNode(findNode(model, QStringLiteral("Kéreg")));    // a whole question
    // Added nodes are listed in file order; the children of a re-added question count as added
    // too. "szíves" returns after "tojásdad", "ép" after "fűrészes", and "Kéreg" after "Levél", as
    // the shape shows.
    QCOMPARE(mergeBytes(model, file), QStringList({"szíves", "ép", "Kéreg", "sima", "repedezett"}));
    QCOMPARE(shapeOf(model),
             QStringLiteral("Levél(Levél alakja(tojásdad,szíves),Levélszél(fűrészes,ép)),Kéreg(sima,repedezett)"));
}

void TestTreeFile::onlyTheFirstNodeWithATextIsAnAnchor()
{
    QuestionTreeModel model;
    model.resetTree(outline(QStringLiteral("Fák"),
                            {"Tüske", "  van", "  nincs", "Szőr", "  van", "  nincs"}));
    // "Szőr / nincs" is there, but the first "nincs" stands under "Tüske": the line is new.
    const QByteArray file("Fák\r\n\tSzőr\r\n\t\tnincs\r\n\t\tritka\r\n");
    // A text matches only the first node in tree order with that text. That "nincs" is under
    // Tüske, not Szőr, so the line is new. "ritka" then follows it under Szőr.
    QCOMPARE(mergeBytes(model, file), QStringList({"nincs", "ritka"}));
    QCOMPARE(shapeOf(model), QStringLiteral("Tüske(van,nincs),Szőr(van,nincs,nincs,ritka)"));
}

void TestTreeFile::newNodeEarlierInTheTreeBecomesTheAnchorOfItsText()
{
    QuestionTreeModel model;
    model.resetTree(outline(QStringLiteral("Fák"), {"A", "  x", "B", "  z"}));
    // The "z" added under A stands before B's "z" in the tree from then on, so the later
    // "B / z" line finds that one first and no longer matches.
    const QByteArray file("Fák\r\n\tA\r\n\t\tz\r\n\tB\r\n\t\tz\r\n");
    // Both "z" lines are added: after the first lands under A, the "B / z" line finds A's new "z"
    // first.
    QCOMPARE(mergeBytes(model, file), QStringList({"z", "z"}));
    QCOMPARE(shapeOf(model), QStringLiteral("A(x,z),B(z,z)"));
}

void TestTreeFile::placementByDepth()
{
    // Depth is taken against the previous line's node. A deeper line becomes its child, however
    // many levels deeper. An equal depth makes a sibling, and a shallower line goes under the
    // nearest ancestor that is shallower still.
    QuestionTreeModel model;
    model.resetTree(outline(QStringLiteral("Fák"), {"Levél", "  alak", "    kerek"}));
    const QByteArray file("Fák\r\n"
                          "\tLevél\r\n"
                          "\t\talak\r\n"
                          "\t\t\tkerek\r\n"
                          "\t\t\t\t\thosszú ugrás\r\n" // three levels deeper: the cursor's child
                          "\t\t\t\t\tmellette\r\n"    // same depth: its sibling
                          "\t\tszél\r\n"              // shallower: under the nearest shallower ancestor
                          "\t\t\tép\r\n"
                          "\tVirág\r\n"
                          "\t\tszín\r\n");
    QCOMPARE(mergeBytes(model, file), QStringList({"hosszú ugrás", "mellette", "szél", "ép", "Virág", "szín"}));
    QCOMPARE(shapeOf(model), QStringLiteral("Levél(alak(kerek(hosszú ugrás,mellette)),szél(ép)),Virág(szín)"));
}

void TestTreeFile::longLinesAreCutAndStillAnchor()
{
    QuestionTreeModel model;
    model.resetTree(QuestionTreeModel::makeTop(QStringLiteral("Fák")));
    // A 300-character line is cut to 255 before matching or adding. The second merge adds nothing,
    // because the cut text finds its node and "gyerek" finds its own under it.
    const QString longText = QString(300, u'h');
    const QByteArray file = (QStringLiteral("Fák\r\n\t") + longText + QStringLiteral("\r\n\t\tgyerek\r\n")).toUtf8();
    QCOMPARE(mergeBytes(model, file), QStringList({QString(255, u'h'), "gyerek"}));
    // Read again: the cut line finds its node, and so does its child.
    QCOMPARE(mergeBytes(model, file), QStringList());
}

QTEST_GUILESS_MAIN(TestTreeFile)
#include "tst_treefile.moc"
