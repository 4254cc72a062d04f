// The web server export without windows: escaping, answer strings, numbering, pictures, the
// scripts of a real key database, server list mode, and failures that leave the previous
// export's scripts as they were.
#include "common/fitting.h"
#include "common/jpeg.h"
#include "editor/exports/webexport.h"
#include "tests/editor/webkey.h"
#include "tests/support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <utility>

using namespace webkey;

namespace {

// The file as text, its byte-order mark kept as U+FEFF (QString::fromUtf8 would drop it).
QString text(const QString &path)
{
    // The three bytes tested are the UTF-8 form of the byte-order mark. Keeping it as U+FEFF lets
    // the comparisons below check, through the kBom-prefixed constants, that every script starts
    // with one.
    const QByteArray bytes = readAll(path);
    return bytes.startsWith("\xEF\xBB\xBF") ? QStringLiteral("\uFEFF") + QString::fromUtf8(bytes.mid(3)) : QString::fromUtf8(bytes);
}

// Mean colour of a picture's pixels inside a rectangle.
QColor meanColour(const QImage &img, const QRect &r)
{
    // The sums are 64-bit because they grow by up to 255 per pixel over whole rectangles. The
    // loops treat bottom() and right() as inclusive, so QRect(0, 0, 3, 72) covers columns 0 to 2
    // and rows 0 to 71. n is the divisor, so callers pass a non-empty rectangle inside the image.
    qint64 red = 0, green = 0, blue = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            red += qRed(c);
            green += qGreen(c);
            blue += qBlue(c);
            ++n;
        }
    // Integer division truncates each channel; for example, a red sum of 511 over 2 pixels gives
    // 255.
    return QColor(int(red / n), int(green / n), int(blue / n));
}

// Every expected script starts with this mark, matching what text() returns for a file written
// with a UTF-8 BOM.
const QString kBom = QStringLiteral("\uFEFF");

// Expected ".sql" script: a single upsert of the kateg row with "<KATEG>" left in place for the
// number, and each line ending in CRLF. In the group's names only single quotes are doubled and
// backslashes doubled. The & and the double quotes stay as they are.
const QString kKeyScript = kBom +
    QStringLiteral("insert into kateg (kateg_id,latnev,hunnev) values (<KATEG>,'Arbores \\\\ & \"x\"','Fák ''és'' bokrok')\r\n"
                   " on duplicate key update kateg_id=<KATEG>,latnev='Arbores \\\\ & \"x\"',hunnev='Fák ''és'' bokrok';\r\n"
                   "commit;\r\n");

// The Hungarian name in the single-quoted form: apostrophes doubled, " as &#34;, < as &lt;, while
// > and the Latin-2 letters stay unchanged.
const QString kQuercusHunSingle = QStringLiteral("kocsányos ''tölgy'' &#34;nagy&#34; &lt;b> őŐűŰ");
// The same name for the double-quoted SQL form: the entities are identical, but apostrophes are
// not doubled, since they need no escaping inside double quotes.
const QString kQuercusHunDouble = QStringLiteral("kocsányos 'tölgy' &#34;nagy&#34; &lt;b> őŐűŰ");
// Expected description: tags and double quotes kept, & as &amp;, apostrophes doubled, backslash
// doubled. A carriage return becomes the two characters \r, while the newline after it stays a
// real line break.
const QString kQuercusDescOut = QStringLiteral("Lomb<hullató> &amp; ''nagy''\\\\fa\\r\nmásodik \"sor\"");

// taxon_id is written as NULL in every insert, so the server assigns the id.
const QString kInsertHead = QStringLiteral("insert into taxon (kateg_id,taxon_id,latnev,hunnev,attrs,link,foto,leiras) values (<KATEG>,NULL,");

// The photo list is double-quoted and comma-separated in the order 12, 15, 9, which is not numeric
// order. In the link, & stays, while apostrophes and backslashes are doubled.
const QString kQuercusInsert = kInsertHead + QStringLiteral("'Quercus robur','") + kQuercusHunSingle +
                               QStringLiteral("','+-?','https://example.org/q?a=1&b=''2''\\\\x',\"12.jpg,15.jpg,9.jpg\",'") +
                               kQuercusDescOut + QStringLiteral("');");
const QString kFagusInsert = kInsertHead + QStringLiteral("'Fagus sylvatica','bükk','?\?\?','',\"empty.jpg\",'');");
// Updates find the row by latnev and kateg_id, not by a server id. hunnev, attrs, link and foto
// use the double-quoted form; leiras stays single-quoted.
const QString kQuercusUpdate = QStringLiteral("update taxon set hunnev=\"") + kQuercusHunDouble +
                               QStringLiteral("\" ,attrs=\"+-?\",link=\"https://example.org/q?a=1&b='2'\\\\x\",foto=\"12.jpg,15.jpg,9.jpg\", leiras='") +
                               kQuercusDescOut + QStringLiteral("' where latnev=\"Quercus robur\" and kateg_id=<KATEG>;");
