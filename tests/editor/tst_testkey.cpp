// The key test page's key, built from the editor's working copies without widgets, against
// the finder's key of the same group: same tree below the group's node, same hints and
// pictures, same taxa, photos and value strings, unsaved grid cells included.
#include "common/jpeg.h"
#include "db/tableview.h"
#include "editor/keytest/testkeyinput.h"
#include "editor/matrix/matrixstore.h"
#include "editor/matrix/questionrows.h"
#include "identify/fold.h"
#include "identify/loader.h"
#include "identify/testkey.h"
#include "tests/support/testdb.h"

#include <QRegularExpression>
#include <QTest>

using editor::GridTestValues;
using editor::MatrixGrid;

namespace {

QByteArray jpeg(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return pictures::encodeJpeg(img, 90);
}

// Group 1 "Fák":                         taxa (by Latin name):
//   Levél (10, hint with picture)          Acer campestre   id 3, Hungarian name blank
//      tojásdad (11, hint)                 Fagus sylvatica  id 2, no Hungarian name, no photo
//      karéjos (12)                        Quercus robur    id 1, two photos
//   Termés (20)
//      makk (21, picture only)
//      toboz (22)
//   Kéreg (30, an answer option without options below it)
// Group 2 "Cserjék" has a question and a photo of its own.
class Key {
public:
    TestDb t;
    fb::Query q1{t.db, t.ro}, q2{t.db, t.ro};
    db::TableView taxa{t.db, t.ro, QStringLiteral("TAXONNAMES"),
                       {QStringLiteral("TAXNAME_ID"), QStringLiteral("TAXNAME_LAT"), QStringLiteral("TAXNAME_HUN"),
                        QStringLiteral("TAXNAME_LINK"), QStringLiteral("EXPORT")},
                       QStringLiteral("TAXNAME_ID")};
    MatrixGrid grid;
    const QByteArray levelPic = jpeg(40, 30, Qt::darkGreen);
    const QByteArray makkPic = jpeg(20, 50, Qt::darkYellow);
    const QByteArray oakFirst = jpeg(16, 16, Qt::red), oakSecond = jpeg(16, 16, Qt::blue), maple = jpeg(8, 8, Qt::gray);

    Key()
    {
        t.exec("insert into tax_group (taxgrp_id, taxgrp_name) values (1, 'Fák')");
        t.exec("insert into tax_group (taxgrp_id, taxgrp_name) values (2, 'Cserjék')");
        struct Q {
            int id, parent, order;
            const char *text, *hint;
        };
        const Q questions[] = {{10, 0, 1, "Levél", "Nézd a levelet"}, {11, 10, 2, "tojásdad", "ovális"},
                               {12, 10, 3, "karéjos", ""},            {20, 0, 4, "Termés", ""},
                               {21, 20, 5, "makk", ""},               {22, 20, 6, "toboz", ""},
                               {30, 0, 7, "Kéreg", "sima vagy repedezett"}};
        for (const Q &q : questions)
            t.exec(QStringLiteral("insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_hint,q_tmporder) "
                                  "values (%1,%2,1,'F','%3','%4',%5)")
                       .arg(q.id).arg(q.parent).arg(QString::fromUtf8(q.text), QString::fromUtf8(q.hint)).arg(q.order));
        t.exec("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_hint,q_tmporder) values (40,0,2,'Ág','más csoport',1)");
        blob("update questions set q_hintpic=:b where q_id=10", levelPic);
        blob("update questions set q_hintpic=:b where q_id=21", makkPic);
        t.exec("insert into taxonnames (taxname_id,taxname_lat,taxname_hun,taxname_link,taxname_taxgrp) "
               "values (1,'Quercus robur','kocsányos tölgy','http://tolgy.hu',1)");
        t.exec("insert into taxonnames (taxname_id,taxname_lat,taxname_taxgrp) values (2,'Fagus sylvatica',1)");
        t.exec("insert into taxonnames (taxname_id,taxname_lat,taxname_hun,taxname_taxgrp) values (3,'Acer campestre','   ',1)");
        t.exec("insert into taxonnames (taxname_id,taxname_lat,taxname_taxgrp) values (4,'Corylus avellana',2)");
        photo(1, 1, oakFirst);
        photo(1, 1, oakSecond);
        photo(3, 1, maple);
        photo(4, 2, jpeg(4, 4, Qt::black));
        const char *values[][3] = {{"11", "1", "+"},  {"12", "1", " - "}, {"21", "1", "+-"}, {"22", "2", "*"},
                                   {"30", "3", "ab"}, {"11", "2", "   "}, {"12", "3", "é"},  {"10", "1", "+"},
                                   {"22", "3", "-"},  {"30", "1", "?"}};
        for (const auto &v : values)
            t.exec(QStringLiteral("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (1,%1,%2,'%3')")
                       .arg(QString::fromLatin1(v[0]), QString::fromLatin1(v[1]), QString::fromUtf8(v[2])));
        taxa.setOrderBy(QStringLiteral("TAXNAME_LAT, TAXNAME_TAXGRP"));
        taxa.setFilter(QStringLiteral("taxname_taxgrp=1"));
        taxa.setFiltered(true);
        taxa.open();
        loadGrid();
    }

