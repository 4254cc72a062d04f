// The finder's loading of a group's key from a real database file.
#include "identify/fold.h"
#include "common/fitting.h"
#include "common/jpeg.h"
#include "tests/support/craftedjpeg.h"
#include "identify/loader.h"
#include "db/sqlhelpers.h"
#include "tests/support/testdb.h"

#include <QImage>
#include <QTest>

#include <thread>

namespace {

// Builds a picture of one plain colour, encoded as JPEG at quality 90, to be stored as a blob.
QByteArray jpeg(int w, int h, QColor c = Qt::darkGreen)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return pictures::encodeJpeg(img, 90);
}

// The fixture's members are built in declaration order, so t must stay above q1 and q2, whose
// constructors use its database and read-only transaction.
struct Loaded {
    TestDb t;
    fb::Query q1{t.db, t.ro};
    fb::Query q2{t.db, t.ro};
    identify::Key key;
    void load(int group) { identify::loadFinderKey(key, q1, q2, group); }
    void question(int id, int parent, const QString &text, int tmporder, const QString &hint = {}, int group = 1)
    {
        // The arguments are spliced into the SQL text as they are, so texts and hints passed here
        // must not contain single quotes.
        t.exec(QString("insert into questions (q_id, q_parentid, q_taxgrp_id, q_leafnode, q_question, q_hint, q_tmporder) "
                       "values (%1, %2, %3, 'F', '%4', '%5', %6)")
                   .arg(id).arg(parent).arg(group).arg(text, hint).arg(tmporder));
    }
    void taxon(int id, const QString &lat, const QString &hun = {}, const QString &link = {}, int group = 1)
    {
        // A null hun or link is written as SQL null; any other value, even blanks, is written as a
        // quoted string.
        t.exec(QString("insert into taxonnames (taxname_id, taxname_lat, taxname_hun, taxname_link, taxname_taxgrp) "
                       "values (%1, '%2', %3, %4, %5)")
                   .arg(id).arg(lat, hun.isNull() ? "null" : "'" + hun + "'", link.isNull() ? "null" : "'" + link + "'")
                   .arg(group));
    }
    void value(int question, int taxon, const QString &v, int group = 1)
    {
        t.exec(QString("insert into attrs (a_taxgrp_id, a_kerdes_id, a_taxon_id, a_ertek) values (%1, %2, %3, '%4')")
                   .arg(group).arg(question).arg(taxon).arg(v));
    }
    void blob(const QString &sql, const QByteArray &bytes)
    {
        // Blobs need a bound parameter, so this runs as a prepared statement named :b inside its
        // own read-write transaction, committed at once.
        t.rw.start();
        fb::Query q(t.db, t.rw);
        q.setSql(sql);
        q.setBlob("b", bytes);
        q.execute();
        t.rw.commit();
    }
    QStringList texts() const
    {
        QStringList out;
        // The dots give the depth: none for a top-level node, one for its child, and two for
        // anything deeper. After "#" comes the node's answer number, for example "..átellenes#1".
        for (const auto &n : key.nodes)
            out << QString("%1%2#%3").arg(QString(n.parent < 0 ? 0 : 1 + (key.nodes[n.parent].parent < 0 ? 0 : 1), u'.'), n.text).arg(n.answerNumber);
        return out;
    }
};

} // namespace

class TestLoader : public QObject {
    Q_OBJECT
private slots:
    void foldExamples_data();
    void foldExamples();
    void treeInPreOrderWithAnswerNumbers();
    void orphanGoesToTopLevel();
    void hintsAndHintPictures();
    void hintPicturesKeptAtFrameSize_data();
    void hintPicturesKeptAtFrameSize();
    void badHintPictureStopsTheLoadKeepingWhatWasLoaded();
    void oversizedHintPictureStopsTheLoad();
    void taxaNamesLinksAndFirstPhotos();
    void valuesFoldedTrimmedAndFiltered();
    void emptyGroups();
    void noFixedLimits();
    void watchedLoadReportsFromTheCallersThread();
};