const QString kFagusUpdate = QStringLiteral("update taxon set hunnev=\"bükk\" ,attrs=\"???\",link=\"\",foto=\"empty.jpg\", leiras='' "
                                            "where latnev=\"Fagus sylvatica\" and kateg_id=<KATEG>;");

// Every question line shares this head; only the node values after it differ.
const QString kQuestionHead = QStringLiteral("insert into kerdes (kateg_id,node_id,parent_id,kerdes_id,kerdes,hint,tmporder) values (<KATEG>,");
// One line per written node, in node order; node 3 (the unexported option) is missing. A parent of
// 0 and a leaf number of 0 from questionLines appear as NULL. The hint is escaped with htmlizer,
// so its apostrophes are doubled. It references hint/2.jpg at 120x60, the size checked in
// picturesOfARealKey.
const QString kQuestionScript =
    kBom + kQuestionHead + QStringLiteral("1,NULL,NULL,'Levél &lt;alak>',NULL,1);\r\n") + kQuestionHead +
    QStringLiteral("2,1,1,'tojásdad','&lt;br/>&lt;font size=''+3''>Lásd az ''ábrát'' &amp; a &lt;kép>et "
                   "&lt;img src=''hint/2.jpg'' width=''120'' height=''60''>&lt;/font>',2);\r\n") +
    kQuestionHead + QStringLiteral("4,NULL,NULL,'Termés',NULL,4);\r\n") + kQuestionHead +
    QStringLiteral("5,4,2,'makk &#34;kupacs&#34;',NULL,5);\r\n") + kQuestionHead + QStringLiteral("6,NULL,3,'Kéreg',NULL,6);\r\n");

} // namespace

// QTest runs the slots in declaration order. Each *_data slot supplies the rows for the slot of
// the same name without the suffix.
class TestWebExport : public QObject {
    Q_OBJECT
private slots:
    void escaping_data();
    void escaping();
    void scriptBaseReplacesTheExtension_data();
    void scriptBaseReplacesTheExtension();
    void answerStrings();
    void questionNumbering();
    void serverListParsing();
    void pictureSizes_data();
    void pictureSizes();
    void squareIsCutFromTheCentreInFullColour();
    void scriptsOfARealKey();
    void picturesOfARealKey();
    void serverListMode();
    void failedPhotoLeavesThePreviousScripts();
    void checksBeforeWriting();
    void dialogFlow();
    void secondExportRefusedWhileOneRuns();
    void placeholderBesideTheProgram();
};

void TestWebExport::escaping_data()
{
    // Each row names the escaping function as a string; escaping() maps the name to the call.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // Worked example: < becomes &lt; but > is kept, ' is doubled, & becomes &amp;, and " becomes
    // &#34;.
    QTest::newRow("htmlizer: each of its characters once") << "htmlizer" << "a<b>'c'&\"d\"" << "a&lt;b>''c''&amp;&#34;d&#34;";
    // No input is treated as already escaped: the & of an existing entity is escaped again.
    QTest::newRow("htmlizer: an entity in the text is escaped again") << "htmlizer" << "&lt;" << "&amp;lt;";
    QTest::newRow("htmlizer: backslash for MySQL") << "htmlizer" << "a\\'b" << "a\\\\''b";
    QTest::newRow("htmlizer: empty") << "htmlizer" << "" << "";
    QTest::newRow("htmlizer: Hungarian letters as they are") << "htmlizer" << "őŐűŰáé" << "őŐűŰáé";
    // htmlizer_desc keeps tags and double quotes for the description's HTML and only escapes & and
    // doubles apostrophes.
    QTest::newRow("htmlizer_desc: < and \" stay") << "htmlizer_desc" << "<i>'x'</i> & \"y\"" << "<i>''x''</i> &amp; \"y\"";
    QTest::newRow("htmlizer_desc: backslash") << "htmlizer_desc" << "c:\\x" << "c:\\\\x";
    QTest::newRow("single quotes") << "sqlSingle" << "it's \\ \"q\"" << "it''s \\\\ \"q\"";
    // sqlDouble leaves apostrophes alone and backslash-escapes double quotes, after doubling the
    // backslash.
    QTest::newRow("double quotes") << "sqlDouble" << "it's \\ \"q\"" << "it's \\\\ \\\"q\\\"";
    // Both quotings turn every \r, alone or before \n, into the two characters \r, and leave each
    // \n as a real newline.
    QTest::newRow("single quotes: line breaks") << "sqlSingle" << "a\r\nb\nc\rd" << "a\\r\nb\nc\\rd";
    QTest::newRow("double quotes: line breaks") << "sqlDouble" << "a\r\nb\nc\rd" << "a\\r\nb\nc\\rd";
    // htmlEntities produces entities only, with no SQL quoting, so the apostrophe stays single.
    QTest::newRow("entities") << "htmlEntities" << "<'&\">" << "&lt;'&amp;&#34;>";
}