    void blob(const QString &sql, const QByteArray &bytes)
    {
        t.rw.start();
        fb::Query q(t.db, t.rw);
        q.setSql(sql);
        q.setBlob(QStringLiteral("b"), bytes);
        q.execute();
        t.rw.commit();
    }
    void photo(int taxon, int group, const QByteArray &bytes)
    {
        blob(QStringLiteral("insert into photos (photo_taxname_id, photo_taxgrp_id, photo_photo) values (%1, %2, :b)").arg(taxon).arg(group),
             bytes);
    }

    // The matrix page's load: rows from the tree, columns from the taxon table, stored values.
    void loadGrid()
    {
        grid.setLayout(1, QStringLiteral("Fák"), editor::readQuestionRows(t.db, t.ro, 1), editor::taxonColumns(taxa));
        editor::readStoredValues(grid, t.db, t.ro, 1);
    }

    identify::Key finder()
    {
        identify::Key key;
        identify::loadFinderKey(key, q1, q2, 1);
        return key;
    }

    identify::Key test(std::vector<identify::BrokenPicture> *broken = nullptr)
    {
        identify::Key key;
        const auto tree = editor::testTree(QStringLiteral("Fák"), editor::readQuestionRows(t.db, t.ro, 1));
        const auto taxonList = editor::testTaxa(taxa);
        const GridTestValues values(grid, taxonList);
        auto b = identify::buildTestKey(key, tree, taxonList, values, q1, q2, 1);
        if (broken)
            *broken = b;
        return key;
    }
};

// "<PIC>n</PIC>" with n shifted by the test key's extra top node.
QString shiftedHint(const QString &hint)
{
    static const QRegularExpression pic(QStringLiteral("^<PIC>(\\d+)</PIC>"));
    const QRegularExpressionMatch m = pic.match(hint);
    if (!m.hasMatch())
        return hint;
    return QStringLiteral("<PIC>%1</PIC>").arg(m.captured(1).toInt() + 1) + hint.mid(m.capturedLength());
}

QStringList photoBytes(const identify::Key &k)
{
    QStringList out;
    for (const auto &p : k.JPEGImageList1)
        out << QString::fromLatin1(p.jpeg().toBase64());
    return out;
}

QStringList attrs(const identify::Key &k)
{
    QStringList out;
    for (const std::string &s : k.AttrList)
        out << QString::fromLatin1(QByteArray::fromStdString(s).toHex(' '));
    return out;
}

// The finder's key as the test key has it: under one top node named after the group.
void compareKeys(const identify::Key &test, const identify::Key &finder)
{
    QCOMPARE(test.nodes.size(), finder.nodes.size() + 1);
    QCOMPARE(test.nodes[0].text, QStringLiteral("Fák"));
    QCOMPARE(test.nodes[0].parent, -1);
    QCOMPARE(test.topLevel(), std::vector<int>{0});
    for (std::size_t i = 0; i < finder.nodes.size(); ++i) {
        const auto &f = finder.nodes[i];
        const auto &n = test.nodes[i + 1];
        QCOMPARE(n.text, f.text);
        QCOMPARE(n.parent, f.parent < 0 ? 0 : f.parent + 1);
        QCOMPARE(n.answerNumber, f.answerNumber);
        QCOMPARE(n.questionId, f.questionId);
        QCOMPARE(test.QuestionHintList[qsizetype(i + 1)], shiftedHint(finder.QuestionHintList[qsizetype(i)]));
        QCOMPARE(test.HintPicList[i + 1], finder.HintPicList[i]);
    }
    QCOMPARE(test.QuestionHintList[0], QString());
    QVERIFY(test.HintPicList[0].isNull());
    QCOMPARE(test.answerCount, finder.answerCount);
    QCOMPARE(test.SpeciesList, finder.SpeciesList);
    QCOMPARE(test.SpeciesHunList, finder.SpeciesHunList);
    QCOMPARE(test.LinkList, finder.LinkList);
    QCOMPARE(test.Fajok, finder.Fajok);
    QCOMPARE(photoBytes(test), photoBytes(finder));
    QCOMPARE(attrs(test), attrs(finder));
}

} // namespace

class TestTestKey : public QObject {
    Q_OBJECT
private slots:
    void sameKeyAsTheFinder();
    void unsavedCellsTakePart();
    void gridAndTreeOutOfStepKeepOneCharacterPerAnswer();
    void brokenPicturesLeaveEmptyEntriesAndAreNamed();
};