void TestLoader::foldExamples_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("code");
    QTest::newRow("+-") << QByteArray("+-") << 243;
    QTest::newRow("ab") << QByteArray("ab") << 242;
    QTest::newRow("AB") << QByteArray("AB") << 114; // the letter "r"
    QTest::newRow("five characters") << QByteArray("a+-?*") << int(identify::FoldAttrValue("a+-?*"));
    // Blanks around the value are ignored: "+" padded to five characters folds to its own code, "
    // +-  " folds like "+-", and values that are blank or empty give 0.
    QTest::newRow("padded single") << QByteArray("+    ") << int('+');
    QTest::newRow("padded pair") << QByteArray(" +-  ") << 243;
    QTest::newRow("blanks only") << QByteArray("     ") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestLoader::foldExamples()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, code);
    // The string_view is built from the data and its size, so the exact stored bytes are passed,
    // padding included.
    QCOMPARE(int(identify::storedValueCode(std::string_view(stored.constData(), size_t(stored.size())))), code);
    // The first character takes no part in folding.
    QCOMPARE(identify::FoldAttrValue("x-"), identify::FoldAttrValue("+-"));
}

void TestLoader::treeInPreOrderWithAnswerNumbers()
{
    Loaded l;
    // Read order is q_tmporder; children are added in read order under their parents.
    l.question(10, 0, "Levél", 1);
    l.question(20, 0, "Termés", 2);
    l.question(11, 10, "Állás", 3);
    l.question(21, 20, "makk", 4);
    l.question(12, 11, "átellenes", 5);
    l.question(13, 11, "szórt", 6);
    l.question(22, 20, "toboz", 7);
    l.question(14, 10, "Üres kérdés", 8); // an inner question without options is an option
    l.load(1);
    // Only nodes without children get answer numbers, counted from 1 in pre-order; inner nodes
    // keep 0. "Üres kérdés" has no children, so it counts as answer 3 between "szórt" and "makk".
    QCOMPARE(l.texts(), QStringList({"Levél#0", ".Állás#0", "..átellenes#1", "..szórt#2", ".Üres kérdés#3",
                                     "Termés#0", ".makk#4", ".toboz#5"}));
    QCOMPARE(l.key.answerCount, 5);
    QCOMPARE(l.key.nodes[2].questionId, 12);
    // Node 1 is "Állás", whose two options sit at indexes 2 and 3 of the pre-order vector.
    QCOMPARE(l.key.nodes[1].children, std::vector<int>({2, 3}));
    QCOMPARE(l.key.topLevel(), std::vector<int>({0, 5}));
    // Hint texts and hint pictures hold one entry for each node, in node order.
    QCOMPARE(l.key.QuestionHintList.size(), 8);
    QCOMPARE(l.key.HintPicList.size(), size_t(8));
}

void TestLoader::orphanGoesToTopLevel()
{
    Loaded l;
    l.question(5, 0, "Levél", 2);
    // Read first, at q_tmporder 1, before its parent is known, so the loader puts it at the top
    // level; "Levél" is then left without children and becomes answer 2.
    l.question(6, 5, "ép", 1);     // read before its parent
    l.question(7, 99, "árva", 3);  // parent does not exist
    l.t.exec("insert into questions (q_id, q_taxgrp_id, q_question, q_tmporder) values (8, 1, 'NULL szülő', 4)");
    l.load(1);
    QCOMPARE(l.texts(), QStringList({"ép#1", "Levél#2", "árva#3", "NULL szülő#4"}));
}

void TestLoader::hintsAndHintPictures()
{
    Loaded l;
    l.question(1, 0, "Levél", 1, "A levél alakja");
    l.question(2, 1, "karéjos", 2, "Bemetszett szél");
    l.question(3, 1, "ép", 3);
    l.blob("update questions set q_hintpic=:b where q_id=2", jpeg(300, 150));
    l.blob("update questions set q_hintpic=:b where q_id=3", QByteArray()); // a removed picture
    l.load(1);
    // A node with a picture gets "<PIC>index</PIC>" in front of its hint, the index being its own
    // node index; the empty blob leaves no prefix and a null picture.
    QCOMPARE(l.key.QuestionHintList, QStringList({"A levél alakja", "<PIC>1</PIC>Bemetszett szél", ""}));
    QCOMPARE(l.key.HintPicList[1].size(), QSize(120, 60)); // as the frame draws it
    QVERIFY(l.key.HintPicList[0].isNull());
    QVERIFY(l.key.HintPicList[2].isNull());
}