void TestWebExport::escaping()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QString got;
    // Any name not matched falls through to htmlEntities, so a misspelled name in a row is tested
    // against that function.
    if (function == "htmlizer")
        got = exports::htmlizer(input);
    else if (function == "htmlizer_desc")
        got = exports::htmlizer_desc(input);
    else if (function == "sqlSingle")
        got = exports::sqlSingle(input);
    else if (function == "sqlDouble")
        got = exports::sqlDouble(input);
    else
        got = exports::htmlEntities(input);
    QCOMPARE(got, output);
}

void TestWebExport::scriptBaseReplacesTheExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("base");
    // The last extension of the file name becomes .sql, or .sql is appended when there is none.
    QTest::newRow("txt") << "/tmp/x/key.txt" << "/tmp/x/key.sql";
    QTest::newRow("sql") << "/tmp/x/key.sql" << "/tmp/x/key.sql";
    QTest::newRow("none") << "/tmp/x/key" << "/tmp/x/key.sql";
    // Only the final suffix is replaced, so a.b.txt becomes a.b.sql.
    QTest::newRow("two dots") << "/tmp/x/a.b.txt" << "/tmp/x/a.b.sql";
    // A dot in the folder part is not taken as an extension.
    QTest::newRow("dot in the folder only") << "/tmp/x.y/key" << "/tmp/x.y/key.sql";
}

void TestWebExport::scriptBaseReplacesTheExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, base);
    QCOMPARE(exports::scriptBase(chosen), base);
}

void TestWebExport::answerStrings()
{
    // Five exported answer options; the taxon has + on the first, - on the third.
    editor::TreeRows tree;
    // Six leaf rows, ids 1 to 6, with text equal to the id.
    for (int i = 1; i <= 6; ++i) {
        editor::TreeRow r;
        r.id = i;
        r.leaf = true;
        r.exported = i != 4; // the fourth row is left out: five remain
        r.text = QString::number(i);
        tree.push_back(r);
    }
    editor::MatrixGrid grid;
    // Three columns with ids 7 to 9. setCell's first argument is the column number answerString
    // takes, and its second is the tree row id.
    grid.setLayout(1, QString(), tree, {{7, "A", true}, {8, "B", true}, {9, "C", true}});
    grid.setCell(1, 1, "+");
    grid.setCell(1, 3, "-");
    // Row 4 is not exported, so this "x" never appears in any string.
    grid.setCell(1, 4, "x"); // not exported: no place in the string
    grid.setCell(3, 2, "  "); // blanks only
    grid.setCell(3, 5, "ő"); // a Latin-2 letter
    grid.setCell(3, 6, "+-");

    // answerRows keeps the exported leaves in tree order: ids 1, 2, 3, 5, 6.
    const std::vector<int> rows = exports::answerRows(tree, grid);
    QCOMPARE(rows.size(), std::size_t(5));
    QCOMPARE(exports::answerString(grid, rows, 1), QString("+?-??"));
    QCOMPARE(exports::answerString(grid, rows, 2), QString("?????"));
    // Trace for column 3: rows 1 and 3 are unset and the blank-only row 2 counts as unset, all
    // "?". Row 5 gives "ő". For "+-" in row 6 only the first character appears.
    QCOMPARE(exports::answerString(grid, rows, 3), QString("???ő+"));

    // An exported option the grid has no row for (the tree changed): "?" in its place.
    editor::TreeRow extra;
    // Id 99 has no grid cell at all; the expected string shows it is still counted as exported and
    // answered "?".
    extra.id = 99;
    extra.leaf = true;
    tree.push_back(extra);
    const std::vector<int> more = exports::answerRows(tree, grid);
    QCOMPARE(exports::answerString(grid, more, 1), QString("+?-???"));
}