void TestTestKey::sameKeyAsTheFinder()
{
    Key k;
    const identify::Key finder = k.finder();
    const identify::Key test = k.test();
    compareKeys(test, finder);
    // What both agree on, spelt out.
    QCOMPARE(test.SpeciesList, QStringList({"Acer campestre", "Fagus sylvatica", "Quercus robur"}));
    QCOMPARE(test.SpeciesHunList, QStringList({"Acer campestre", "Fagus sylvatica", "kocsányos tölgy"}));
    QCOMPARE(test.QuestionHintList[1], QStringLiteral("<PIC>1</PIC>Nézd a levelet"));
    QCOMPARE(test.QuestionHintList[2], QStringLiteral("ovális"));
    QCOMPARE(test.QuestionHintList[5], QStringLiteral("<PIC>5</PIC>"));
    QCOMPARE(test.JPEGImageList1[2].jpeg(), k.oakFirst);
    QVERIFY(test.JPEGImageList1[1].isEmpty());
    // Answers: tojásdad, karéjos, makk, toboz, Kéreg. "+-" folds to 243, "ab" to 242; the
    // Latin-2 letter is its own byte; blanks leave "?".
    QCOMPARE(test.AttrList[2], std::string("+-\xf3??"));
    QCOMPARE(test.AttrList[1], std::string("???*?"));
    QCOMPARE(test.AttrList[0], std::string("?\xe9?-\xf2"));
}

void TestTestKey::unsavedCellsTakePart()
{
    Key k;
    // Typed, not saved: Fagus (column 2) gets "-" for tojásdad (row 2) and "+" for makk
    // (row 5); Quercus (column 3) loses its "+" for tojásdad; Acer (column 1) gets a
    // two-character value as an import may leave one, and a cell of blanks.
    k.grid.setCell(2, 2, QStringLiteral("-"));
    k.grid.setCell(2, 5, QStringLiteral("+"));
    k.grid.setCell(3, 2, QString());
    k.grid.setCell(1, 5, QStringLiteral("-+"));
    k.grid.setCell(1, 6, QStringLiteral("  "));
    const identify::Key test = k.test();
    QCOMPARE(test.AttrList[1], std::string("-?+*?"));
    QCOMPARE(test.AttrList[2], std::string("?-\xf3??"));
    QCOMPARE(test.AttrList[0], std::string({'?', '\xe9', char(identify::FoldAttrValue("-+")), '?', '\xf2'}));

    // Saved, the finder reads the same key.
    editor::saveMatrix(k.grid, k.t.db, k.t.ro, k.t.rw);
    compareKeys(test, k.finder());
}

void TestTestKey::gridAndTreeOutOfStepKeepOneCharacterPerAnswer()
{
    Key k;
    // A grid laid out for fewer rows and without Acer's column: every value string still
    // has one character per answer option of the tree, "?" where the grid has no cell.
    k.grid.setLayout(1, QStringLiteral("Fák"), {{11, 10, QStringLiteral("tojásdad"), 1, true, true}},
                     {{1, QStringLiteral("Quercus robur"), true}});
    k.grid.setCell(1, 1, QStringLiteral("+"));
    const identify::Key test = k.test();
    QCOMPARE(test.answerCount, 5);
    QCOMPARE(test.AttrList, (std::vector<std::string>{"?????", "?????", "+????"}));
}

void TestTestKey::brokenPicturesLeaveEmptyEntriesAndAreNamed()
{
    Key k;
    k.blob("update questions set q_hintpic=:b where q_id=21", QByteArray("not a picture at all"));
    k.blob("update photos set photo_photo=:b where photo_taxname_id=3", QByteArray("\xff\xd8 broken"));
    // The finder stops at the first of them.
    QVERIFY_THROWS_EXCEPTION(std::exception, k.finder());

    std::vector<identify::BrokenPicture> broken;
    const identify::Key test = k.test(&broken);
    QCOMPARE(broken.size(), std::size_t(2));
    QCOMPARE(int(broken[0].kind), int(identify::BrokenPicture::Kind::HintPicture));
    QCOMPARE(broken[0].name, QStringLiteral("makk"));
    QCOMPARE(int(broken[1].kind), int(identify::BrokenPicture::Kind::Photo));
    QCOMPARE(broken[1].name, QStringLiteral("Acer campestre"));
    // The key is whole: every node, hint and taxon; the broken entries are empty.
    QCOMPARE(test.nodes.size(), std::size_t(8));
    QCOMPARE(test.QuestionHintList.size(), qsizetype(8));
    QCOMPARE(test.HintPicList.size(), std::size_t(8));
    QVERIFY(test.HintPicList[5].isNull());
    QCOMPARE(test.QuestionHintList[5], QString());
    QCOMPARE(test.QuestionHintList[1], QStringLiteral("<PIC>1</PIC>Nézd a levelet"));
    QCOMPARE(test.taxonCount(), 3);
    QVERIFY(test.JPEGImageList1[0].isEmpty());
    QCOMPARE(test.JPEGImageList1[2].jpeg(), k.oakFirst);
    QCOMPARE(test.AttrList.size(), std::size_t(3));
}

QTEST_GUILESS_MAIN(TestTestKey)
#include "tst_testkey.moc"