// A hint picture stays in memory while its key is loaded: kept at the size the frame draws
// it (longer side 120), which the frame places exactly where it places the whole picture.
void TestLoader::hintPicturesKeptAtFrameSize_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QSize>("kept");
    // The longer side is scaled to 120 and the shorter one rounded down: 7 × 120 / 121 ≈ 6.94
    // gives 6, and 999 × 120 / 1000 = 119.88 gives 119.
    QTest::newRow("300 x 150") << jpeg(300, 150) << QSize(120, 60);
    QTest::newRow("90 x 180") << jpeg(90, 180) << QSize(60, 120);
    QTest::newRow("121 x 7") << jpeg(121, 7) << QSize(120, 6);
    QTest::newRow("1000 x 999") << jpeg(1000, 999) << QSize(120, 119);
    QTest::newRow("small pictures as they are") << jpeg(60, 30) << QSize(60, 30);
    QTest::newRow("120 x 120") << jpeg(120, 120) << QSize(120, 120);
    // The crafted file declares 20000 x 20000, but it is still kept at frame size, 120 x 120.
    QTest::newRow("declaring 20000 x 20000") << crafted::baselineDeclaring(20000, 20000) << QSize(120, 120);
}

void TestLoader::hintPicturesKeptAtFrameSize()
{
    QFETCH(QByteArray, stored);
    QFETCH(QSize, kept);
    Loaded l;
    l.question(1, 0, "Levél", 1, "alakja");
    l.blob("update questions set q_hintpic=:b where q_id=1", stored);
    l.load(1);
    QCOMPARE(l.key.QuestionHintList, QStringList{"<PIC>0</PIC>alakja"});
    const QImage &picture = l.key.HintPicList[0];
    QCOMPARE(picture.size(), kept);
    // The frame fits the kept picture into the same rectangle as the size the file declares, so
    // drawing the smaller copy changes nothing on screen.
    QCOMPARE(pictures::fitIntoHintFrame(picture.size()), pictures::fitIntoHintFrame(pictures::jpegSize(stored)));
    // The crafted picture holds no dark green pixels, so only the encoded rows are checked for
    // colour, with a margin for JPEG loss.
    if (!QByteArray(QTest::currentDataTag()).startsWith("declaring")) // the others are dark green
        QVERIFY(qAbs(qGreen(picture.pixel(picture.width() / 2, picture.height() / 2)) - 128) < 30);
}

void TestLoader::oversizedHintPictureStopsTheLoad()
{
    Loaded l;
    l.question(1, 0, "Levél", 1, "szöveg");
    l.question(2, 1, "kerek", 2, "kép");
    l.taxon(1, "Acer campestre");
    l.blob("update questions set q_hintpic=:b where q_id=2", crafted::baselineDeclaring(65000, 65000));
    try {
        l.load(1);
        QFAIL("loaded");
    } catch (const pictures::JpegError &e) {
        // Hints are read after the questions and before the taxa, so the picture error leaves the
        // tree filled and the taxa empty.
        QCOMPARE(QString::fromUtf8(e.what()), QString("Picture too large: 65000 x 65000 pixels"));
    }
    QCOMPARE(l.key.nodes.size(), size_t(2)); // the tree was loaded before the error
    QCOMPARE(l.key.taxonCount(), 0);         // the taxa were not
}

void TestLoader::badHintPictureStopsTheLoadKeepingWhatWasLoaded()
{
    Loaded l;
    l.question(1, 0, "Levél", 1, "szöveg");
    l.taxon(1, "Acer campestre");
    l.blob("update questions set q_hintpic=:b where q_id=1", QByteArray("nem kép"));
    QVERIFY_THROWS_EXCEPTION(pictures::JpegError, l.load(1));
    QCOMPARE(l.key.nodes.size(), size_t(1)); // the tree was loaded before the error
    QCOMPARE(l.key.taxonCount(), 0);         // the taxa were not
}