void TestWebExport::questionNumbering()
{
    // Key's tree has six nodes, of which node 3 is an unexported option.
    const Key key;
    const std::vector<exports::QuestionLine> lines = exports::questionLines(key.tree);
    // node, parent, leaf for each written line: the unexported option (node 3) is left out,
    // leaves count only the written ones.
    QStringList got;
    for (const auto &l : lines)
        got << QString("%1/%2/%3").arg(l.node).arg(l.parent).arg(l.leaf);
    // Leaf numbers count only written leaves: node 2 is the first, node 5 the second, node 6 the
    // third. Inner nodes 1 and 4 get 0.
    QCOMPARE(got, QStringList({"1/0/0", "2/1/1", "4/0/0", "5/4/2", "6/0/3"}));

    // An inner node without any exported option below it is not written; one whose own mark
    // is off but holds an exported option is.
    editor::TreeRows tree;
    // Adds a row with its parent, leaf flag and export mark; the other fields keep their defaults.
    auto add = [&tree](qint64 id, qint64 parent, bool leaf, bool exported) {
        editor::TreeRow r;
        r.id = id;
        r.parentId = parent;
        r.leaf = leaf;
        r.exported = exported;
        tree.push_back(r);
    };
    // Node 1 is marked exported, but its only leaf, node 2, is not, so neither is written.
    add(1, 0, false, true);
    add(2, 1, true, false);
    // Node 3 is unmarked but holds the exported leaf 5 through node 4, so 3, 4 and 5 are written,
    // and 5 gets leaf number 1.
    add(3, 0, false, false);
    add(4, 3, false, true);
    add(5, 4, true, true);
    got.clear();
    for (const auto &l : exports::questionLines(tree))
        got << QString("%1/%2/%3").arg(l.node).arg(l.parent).arg(l.leaf);
    QCOMPARE(got, QStringList({"3/0/0", "4/3/0", "5/4/1"}));
}

void TestWebExport::serverListParsing()
{
    // CRLF and LF both end a line and the empty line is skipped. Id 0 is accepted. Only the first
    // "=" splits, so "7=a=b" keeps "a=b" as the name.
    const auto entries = exports::parseServerList("12=Quercus robur\r\n\n0=Nova species\n7=a=b\n");
    QCOMPARE(entries.size(), std::size_t(3));
    QCOMPARE(entries[0].id, 12);
    QCOMPARE(entries[0].name, QString("Quercus robur"));
    QCOMPARE(entries[1].id, 0);
    QCOMPARE(entries[2].name, QString("a=b"));

    // Each rejected line: a non-numeric id, a negative id, no "=", a leading space. The 1-based
    // line number is part of the message, and only its start is compared.
    const struct {
        const char *text;
        const char *message;
    } bad[] = {
        {"x=Quercus", "A szerver fajlistájának 1. sora hibás: \"x=Quercus\". "},
        {"1=A\n-3=Quercus", "A szerver fajlistájának 2. sora hibás: \"-3=Quercus\". "},
        {"Quercus robur", "A szerver fajlistájának 1. sora hibás: \"Quercus robur\". "},
        {" 4=Quercus", "A szerver fajlistájának 1. sora hibás: \" 4=Quercus\". "},
    };
    for (const auto &b : bad) {
        try {
            exports::parseServerList(QString::fromUtf8(b.text));
            // Reached only when no WebExportError was thrown, failing with the offending text.
            QFAIL(b.text);
        } catch (const exports::WebExportError &e) {
            QVERIFY2(e.message().startsWith(QString::fromUtf8(b.message)), qPrintable(e.message()));
        }
    }
}

void TestWebExport::pictureSizes_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("thumb");
    QTest::addColumn<QSize>("big");
    // The thumbnail fits a 120 box and the big picture a 240 box, each keeping the aspect ratio.
    QTest::newRow("800x600") << QSize(800, 600) << QSize(120, 90) << QSize(240, 180);
    QTest::newRow("small ones are enlarged") << QSize(60, 40) << QSize(120, 80) << QSize(240, 160);
    QTest::newRow("upright") << QSize(300, 400) << QSize(90, 120) << QSize(180, 240);
    // Non-whole sizes are truncated: 333 * 120 / 1000 = 39.96 gives 39, and 333 * 240 / 1000 =
    // 79.92 gives 79.
    QTest::newRow("truncated") << QSize(1000, 333) << QSize(120, 39) << QSize(240, 79);
    QTest::newRow("square") << QSize(50, 50) << QSize(120, 120) << QSize(240, 240);
}

void TestWebExport::pictureSizes()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, thumb);
    QFETCH(QSize, big);
    const QByteArray jpeg = pictures::encodeJpeg(photofiles::quadrants(photo.width(), photo.height()), 90);
    // fittedJpeg also reports the size it produced, checked both as reported and as decoded.
    const exports::JpegOut t = exports::fittedJpeg(jpeg, 120);
    QCOMPARE(t.size, thumb);
    QCOMPARE(pictures::decodeJpeg(t.bytes, pictures::Colours::Full).size(), thumb);
    QCOMPARE(pictures::decodeJpeg(exports::fittedJpeg(jpeg, 240).bytes, pictures::Colours::Full).size(), big);
    // fullJpeg keeps the photo's own size; squareJpeg gives 72x72 whatever the input's shape.
    QCOMPARE(pictures::decodeJpeg(exports::fullJpeg(jpeg).bytes, pictures::Colours::Full).size(), photo);
    QCOMPARE(pictures::decodeJpeg(exports::squareJpeg(jpeg).bytes, pictures::Colours::Full).size(), QSize(72, 72));
    // The thumbnail is the picture itself: its top left quarter stays red.
    const QImage small = pictures::decodeJpeg(t.bytes, pictures::Colours::Full);
    // For 120x90 the rectangle is the top-left 30x22 pixels.
    const QColor c = meanColour(small, QRect(0, 0, thumb.width() / 4, thumb.height() / 4));
    QVERIFY2(c.red() > 170 && c.green() < 80 && c.blue() < 80, qPrintable(c.name()));
}

void TestWebExport::squareIsCutFromTheCentreInFullColour()
{
    // Covers landscape, portrait and a photo larger than 800 wide, so the crop is not tied to one
    // size.
    for (const QSize size : {QSize(800, 600), QSize(600, 800), QSize(1600, 1200)}) {
        const QByteArray jpeg = pictures::encodeJpeg(bandedPhoto(size.width(), size.height()), 95);
        const QImage square = pictures::decodeJpeg(exports::squareJpeg(jpeg).bytes, pictures::Colours::Full);
        QCOMPARE(square.size(), QSize(72, 72));
        // Only the green centre: no red or blue band at any edge.
        for (const QRect &edge : {QRect(0, 0, 3, 72), QRect(69, 0, 3, 72), QRect(0, 0, 72, 3), QRect(0, 69, 72, 3)}) {
            const QColor c = meanColour(square, edge);
            QVERIFY2(c.green() > 150 && c.red() < 90 && c.blue() < 90, qPrintable(c.name()));
        }
    }
    // Full colour: a smooth gradient keeps far more than 256 colours.
    QImage gradient(300, 300, QImage::Format_RGB32);
    // Red follows x, green follows y and blue follows x+y. The divisor 598 = 2 * 299 makes blue
    // reach 255 only at the bottom-right pixel.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            gradient.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 299, (x + y) * 255 / 598));
    const QImage square = pictures::decodeJpeg(exports::squareJpeg(pictures::encodeJpeg(gradient, 95)).bytes,
                                               pictures::Colours::Full);
    QSet<QRgb> colours;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x)
            colours.insert(square.pixel(x, y));
    // More than 1000 distinct colours rules out a 256-colour palette anywhere on the way.
    QVERIFY2(colours.size() > 1000, qPrintable(QString::number(colours.size())));
}

void TestWebExport::scriptsOfARealKey()
{
    Key key;
    NoProgress progress;
    // key.chosen() is the file the user picks; the scripts are named from its scriptBase.
    const exports::WebExportResult r = exports::writeWebExport(key.db.db, key.db.ro, key.input(), key.chosen(), progress);
    // Two taxa are written; the unexported third column's taxon is not counted.
    QCOMPARE(r.taxa, 2);
    QCOMPARE(r.photos, 3);
    QCOMPARE(r.questions, 5);

    const QString base = key.exportFolder() + "/kulcs.sql";
    QCOMPARE(text(base), kKeyScript);
    QCOMPARE(text(base + "2"), kBom + kQuercusInsert + "\r\n" + kFagusInsert + "\r\n");
    QCOMPARE(text(base + "2u"), kBom + kQuercusUpdate + "\r\n" + kFagusUpdate + "\r\n");
    QCOMPARE(text(base + "3"), kQuestionScript);
    // The "2pu" script is written only in server list mode.
    QVERIFY(!QFileInfo::exists(base + "2pu"));
    // Only the scripts and the picture folders; no temporary file is left.
    QDir dir(key.exportFolder());
    // Hidden is included so that a leftover dot-file would also show here.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             QStringList({"ad", "bfoto", "foto", "hint", "kulcs.sql", "kulcs.sql2", "kulcs.sql2u", "kulcs.sql3"}));

    // Progress: one step per column and per written question, on the scale of all nodes and
    // columns; a repaint chance after every column; the window gone at the end.
    QCOMPARE(progress.maximum, 6 + 3);
    QCOMPARE(progress.last, 3 + 5);
    // One repaint chance per column, three in all.
    QCOMPARE(progress.alives, 3);
    QCOMPARE(progress.ended, 1);

    // A second export over the first: the same files, overwritten.
    exports::writeWebExport(key.db.db, key.db.ro, key.input(), key.exportFolder() + "/kulcs.sql", progress);
    QCOMPARE(text(base), kKeyScript);
    QCOMPARE(text(base + "3"), kQuestionScript);
}