void TestLoader::taxaNamesLinksAndFirstPhotos()
{
    Loaded l;
    l.question(1, 0, "kérdés", 1);
    l.taxon(3, "Tilia cordata", "kislevelű hárs", "https://hu.wikipedia.org/wiki/Kislevelű_hárs");
    // A Hungarian name made only of blanks falls back to the Latin name, as a null one does for
    // "Fagus sylvatica".
    l.taxon(1, "Acer campestre", "   ");
    l.taxon(2, "Fagus sylvatica");
    l.taxon(4, "Quercus robur", "kocsányos tölgy", {}, 2); // another group
    l.blob("insert into photos (photo_id, photo_taxgrp_id, photo_taxname_id, photo_photo) values (7, 1, 3, :b)", jpeg(40, 20, Qt::red));
    l.blob("insert into photos (photo_id, photo_taxgrp_id, photo_taxname_id, photo_photo) values (5, 1, 3, :b)", jpeg(30, 30, Qt::blue));
    l.blob("insert into photos (photo_id, photo_taxgrp_id, photo_taxname_id, photo_photo) values (6, 1, 1, :b)", jpeg(10, 20));
    l.load(1);
    // The taxa come out sorted by Latin name, and Fajok keeps their ids in that same order; the
    // taxon of group 2 is left out.
    QCOMPARE(l.key.SpeciesList, QStringList({"Acer campestre", "Fagus sylvatica", "Tilia cordata"}));
    QCOMPARE(l.key.SpeciesHunList, QStringList({"Acer campestre", "Fagus sylvatica", "kislevelű hárs"}));
    QCOMPARE(l.key.LinkList, QStringList({"", "", "https://hu.wikipedia.org/wiki/Kislevelű_hárs"}));
    QCOMPARE(l.key.Fajok, std::vector<int>({1, 2, 3}));
    // Each taxon's AttrList string has one character per answer; with one answer and no stored
    // values, each string is a single "?".
    QCOMPARE(l.key.AttrList, std::vector<std::string>({"?", "?", "?"}));
    QCOMPARE(l.key.JPEGImageList1.size(), size_t(3));
    QCOMPARE(l.key.JPEGImageList1[0].image().size(), QSize(10, 20));
    QVERIFY(l.key.JPEGImageList1[1].isEmpty());        // no photo: empty entry keeps the indexes
    QVERIFY(l.key.JPEGImageList1[1].image().isNull());
    // "Tilia cordata" has photos 7 and 5; the one with the smaller id, the 30 x 30 picture,
    // becomes its first photo.
    QCOMPARE(l.key.JPEGImageList1[2].image().size(), QSize(30, 30)); // smallest PHOTO_ID
    // Thumbnails decode without the database.
    l.t.db.close();
    QCOMPARE(l.key.JPEGImageList1[0].image().width(), 10);
}

void TestLoader::valuesFoldedTrimmedAndFiltered()
{
    Loaded l;
    l.question(1, 0, "Levél", 1);
    l.question(2, 1, "karéjos", 2);
    l.question(3, 1, "ép", 3);
    l.question(4, 0, "Termés", 4);
    l.question(5, 4, "makk", 5);
    l.question(9, 0, "másik csoporté", 1, {}, 2);
    l.taxon(1, "A");
    l.taxon(2, "B");
    l.value(2, 1, "+");     // padded to five characters by the column
    l.value(3, 1, "+-");    // folded
    l.value(5, 1, "  ");    // blanks leave "?"
    l.value(2, 2, "a");
    l.value(5, 2, "*");
    l.value(1, 2, "-");     // an inner question: passed over
    l.value(9, 2, "-");     // a question of another group
    l.value(2, 77, "-");    // a taxon that is not loaded
    l.value(77, 1, "-");    // a question that is not in the tree
    l.load(1);
    // For taxon A the answers read "+", then "+-" folded to code 243 (0xF3), then "?" for the
    // blank value of "makk".
    QCOMPARE(l.key.AttrList[0], std::string("+\xF3?"));
    // Taxon B has no value for "ép", so its place stays "?". The inner, foreign, unknown-taxon and
    // unknown-question rows above change nothing.
    QCOMPARE(l.key.AttrList[1], std::string("a?*"));
}