void TestWebExport::picturesOfARealKey()
{
    Key key;
    NoProgress progress;
    exports::writeWebExport(key.db.db, key.db.ro, key.input(), key.chosen(), progress);
    auto sizeOf = [&key](const QString &file) {
        const QByteArray bytes = readAll(key.exportFolder() + "/" + file);
        // A missing or empty file gives an invalid QSize, which can never equal an expected size.
        return bytes.isEmpty() ? QSize() : pictures::decodeJpeg(bytes, pictures::Colours::Full).size();
    };
    const struct {
        const char *file;
        QSize size;
    } expected[] = {
        {"foto/12.jpg", {120, 90}},   {"bfoto/12.jpg", {800, 600}},  {"ad/12.jpg", {72, 72}},
        {"foto/15.jpg", {120, 80}},   {"bfoto/15.jpg", {60, 40}},    {"ad/15.jpg", {72, 72}},
        {"foto/9.jpg", {90, 120}},    {"bfoto/9.jpg", {300, 400}},   {"ad/9.jpg", {72, 72}},
        {"foto/empty.jpg", {120, 80}}, {"bfoto/empty.jpg", {240, 160}}, {"ad/empty.jpg", {72, 72}},
        {"hint/2.jpg", {120, 60}},
    };
    // Each photo yields three pictures: a foto thumbnail fitted to 120, a bfoto picture and a
    // 72x72 ad square. The placeholder's bfoto is 240x160.
    for (const auto &e : expected)
        QVERIFY2(sizeOf(QString::fromLatin1(e.file)) == e.size, e.file);
    // The unexported taxon's photo gets no picture; the folders hold nothing else.
    QCOMPARE(QDir(key.exportFolder() + "/foto").entryList(QDir::Files, QDir::Name),
             QStringList({"12.jpg", "15.jpg", "9.jpg", "empty.jpg"}));
    QCOMPARE(QDir(key.exportFolder() + "/hint").entryList(QDir::Files), QStringList({"2.jpg"}));
    // The full-size picture is the photo: red band left, green centre.
    const QImage big = pictures::decodeJpeg(readAll(key.exportFolder() + "/bfoto/12.jpg"), pictures::Colours::Full);
    // Rectangles inside the 800x600 bfoto/12.jpg: one in the left band, one in the centre.
    QVERIFY(meanColour(big, QRect(10, 250, 60, 100)).red() > 170);
    QVERIFY(meanColour(big, QRect(350, 250, 100, 100)).green() > 150);
}

void TestWebExport::serverListMode()
{
    Key key;
    NoProgress progress;
    exports::WebExportInput in = key.input();
    in.serverListMode = true;
    // Fagus appears twice (40 and 42), Tilia is not in the key, and Quercus carries id 0.
    in.serverList = "40=Fagus sylvatica\n41=Tilia cordata\n0=Quercus robur\n42=Fagus sylvatica\n";
    const exports::WebExportResult r = exports::writeWebExport(key.db.db, key.db.ro, in, key.chosen(), progress);
    // Quercus matched list id 0: insert; Fagus matched 40: update; the rest is deleted.
    QCOMPARE(text(key.exportFolder() + "/kulcs.sql2pu"),
             kBom + kQuercusInsert + "\r\n" + kFagusUpdate + "\r\n" + "delete from taxon where taxon_id=41;\r\n" +
                 "delete from taxon where taxon_id=42;\r\n");
    // The entries that were left are joined with "\n", without a trailing newline.
    QCOMPARE(r.serverListLeft, QString("41=Tilia cordata\n42=Fagus sylvatica"));
    // "2" and "2u" as without the list.
    QCOMPARE(text(key.exportFolder() + "/kulcs.sql2"), kBom + kQuercusInsert + "\r\n" + kFagusInsert + "\r\n");
}

void TestWebExport::failedPhotoLeavesThePreviousScripts()
{
    Key key;
    NoProgress progress;
    exports::writeWebExport(key.db.db, key.db.ro, key.input(), key.chosen(), progress);
    const QString base = key.exportFolder() + "/kulcs.sql";
    QMap<QString, QByteArray> before;
    // Byte snapshot of the four scripts from the successful first export.
    for (const QString suffix : {"", "2", "2u", "3"})
        before[suffix] = readAll(base + suffix);

    // A photo that cannot be decoded, and a changed group name, after the first export.
    key.db.exec("update photos set photo_photo='not a picture' where photo_id=15");
    exports::WebExportInput in = key.input();
    // A changed group name would alter kulcs.sql if it were written, so equal bytes afterwards
    // show it was not touched.
    in.groupName = "Más név";
    try {
        exports::writeWebExport(key.db.db, key.db.ro, in, key.chosen(), progress);
        QFAIL("the export went through");
    } catch (const exports::WebExportError &e) {
        QVERIFY2(e.message().startsWith("A(z) Quercus robur taxon 15 azonosítójú fotója nem olvasható: "), qPrintable(e.message()));
    }
    for (const QString suffix : {"", "2", "2u", "3"})
        QVERIFY2(readAll(base + suffix) == before[suffix], qPrintable(suffix));
    // The progress window is closed as often as it was opened, even on the failing path.
    QCOMPARE(progress.ended, progress.begun);
    // Hidden is included so that a temporary script file left by the failed run would be caught.
    QCOMPARE(QDir(key.exportFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"kulcs.sql", "kulcs.sql2", "kulcs.sql2u", "kulcs.sql3"}));

    // Through the dialog flow: the message in the error box, no "kesz".
    ScriptedDialogs dialogs;
    // ScriptedDialogs answers the save-file prompt with this path and expects one error box.
    dialogs.answerSaveFile(key.chosen());
    dialogs.expectError();
    // The flow reports the failure by returning false after showing the exception's message.
    QVERIFY(!exports::ExportToMysql(key.db.db, key.db.ro, in, false, dialogs, progress));
    QVERIFY(dialogs.lastText().contains("15 azonosítójú fotója"));
}

void TestWebExport::checksBeforeWriting()
{
    struct Case {
        const char *name;
        std::function<void(Key &, exports::WebExportInput &)> spoil;
        QString messageStart;
    };
    // Each case spoils one precondition on a fresh Key, before anything is written.
    const Case cases[] = {
        {"no placeholder",
         [](Key &k, exports::WebExportInput &) { QFile::remove(k.placeholder); },
         "A helyettesítő kép ("},
        {"placeholder not a picture",
         [](Key &k, exports::WebExportInput &) {
             QFile f(k.placeholder);
             f.open(QIODevice::WriteOnly);
             // The placeholder file still exists but is empty, so it is rejected as a picture, not
             // as a missing file.
             f.write("");
         },
         "A helyettesítő kép ("},
        {"a file where a folder belongs",
         [](Key &k, exports::WebExportInput &) {
             // A plain file named bfoto sits where the picture folder has to be created.
             QDir().mkpath(k.exportFolder());
             QFile f(k.exportFolder() + "/bfoto");
             f.open(QIODevice::WriteOnly);
         },
         "A(z) "},
        {"a bad server list line",
         [](Key &, exports::WebExportInput &in) {
             in.serverListMode = true;
             in.serverList = "12=Quercus robur\nabc=Fagus";
         },
         "A szerver fajlistájának 2. sora hibás"},
    };
    for (const Case &c : cases) {
        Key key;
        exports::WebExportInput in = key.input();
        c.spoil(key, in);
        NoProgress progress;
        try {
            exports::writeWebExport(key.db.db, key.db.ro, in, key.chosen(), progress);
            QFAIL(c.name);
        } catch (const exports::WebExportError &e) {
            QVERIFY2(e.message().startsWith(c.messageStart), qPrintable(QString(c.name) + ": " + e.message()));
            // Only this case also checks the end of the message, which names the folder that could
            // not be made.
            if (QString(c.name) == "a file where a folder belongs")
                QVERIFY2(e.message().endsWith("bfoto mappa nem hozható létre."), qPrintable(e.message()));
        }
        // Nothing written: no script, no picture, not even the progress window.
        QVERIFY2(QDir(key.exportFolder()).entryList({"*.sql*"}, QDir::Files | QDir::Hidden).isEmpty(), c.name);
        QVERIFY2(QDir(key.exportFolder() + "/foto").entryList(QDir::Files).isEmpty(), c.name);
        // Every check fails before the progress window opens.
        QCOMPARE(progress.begun, 0);
    }
}