void TestLoader::emptyGroups()
{
    Loaded l;
    l.taxon(1, "Acer campestre");
    l.load(1);
    QVERIFY(l.key.nodes.empty());
    // With one taxon and no answers, AttrList still holds one entry for that taxon, an empty
    // string.
    QCOMPARE(l.key.AttrList, std::vector<std::string>({""}));
    Loaded m;
    m.question(1, 0, "kérdés", 1);
    m.load(1);
    QCOMPARE(m.key.taxonCount(), 0);
    QVERIFY(m.key.JPEGImageList1.empty());
}

void TestLoader::noFixedLimits()
{
    // More taxa and more nodes than the old fixed tables held.
    Loaded l;
    // The block inserts a root plus 10050 answers with ids 2 to 10051, and 10050 taxa named
    // T000001 onward; the zero padding keeps the name order the same as the id order.
    l.t.exec("execute block as declare i int = 1; begin "
             "insert into questions (q_id, q_parentid, q_taxgrp_id, q_question, q_tmporder) values (1, 0, 1, 'gyökér', 0); "
             "while (i <= 10050) do begin "
             "insert into questions (q_id, q_parentid, q_taxgrp_id, q_question, q_tmporder) values (:i + 1, 1, 1, 'válasz', :i); "
             "insert into taxonnames (taxname_id, taxname_lat, taxname_taxgrp) values (:i, 'T' || lpad(:i, 6, '0'), 1); "
             "i = i + 1; end end");
    // The last answer (id 10051) of the last taxon (id 10050) gets "+", so the last character of
    // the last AttrList string must be '+'.
    l.value(10051, 10050, "+");
    l.load(1);
    QCOMPARE(l.key.nodes.size(), size_t(10051));
    QCOMPARE(l.key.answerCount, 10050);
    QCOMPARE(l.key.taxonCount(), 10050);
    QCOMPARE(l.key.AttrList.back().back(), '+');
}

// With a progress hook the statements open on a worker thread while the caller reports: the
// key is the same, every report comes on the caller's thread, and a failing statement's
// error reaches the caller.
void TestLoader::watchedLoadReportsFromTheCallersThread()
{
    Loaded l;
    l.question(1, 0, "Levél", 1);
    l.question(2, 1, "karéjos", 2);
    l.question(3, 1, "ép", 3);
    l.taxon(1, "A");
    l.taxon(2, "B");
    l.value(2, 1, "+");
    l.value(3, 2, "+-");
    l.load(1);
    const std::vector<std::string> unwatched = l.key.AttrList;

    std::vector<identify::LoadProgress::Phase> phases;
    bool otherThread = false;
    const auto caller = std::this_thread::get_id();
    // The hook records each phase once when it starts, folding repeated reports of the same phase
    // together, and marks any report made off the caller's thread.
    const identify::LoadProgressHook hook = [&](const identify::LoadProgress &p) {
        otherThread = otherThread || std::this_thread::get_id() != caller;
        if (phases.empty() || phases.back() != p.phase)
            phases.push_back(p.phase);
    };
    identify::Key watched;
    identify::loadFinderKey(watched, l.q1, l.q2, 1, hook);
    QCOMPARE(watched.AttrList, unwatched);
    QCOMPARE(watched.taxonCount(), 2);
    QVERIFY(!otherThread);
    using P = identify::LoadProgress::Phase;
    // The phases follow the loading order: questions, hints, taxa, photos and then values.
    QCOMPARE(phases, (std::vector<P>{P::Questions, P::Hints, P::Taxa, P::Photos, P::Values}));

    Loaded broken;
    broken.question(1, 0, "Levél", 1);
    // With attrs dropped, only the values statement can fail, so the error must come after the
    // Values phase has been reported.
    broken.t.exec("drop table attrs");
    phases.clear();
    identify::Key partial;
    QVERIFY_THROWS_EXCEPTION(fb::Error, identify::loadFinderKey(partial, broken.q1, broken.q2, 1, hook));
    QVERIFY(!otherThread);
    QCOMPARE(phases.back(), P::Values);
}

QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