void TestWebExport::dialogFlow()
{
    Key key;
    NoProgress progress;
    {
        // The grid is out of date: refused before any question.
        ScriptedDialogs dialogs;
        dialogs.expectError();
        // The true argument marks the grid as out of date; only the error box is shown and no file
        // is asked for.
        QVERIFY(!exports::ExportToMysql(key.db.db, key.db.ro, key.input(), true, dialogs, progress));
        QCOMPARE(dialogs.texts(), QStringList({"Nincs betöltött aktuális határozó-táblázat!"}));
    }
    {
        // A grid of another group counts as out of date too.
        editor::MatrixGrid other;
        // The key's own grid is laid out for group 1; a grid for group 2 is refused in the same
        // way.
        other.setLayout(2, QString(), key.tree, {});
        exports::WebExportInput in = key.input();
        in.grid = &other;
        ScriptedDialogs dialogs;
        dialogs.expectError();
        QVERIFY(!exports::ExportToMysql(key.db.db, key.db.ro, in, false, dialogs, progress));
        QCOMPARE(dialogs.texts(), QStringList({"Nincs betöltött aktuális határozó-táblázat!"}));
    }
    {
        // Cancelled: nothing written.
        ScriptedDialogs dialogs;
        // An empty answer stands for cancelling the prompt: the flow returns false and creates no
        // export folder.
        dialogs.answerSaveFile(QString());
        QVERIFY(!exports::ExportToMysql(key.db.db, key.db.ro, key.input(), false, dialogs, progress));
        QCOMPARE(dialogs.texts(), QStringList({"Válassza ki a mentendő file nevét!"}));
        QVERIFY(!QFileInfo::exists(key.exportFolder()));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answerSaveFile(key.chosen());
        dialogs.expectInformation();
        exports::WebExportInput in = key.input();
        in.serverListMode = true;
        in.serverList = "5=Quercus robur\n6=Tilia cordata";
        QString left = "unchanged";
        // The last argument receives serverListLeft; Quercus matched 5, so only the Tilia entry is
        // left.
        QVERIFY(exports::ExportToMysql(key.db.db, key.db.ro, in, false, dialogs, progress, &left));
        QCOMPARE(dialogs.texts(), QStringList({"Válassza ki a mentendő file nevét!", "kesz"}));
        QCOMPARE(left, QString("6=Tilia cordata"));
        QCOMPARE(text(key.exportFolder() + "/kulcs.sql"), kKeyScript);
    }
}

void TestWebExport::secondExportRefusedWhileOneRuns()
{
    // The progress window lets the window system in after each column: a click there must
    // not start a second export inside the first.
    class Reentering : public NoProgress {
    public:
        std::function<void()> once;
        // Runs the stored callback once, inside the first export's repaint chance after a column.
        void alive() override
        {
            NoProgress::alive();
            // std::exchange clears the callback before calling it, so an alive() reached during
            // the nested call does not run it again.
            if (once)
                std::exchange(once, nullptr)();
        }
    };
    Key key;
    Reentering progress;
    ScriptedDialogs dialogs;
    // Starts true so that the check below proves the nested call really returned false.
    bool inner = true;
    progress.once = [&] {
        NoProgress other;
        inner = exports::ExportToMysql(key.db.db, key.db.ro, key.input(), false, dialogs, other);
    };
    // Queued in the order they arise: the save prompt, the error for the nested attempt, then the
    // outer export's information box.
    dialogs.answerSaveFile(key.chosen());
    dialogs.expectError();
    dialogs.expectInformation();
    QVERIFY(exports::ExportToMysql(key.db.db, key.db.ro, key.input(), false, dialogs, progress));
    QVERIFY(!inner);
    QCOMPARE(dialogs.texts(),
             QStringList({"Válassza ki a mentendő file nevét!", "Egy webes exportálás már folyamatban van.", "kesz"}));
    // Afterwards a new export runs again.
    dialogs.answerSaveFile(QString());
    QVERIFY(!exports::ExportToMysql(key.db.db, key.db.ro, key.input(), false, dialogs, progress));
    QCOMPARE(dialogs.texts().size(), 4);
}

void TestWebExport::placeholderBesideTheProgram()
{
    // The build puts a drawn placeholder beside the programs: a JPEG with more than one colour.
    const QString path = QCoreApplication::applicationDirPath() + "/empty.jpg";
    const QByteArray bytes = readAll(path);
    QVERIFY2(!bytes.isEmpty(), qPrintable(path));
    const QImage img = pictures::decodeJpeg(bytes, pictures::Colours::Full);
    QVERIFY(img.width() >= 120 && img.height() >= 90);
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.pixel(x, y) & 0xF0F0F0);
    QVERIFY2(colours.size() >= 3, qPrintable(QString::number(colours.size())));
    Key key;
    exports::WebExportInput in = key.input();
    in.placeholder = path;
    NoProgress progress;
    exports::writeWebExport(key.db.db, key.db.ro, in, key.chosen(), progress);
    // The program's own placeholder goes through the same square cut as the test placeholder.
    QCOMPARE(pictures::decodeJpeg(readAll(key.exportFolder() + "/ad/empty.jpg"), pictures::Colours::Full).size(), QSize(72, 72));
}

// Runs the slots under a QCoreApplication, so no window system is needed. The moc include is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestWebExport)
#include "tst_webexport.moc"
