// The workbook library on real files: round trips of both formats, what the written
// packages hold, the cell text rules on hand-made XLSX and ODS parts, and bad files.
#include "editor/spreadsheets/workbook.h"
#include "tests/editor/spreadsheets/workbookfixtures.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace fixtures;
using workbook::Error;
using workbook::Format;

namespace {

// Runs the action and returns the message of the workbook Error it throws, or an empty QString
// when the action returns normally; any other exception type is not caught here and reaches the
// test framework, so it is never mistaken for a refused file.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

// Little-endian field of a zip header.
void put32(QByteArray &data, qsizetype at, quint32 value)
{
    // Lowest byte first: the value 100 at `at` becomes the bytes 0x64, 0, 0, 0. Zip headers store
    // their sizes this way, so the bomb rows in badFiles_data use this to overwrite the declared
    // uncompressed size.
    for (int i = 0; i < 4; ++i)
        data[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Offsets of the local and the central header of a named entry.
QPair<qsizetype, qsizetype> headersOf(const QByteArray &zip, const QByteArray &name)
{
    // A value stays -1 when the name is not found; callers index with the result unchecked, so the
    // named entry must exist in the package.
    qsizetype l = -1, c = -1;
    // The file name of a local header follows its 30 fixed bytes, so a signature that happens to
    // occur inside compressed data is passed over when no matching name follows it. Only the first
    // matching header is taken.
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        if (zip.mid(at + 30, name.size()) == name) {
            l = at;
            break;
        }
    // In a central header the fixed part is 46 bytes, so the name starts at at + 46.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        if (zip.mid(at + 46, name.size()) == name) {
            c = at;
            break;
        }
    return {l, c};
}

} // namespace

// The test slots share one temporary directory, so each slot picks its own file names; rows of
// badFiles that reuse a name such as "cut.xlsx" each write the file fresh before reading it.
class TestWorkbook : public QObject {
    Q_OBJECT

private:
    // Removed with every file written in it when the test object is destroyed; initTestCase stops
    // the run if it could not be created.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Only the exact lower-case ".ods" suffix selects ODS; upper case, a further suffix after it,
    // or no suffix at all falls back to XLSX.
    void formatFollowsTheExtension()
    {
        QCOMPARE(workbook::formatOf(QStringLiteral("a.ods")), Format::Ods);
        QCOMPARE(workbook::formatOf(QStringLiteral("a.xlsx")), Format::Xlsx);
        QCOMPARE(workbook::formatOf(QStringLiteral("a.ODS")), Format::Xlsx);
        QCOMPARE(workbook::formatOf(QStringLiteral("a.ods.bak")), Format::Xlsx);
        QCOMPARE(workbook::formatOf(QStringLiteral("a")), Format::Xlsx);
    }

    // Each text is the shortest one that parses back to the same double: 0.1 + 0.2 needs 17
    // significant digits, 1e20 switches to exponent form while 123456789012345 stays plain, and
    // negative zero prints as "0" without a sign.
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 12.0 << "12";
        QTest::newRow("fraction") << 1.5 << "1.5";
        QTest::newRow("negative") << -0.000123 << "-0.000123";
        QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("large integer") << 123456789012345.0 << "123456789012345";
        QTest::newRow("huge") << 1e20 << "1e+20";
        QTest::newRow("tiny") << 1.5e-7 << "1.5e-07";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
    }

    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(workbook::numberText(value)), text);
        QCOMPARE(std::stod(workbook::numberText(value)), value);
    }

    // addCell before any addRow lands in row 0, and each addRow starts a new row, so the two calls
    // below leave row 1 empty and put "ő" into row 2. Reads outside the sheet, such as row -1 or
    // column 5, give an empty QString instead of failing.
    void sheetBuilding()
    {
        workbook::Sheet s;
        QCOMPARE(s.rowCount(), 0);
        QCOMPARE(s.cell(0, 0), QString());
        s.addCell(QStringLiteral("a"), {true, kSilver}, 300);
        s.addCell(QStringLiteral("b"));
        s.addRow();
        s.addRow();
        s.addCell(QStringLiteral("ő"), {}, 35);
        QCOMPARE(s.rowCount(), 3);
        QCOMPARE(s.row(0), QStringList({"a", "b"}));
        QCOMPARE(s.cellCount(1), 0);
        QCOMPARE(s.cell(2, 0), QStringLiteral("ő"));
        QCOMPARE(s.cell(2, 5), QString());
        QCOMPARE(s.cell(-1, 0), QString());
        QVERIFY(s.cellStyle(0, 0) == (workbook::CellStyle{true, kSilver}));
        QVERIFY(s.cellStyle(0, 1) == workbook::CellStyle{});
        QCOMPARE(s.columnWidth(0), 35);   // the later width of column A wins
        // A column never given a width reports 0; columnCount follows the longest row, two cells
        // here.
        QCOMPARE(s.columnWidth(1), 0);
        QCOMPARE(s.columnCount(), 2);
    }

    // ---------------------------------------------------------------------------------
    // Round trips

    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << QStringLiteral("round.xlsx");
        QTest::newRow("ods") << QStringLiteral("round.ods");
    }

    // The exchange workbook fills rows 0 to 7; the added row becomes row 8 and holds a tab and a
    // CR LF line end, which the two formats bring back differently.
    void roundTrip()
    {
        QFETCH(QString, file);
        workbook::Workbook book = exchangeWorkbook();
        book.sheet.addRow();
        book.sheet.addCell(QStringLiteral("tab\tköz"));
        book.sheet.addCell(QStringLiteral("sor\r\nvég"));
        workbook::writeWorkbook(book, path(file));
        const workbook::Workbook read = workbook::readWorkbook(path(file));
        QCOMPARE(read.sheetCount, 1);
        QCOMPARE(read.author, book.author);
        QCOMPARE(read.sheet.title, QStringLiteral("Fajok listája"));
        // trimmed() drops the trailing styled empty cells of row 7 but keeps the empty row 3
        // inside the sheet, matching what the reader returns.
        Rows expected = trimmed(rowsOf(book.sheet));
        expected.last()[1] = QStringLiteral("sor\nvég");   // a line is a line, however it ended
        if (file.endsWith(QLatin1String(".xlsx")))
            expected.last()[1] = QStringLiteral("sor\r\nvég");   // XLSX keeps the carriage return
        QCOMPARE(rowsOf(read.sheet), expected);
        // The styled empty cells at the end of the last matrix row add nothing.
        QCOMPARE(read.sheet.cellCount(7), 1);
    }

    void largeRoundTrip_data() { roundTrip_data(); }

    // 350 rows of 300 columns make 105000 cells; wherever (r + c) % 7 is 0 the cell is empty,
    // which puts empty cells both inside rows and at some row ends, and every cell of row 0
    // carries the bold silver style.
    void largeRoundTrip()
    {
        // Past the constant-memory threshold of the XLSX writer: inline strings, streamed.
        QFETCH(QString, file);
        workbook::Workbook book;
        for (int r = 0; r < 350; ++r) {
            book.sheet.addRow();
            for (int c = 0; c < 300; ++c)
                book.sheet.addCell((r + c) % 7 ? QStringLiteral("%1:%2 őű").arg(r).arg(c) : QString(),
                                   r == 0 ? workbook::CellStyle{true, kSilver} : workbook::CellStyle{});
        }
        workbook::writeWorkbook(book, path(QStringLiteral("large_") + file));
        const workbook::Workbook read = workbook::readWorkbook(path(QStringLiteral("large_") + file));
        // Against the trimmed rows this checks that inner empty cells come back as "" while
        // trailing ones vanish.
        QCOMPARE(rowsOf(read.sheet), trimmed(rowsOf(book.sheet)));
        // Only the XLSX file is checked for inline strings; the ODS file is checked by the read
        // alone.
        if (file.endsWith(QLatin1String(".xlsx")))
            QVERIFY(zipPart(path(QStringLiteral("large_") + file), QStringLiteral("xl/worksheets/sheet1.xml")).contains("t=\"inlineStr\""));
    }

    // The device overload is given the format explicitly, as a buffer has no file name whose
    // extension could choose it; its bytes come from a file written through the path overload, so
    // both readers meet the same package.
    void readsFromADevice()
    {
        workbook::writeWorkbook(exchangeWorkbook(), path(QStringLiteral("device.ods")));
        QBuffer buffer;
        buffer.setData(readAll(path(QStringLiteral("device.ods"))));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const workbook::Workbook read = workbook::readWorkbook(&buffer, Format::Ods);
        QCOMPARE(rowsOf(read.sheet), trimmed(rowsOf(exchangeWorkbook().sheet)));
    }

    // ---------------------------------------------------------------------------------
    // The written packages

    void xlsxPackage()
    {
        const QString file = path(QStringLiteral("package.xlsx"));
        workbook::writeWorkbook(exchangeWorkbook(), file);
        const QByteArray sheet = zipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        // 400 pixels for columns A to D, then A is set to 300 by the matrix-like row.
        const QRegularExpression col(QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
        QList<QRegularExpressionMatch> cols;
        for (auto it = col.globalMatch(QString::fromUtf8(sheet)); it.hasNext();)
            cols.append(it.next());
        // Exactly two col elements: column A alone at 300 pixels, then B to D together (min 2, max
        // 4) still at the 400 set by the heading row.
        QCOMPARE(cols.size(), 2);
        QCOMPARE(cols[0].captured(1), QStringLiteral("1"));
        QCOMPARE(cols[0].captured(2), QStringLiteral("1"));
        // The file's width includes the cell padding; ECMA-376 turns it back into pixels for
        // the 7-pixel digits of the default font.
        const auto pixels = [](double width) { return int(std::floor((256 * width + std::floor(128 / 7.0)) / 256 * 7)); };
        // For example a stored width of 1 gives floor((256 + 18) / 256 * 7) = floor(7.49) = 7
        // pixels, since floor(128 / 7.0) is 18.
        QCOMPARE(pixels(cols[0].captured(3).toDouble()), 300);
        QCOMPARE(cols[1].captured(1), QStringLiteral("2"));
        QCOMPARE(cols[1].captured(2), QStringLiteral("4"));
        QCOMPARE(pixels(cols[1].captured(3).toDouble()), 400);
        // The heading style must show up as a bold font and a solid fill whose opaque colour
        // matches kSilver.
        const QByteArray styles = zipPart(file, QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains("<b/>"));
        QVERIFY(styles.contains("<fgColor rgb=\"FFC0C0C0\"/>"));
        QVERIFY(styles.contains("patternType=\"solid\""));
        QVERIFY(zipPart(file, QStringLiteral("docProps/core.xml")).contains("<dc:creator>ZEPRA Ravarorud határozó keretrendszer</dc:creator>"));
        QVERIFY(zipPart(file, QStringLiteral("xl/workbook.xml")).contains("name=\"Fajok listája\""));
        // Every cell with a value a string cell, the numbers-looking texts included.
        int values = 0;
        for (auto it = QRegularExpression(QStringLiteral("<c ([^>]*)><v>")).globalMatch(QString::fromUtf8(sheet)); it.hasNext(); ++values)
            QVERIFY(it.next().captured(1).contains(QStringLiteral("t=\"s\"")));
        QCOMPARE(values, 27);
    }

    void odsPackage()
    {
        const QString file = path(QStringLiteral("package.ods"));
        workbook::writeWorkbook(exchangeWorkbook(), file);
        const QByteArray bytes = readAll(file);
        // The mimetype first, stored, without an extra field: its text at byte 38.
        QCOMPARE(bytes.left(4), QByteArray("PK\x03\x04"));
        // Byte 8 is the compression method (0 means stored), byte 26 the name length (8 for
        // "mimetype") and byte 28 the extra field length; after the 30 fixed bytes and the 8-byte
        // name the text begins at 38.
        QCOMPARE(int(bytes[8]), 0);
        QCOMPARE(int(bytes[26]), 8);
        QCOMPARE(int(bytes[28]), 0);
        QCOMPARE(bytes.mid(30, 8), QByteArray("mimetype"));
        QCOMPARE(bytes.mid(38, 46), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
        // Widths go out at 96 pixels per inch with four decimals: 300 / 96 = 3.125 and 400 / 96 =
        // 4.1667.
        const QByteArray content = zipPart(file, QStringLiteral("content.xml"));
        QVERIFY(content.contains("style:column-width=\"3.1250in\""));   // 300 px
        QVERIFY(content.contains("style:column-width=\"4.1667in\""));   // 400 px
        QVERIFY(content.contains("fo:font-weight=\"bold\""));
        QVERIFY(content.contains("fo:background-color=\"#c0c0c0\""));
        // Runs of spaces become text:s elements: three leading spaces are one element with c="3",
        // of two inner spaces the first stays literal and the second becomes <text:s/>, and a
        // trailing space is an element too; a line break splits the cell into two paragraphs.
        QVERIFY(content.contains("<text:p><text:s text:c=\"3\"/>válasz három szóközzel</text:p>"));
        QVERIFY(content.contains("<text:p>két <text:s/>szóköz</text:p>"));
        QVERIFY(content.contains("<text:p>vég szóköz<text:s/></text:p>"));
        QVERIFY(content.contains("<text:p>első sor</text:p><text:p>második sor</text:p>"));
        QVERIFY(content.contains("table:name=\"Fajok listája\""));
        // The apostrophe and quote of row 1 may be written escaped or literal, so any of these
        // forms passes.
        QVERIFY(content.contains("&apos;") || content.contains("' \"") || content.contains("&quot;"));
        const QByteArray meta = zipPart(file, QStringLiteral("meta.xml"));
        QVERIFY(meta.contains("<meta:initial-creator>ZEPRA Ravarorud határozó keretrendszer</meta:initial-creator>"));
        QVERIFY(meta.contains("<dc:creator>ZEPRA Ravarorud határozó keretrendszer</dc:creator>"));
        // The manifest must list the package root and each of the three XML parts, and styles.xml
        // must exist with some content.
        const QByteArray manifest = zipPart(file, QStringLiteral("META-INF/manifest.xml"));
        for (const char *entry : {"manifest:full-path=\"/\"", "manifest:full-path=\"content.xml\"",
                                  "manifest:full-path=\"styles.xml\"", "manifest:full-path=\"meta.xml\""})
            QVERIFY2(manifest.contains(entry), entry);
        QVERIFY(!zipPart(file, QStringLiteral("styles.xml")).isEmpty());
    }

    void tabsAsLibreOfficeWritesThem()
    {
        // LibreOffice writes a tab in a cell as <text:tab/>; so do we, and it reads back.
        workbook::Workbook book;
        book.sheet.addCell(QStringLiteral(" egy\tkettő"));
        workbook::writeWorkbook(book, path(QStringLiteral("tab.ods")));
        // The single leading space is written as <text:s/> as well, so XML does not fold it away,
        // and reading turns both elements back into a space and a tab.
        QVERIFY(zipPart(path(QStringLiteral("tab.ods")), QStringLiteral("content.xml"))
                    .contains("<text:p><text:s/>egy<text:tab/>kettő</text:p>"));
        QCOMPARE(workbook::readWorkbook(path(QStringLiteral("tab.ods"))).sheet.cell(0, 0), QStringLiteral(" egy\tkettő"));
    }

    void sheetTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("written");
        QTest::newRow("none") << QString() << QStringLiteral("Sheet1");
        QTest::newRow("forbidden characters") << QStringLiteral("a/b:c[d]*?\\") << QStringLiteral("a_b_c_d____");
        QTest::newRow("too long") << QString(40, u'ő') << QString(31, u'ő');
        QTest::newRow("apostrophes") << QStringLiteral("'idézet'") << QStringLiteral("idézet");
    }

    void sheetTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, written);
        // Both formats must apply the same title rules, so each row writes and reads one XLSX and
        // one ODS file, the same two files for every row.
        for (const QString &file : {QStringLiteral("title.xlsx"), QStringLiteral("title.ods")}) {
            workbook::Workbook book;
            book.sheet.title = title;
            book.sheet.addCell(QStringLiteral("x"));
            workbook::writeWorkbook(book, path(file));
            QCOMPARE(workbook::readWorkbook(path(file)).sheet.title, written);
        }
    }

    void writeFailures()
    {
        workbook::Workbook book = exchangeWorkbook();
        // The directory "nincs" does not exist in the temporary directory, so the target cannot be
        // opened and each format must report that the file cannot be written.
        for (const QString &file : {QStringLiteral("nincs/ilyen.xlsx"), QStringLiteral("nincs/ilyen.ods")}) {
            const QString message = messageOf([&] { workbook::writeWorkbook(book, path(file)); });
            QVERIFY2(message.contains(QStringLiteral("nem írható")), qPrintable(message));
        }
        // Excel holds 32767 characters in a cell; ODS has no such limit.
        book.sheet.addRow();
        book.sheet.addCell(QStringLiteral("x"));
        book.sheet.addCell(QString(40000, u'a'));
        // keep.xlsx holds other bytes beforehand; after the refused write it must still hold them,
        // and no hidden file matching ".*.part" may remain in the directory.
        const QString keep = path(QStringLiteral("keep.xlsx"));
        writeAll(keep, "régi tartalom");
        const QString message = messageOf([&] { workbook::writeWorkbook(book, keep); });
        // The added row has index 8 and the long text is its second cell; the message counts from
        // one, so it names row 9, cell 2, and 40000 is past the 32767 limit.
        QCOMPARE(message, QStringLiteral("A(z) 9. sor 2. cellája hosszabb 32767 karakternél; XLSX munkafüzetbe nem írható."));
        QCOMPARE(readAll(keep), QByteArray("régi tartalom"));   // the old file stays when writing fails
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral(".*.part")}, QDir::Hidden | QDir::Files).isEmpty());
        // The same book, long cell included, must write as ODS and read back all 40000 characters.
        workbook::writeWorkbook(book, path(QStringLiteral("long.ods")));
        QCOMPARE(workbook::readWorkbook(path(QStringLiteral("long.ods"))).sheet.cell(8, 1).size(), 40000);
    }

    // ---------------------------------------------------------------------------------
    // Cell texts of what other programs write

    void xlsxCellTexts()
    {
        // String 1 joins its rich-text runs and leaves out the phonetic rPh text; string 2 turns
        // _x000D_ into a carriage return, while _x005F_ stands for an underscore, so "_x0041_"
        // stays literal and is not decoded a second time.
        const QByteArray sst =
            "<si><t>egyszerű</t></si>"
            "<si><r><rPr><b/></rPr><t xml:space=\"preserve\">fél </t></r><r><t>kövér</t></r><rPh><t>fonetikus</t></rPh></si>"
            "<si><t>sor_x000D_vég _x005F_x0041_</t></si>";
        // Style index 1 uses built-in format 14, indexes 2 and 3 custom date codes, the second
        // with a locale prefix, and 4 a number code with a quoted unit that must not count as a
        // date; 5 and 6 use built-in formats 21 and 22, which read back as a time and as a date
        // with a time.
        const QByteArray styles =
            "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\.mm\\.dd\"/>"
            "<numFmt numFmtId=\"165\" formatCode=\"[$-40E]yyyy\\. mmmm d\\.\"/><numFmt numFmtId=\"166\" formatCode=\"#,##0 &quot;db&quot;\"/></numFmts>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
            "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
            "<xf numFmtId=\"166\"/><xf numFmtId=\"21\"/><xf numFmtId=\"22\"/></cellXfs>";
        // Row 1 skips E1; row 2's s="9" points past the seven cellXfs and leaves 7 a plain number;
        // row 3 uses cached formula results, booleans and an ISO date cell, while G3 (a formula
        // without value) and the styled empty H3 and I3 add nothing at the row's end. Rows 6 and 5
        // come out of order, and row 6's cells have no r attribute.
        const QByteArray sheet =
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
            "<c r=\"D1\" t=\"inlineStr\"><is><t>beágyazott &amp; &lt;jel&gt;</t></is></c>"
            "<c r=\"F1\" t=\"inlineStr\"><is><r><t>da</t></r><r><t>rab</t></r></is></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>12</v></c><c r=\"B2\"><v>1.5</v></c><c r=\"C2\" s=\"1\"><v>45356</v></c>"
            "<c r=\"D2\" s=\"2\"><v>45356</v></c><c r=\"E2\" s=\"3\"><v>45356.75</v></c><c r=\"F2\" s=\"4\"><v>1234</v></c>"
            "<c r=\"G2\" s=\"5\"><v>0.5</v></c><c r=\"H2\" s=\"6\"><v>45356.5</v></c><c r=\"I2\" s=\"9\"><v>7</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><f>B3*2</f><v>24</v></c><c r=\"B3\" t=\"str\"><f>\"ab\"&amp;\"c\"</f><v>abc</v></c>"
            "<c r=\"C3\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D3\" t=\"b\"><v>1</v></c><c r=\"E3\" t=\"b\"><v>0</v></c>"
            "<c r=\"F3\" t=\"d\"><v>2024-03-05T00:00:00</v></c><c r=\"G3\"><f>A1</f></c>"
            "<c r=\"H3\" s=\"1\"/><c r=\"I3\" s=\"2\"/></row>"
            "<row r=\"6\"><c t=\"inlineStr\"><is><t>A6</t></is></c><c t=\"inlineStr\"><is><t>B6</t></is></c></row>"
            "<row r=\"5\"><c r=\"C5\" t=\"inlineStr\"><is><t>később jött</t></is></c></row>";
        writeZip(path(QStringLiteral("typed.xlsx")), xlsxParts(sheet, sst, styles));
        const workbook::Workbook book = workbook::readWorkbook(path(QStringLiteral("typed.xlsx")));
        QCOMPARE(book.sheet.title, QStringLiteral("Első"));
        // Serial 45356 reads as 2024-03-05, so 45356.75 adds 18 hours and 45356.5 adds 12. Rows
        // follow their r numbers: missing row 4 is {}, row 5 comes before row 6 though it came
        // later in the file, and row 6's unaddressed cells fill A and B.
        const Rows expected{
            {"egyszerű", "fél kövér", "sor\rvég _x0041_", "beágyazott & <jel>", "", "darab"},
            {"12", "1.5", "2024-03-05", "2024-03-05", "2024-03-05 18:00:00", "1234", "12:00:00", "2024-03-05 12:00:00", "7"},
            {"24", "abc", "#DIV/0!", "TRUE", "FALSE", "2024-03-05"},
            {},
            {"", "", "később jött"},
            {"A6", "B6"},
        };
        QCOMPARE(rowsOf(book.sheet), expected);
    }

    // With date1904 set, serial 0 is 1904-01-01 and 43894 gives 2024-03-05, the same day that is
    // 45356 in the default system, 1462 days apart.
    void xlsxDate1904()
    {
        const QByteArray styles = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
        writeZip(path(QStringLiteral("1904.xlsx")),
                 xlsxParts("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>43894</v></c></row>", {}, styles,
                           "<workbookPr date1904=\"1\"/>"));
        QCOMPARE(workbook::readWorkbook(path(QStringLiteral("1904.xlsx"))).sheet.row(0),
                 QStringList({"1904-01-01", "2024-03-05"}));
    }

    void odsCellTexts()
    {
        // Row 1 tests text:s counts, paragraphs joined by line breaks, tab and line-break
        // elements, span and link text kept while the annotation is dropped, and typed cells read
        // from their office values rather than their shown texts, except the error cell, which
        // keeps its shown text. The twice-repeated row puts a spanned cell, its covered cell, then
        // x twice, and 16000 empty cells that add nothing.
        const QByteArray table =
            "<table:table-row>"
            "<table:table-cell office:value-type=\"string\"><text:p><text:s text:c=\"3\"/>válasz<text:s/></text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"string\"><text:p>egy</text:p><text:p>kettő<text:tab/>három<text:line-break/>négy</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"string\"><text:p>fél <text:span>kövér</text:span> <text:a>link</text:a></text:p>"
            "<office:annotation><text:p>megjegyzés</text:p></office:annotation></table:table-cell>"
            "<table:table-cell office:value-type=\"float\" office:value=\"12\"><text:p>12,00</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"><text:p>25%</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"currency\" office:value=\"1.5\"><text:p>1,50 Ft</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-05\"><text:p>márc. 5.</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-05T18:30:00\"><text:p>x</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"time\" office:time-value=\"PT36H05M30S\"><text:p>x</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"><text:p>HAMIS</text:p></table:table-cell>"
            "<table:table-cell table:formula=\"of:=&quot;a&quot;&amp;&quot;b&quot;\" office:value-type=\"string\" office:string-value=\"ab\"><text:p>ab</text:p></table:table-cell>"
            "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"
            "<table:table-cell table:number-columns-repeated=\"3\"/>"
            "</table:table-row>"
            "<table:table-row table:number-rows-repeated=\"2\">"
            "<table:table-cell office:value-type=\"string\" table:number-columns-spanned=\"2\"><text:p>ism</text:p></table:table-cell>"
            "<table:covered-table-cell/><table:table-cell office:value-type=\"string\" table:number-columns-repeated=\"2\"><text:p>x</text:p></table:table-cell>"
            "<table:table-cell table:number-columns-repeated=\"16000\"/></table:table-row>"
            "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
            "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>utolsó</text:p></table:table-cell></table:table-row>"
            "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>";
        // content.xml is parts[1] in odsParts; a second table is spliced in after the first, so
        // the book reports two sheets while `sheet` still holds the first one, "Első".
        auto parts = odsParts(table);
        parts[1].second.replace("</table:table></office:spreadsheet>",
                                "</table:table><table:table table:name=\"Második\"><table:table-row><table:table-cell "
                                "office:value-type=\"string\"><text:p>második</text:p></table:table-cell></table:table-row>"
                                "</table:table></office:spreadsheet>");
        // The mimetype part is stored uncompressed, as the ODS packages written by the library
        // keep it.
        writeZip(path(QStringLiteral("typed.ods")), parts, {QStringLiteral("mimetype")});
        const workbook::Workbook book = workbook::readWorkbook(path(QStringLiteral("typed.ods")));
        QCOMPARE(book.sheetCount, 2);
        QCOMPARE(book.sheet.title, QStringLiteral("Első"));
        // PT36H05M30S keeps its 36 hours instead of wrapping at a day. The three empty rows stay
        // as {} because "utolsó" follows them, while the final run of 1048570 empty rows, which
        // takes the row count past a million, adds nothing.
        const Rows expected{
            {"   válasz ", "egy\nkettő\thárom\nnégy", "fél kövér link", "12", "0.25", "1.5", "2024-03-05",
             "2024-03-05 18:30:00", "36:05:30", "FALSE", "ab", "#DIV/0!"},
            {"ism", "", "x", "x"},
            {"ism", "", "x", "x"},
            {}, {}, {},
            {"", "utolsó"},
        };
        QCOMPARE(rowsOf(book.sheet), expected);
    }

    // ---------------------------------------------------------------------------------
    // Bad files

    void badFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        // Good packages of both formats are written once into this function's own directory, and
        // the damaged rows are made from copies of their bytes.
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("good.xlsx")), ods = dir.filePath(QStringLiteral("good.ods"));
        workbook::writeWorkbook(exchangeWorkbook(), xlsx);
        workbook::writeWorkbook(exchangeWorkbook(), ods);
        const QByteArray goodXlsx = readAll(xlsx), goodOds = readAll(ods);
        // Writes the parts with any mimetype part stored and returns the zip bytes; made.zip is
        // removed first so each call starts from nothing.
        auto zipOf = [&](const QList<QPair<QString, QByteArray>> &parts) {
            const QString file = dir.filePath(QStringLiteral("made.zip"));
            QFile::remove(file);
            writeZip(file, parts, {QStringLiteral("mimetype")});
            return readAll(file);
        };
        const QString notXlsx = QStringLiteral("fájl nem XLSX munkafüzet"), notOds = QStringLiteral("fájl nem ODS munkafüzet");
        const QString damaged = QStringLiteral("sérült");

        // Each row expects only a fragment of the message: the empty-file text, the not-an-XLSX or
        // not-an-ODS text for foreign content under an extension, or the damaged text for broken
        // packages.
        QTest::newRow("empty xlsx") << "empty.xlsx" << QByteArray() << QStringLiteral("üres");
        QTest::newRow("empty ods") << "empty.ods" << QByteArray() << QStringLiteral("üres");
        QTest::newRow("text named .ods") << "text.ods" << QByteArray("Latin név;Magyar név\n") << notOds;
        QTest::newRow("text named .xlsx") << "text.xlsx" << QByteArray("<html></html>") << notXlsx;
        QTest::newRow("ods named .xlsx") << "ods.xlsx" << goodOds << notXlsx;
        QTest::newRow("xlsx named .ods") << "xlsx.ods" << goodXlsx << notOds;
        // Half an XLSX, or an ODS short by 30 bytes at its end, must be reported as damaged, not
        // as a foreign file.
        QTest::newRow("truncated xlsx") << "cut.xlsx" << goodXlsx.left(goodXlsx.size() / 2) << damaged;
        QTest::newRow("truncated ods") << "cut.ods" << goodOds.left(goodOds.size() - 30) << damaged;
        // Eight leading signature bytes and then 4096 zero bytes must be reported as password
        // protected, the same fragment as the flagged zip entry and the encrypted manifest below.
        QTest::newRow("encrypted xlsx") << "secret.xlsx"
                                        << QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(4096, '\0')
                                        << QStringLiteral("jelszóval védett");
        {
            QByteArray flagged = goodXlsx;
            // Bit 0 of the general purpose flag, at offset 6 of the local header and 8 of the
            // central one, marks an entry as encrypted; setting it on the sheet part alone must
            // make the whole file refused as password protected.
            const auto [local, central] = headersOf(flagged, "xl/worksheets/sheet1.xml");
            flagged[local + 6] = char(flagged[local + 6] | 1);
            flagged[central + 8] = char(flagged[central + 8] | 1);
            QTest::newRow("encrypted zip entry") << "flagged.xlsx" << flagged << QStringLiteral("jelszóval védett");
        }
        QTest::newRow("encrypted ods")
            << "secret.ods"
            << zipOf(odsParts("", "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/>"))
            << QStringLiteral("jelszóval védett");
        QTest::newRow("text document named .ods")
            << "text.ods"
            << zipOf({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                      {QStringLiteral("content.xml"), "<office:document-content/>"}})
            << notOds;
        {
            // A part that claims 3 GiB: refused before anything is unpacked.
            QByteArray bomb = goodXlsx;
            const auto [local, central] = headersOf(bomb, "xl/worksheets/sheet1.xml");
            // 3u << 30 is 3221225472 bytes; the uncompressed size sits at offset 22 of the local
            // header and 24 of the central one, and both are changed so the two copies agree.
            put32(bomb, local + 22, 3u << 30);
            put32(bomb, central + 24, 3u << 30);
            QTest::newRow("zip bomb, declared") << "bomb.xlsx" << bomb << QStringLiteral("túl nagy");
            // A part that claims little and unpacks to more: stopped at its claim.
            QByteArray liar = zipOf(xlsxParts(QByteArray(2 << 20, ' ')));
            const auto [l2, c2] = headersOf(liar, "xl/worksheets/sheet1.xml");
            put32(liar, l2 + 22, 100);
            put32(liar, c2 + 24, 100);
            QTest::newRow("zip bomb, understated") << "liar.xlsx" << liar << damaged;
        }
        // The v element is closed by </c>, so the sheet XML is not well formed.
        QTest::newRow("malformed sheet XML") << "xml.xlsx" << zipOf(xlsxParts("<row><c><v>1</c></row>")) << damaged;
        // Index 5 points past the only shared string, whose index is 0.
        QTest::newRow("missing shared string")
            << "sst.xlsx" << zipOf(xlsxParts("<row><c t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>")) << damaged;
        // XFE is one column past XFD, the last one allowed.
        QTest::newRow("column beyond XFD")
            << "wide.xlsx" << zipOf(xlsxParts("<row r=\"1\"><c r=\"XFE1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"))
            << QStringLiteral("túl nagy");
        // 1048576 rows of 16384 non-empty cells would expand to 17179869184 cells, and must be
        // refused as too large.
        QTest::newRow("repeated cells bomb")
            << "repeat.ods"
            << zipOf(odsParts("<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
                              "table:number-columns-repeated=\"16384\" office:value-type=\"string\"><text:p>x</text:p>"
                              "</table:table-cell></table:table-row>"))
            << QStringLiteral("túl nagy");
        // A single text:s asking for 2000000000 spaces must be refused as too long.
        QTest::newRow("space bomb")
            << "spaces.ods"
            << zipOf(odsParts("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>"
                              "<text:s text:c=\"2000000000\"/></text:p></table:table-cell></table:table-row>"))
            << QStringLiteral("túl hosszú");
        // Sheet XML cut where liborcus's parser would run past its end.
        const QByteArray head = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>";
        // Each XML ends inside an entity, an attribute value, a comment, CDATA, a tag, an end tag
        // or the XML declaration; each replaces the whole sheet part and must give the damaged
        // message.
        const QList<QPair<const char *, QByteArray>> cuts{
            {"cut after an entity", head + "a &lt;&amp;"},
            {"cut in a value with an entity", head + "x</t></is></c><c r=\"B1&amp;"},
            {"cut in a single-quoted value", head + "x</t></is></c><c r='B1&amp;"},
            {"cut in an entity", head + "a &am"},
            {"cut in a comment", head + "<!-- a -"},
            {"cut in CDATA", head + "<![CDATA[ a ]"},
            {"cut in a tag", head + "x</t></is></c><c r"},
            {"cut in an end tag", head + "x</t"},
            {"cut in the declaration", "<?xml version=\"1.0\" encoding=\"UTF&amp;"},
        };
        for (const auto &[name, xml] : cuts) {
            auto parts = xlsxParts("");
            for (auto &part : parts)
                if (part.first == QLatin1String("xl/worksheets/sheet1.xml"))
                    part.second = xml;
            QTest::newRow(name) << "cut.xlsx" << zipOf(parts) << damaged;
        }
        // A package holding only the mimetype, without content.xml, is not an ODS workbook.
        QTest::newRow("no content") << "nocontent.ods"
                                    << zipOf({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"}})
                                    << notOds;
    }

    void badFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // The bytes are written under the row's own file name because its extension chooses the
        // reader.
        writeAll(path(file), bytes);
        const QString got = messageOf([&] { workbook::readWorkbook(path(file)); });
        QVERIFY2(got.contains(message), qPrintable(QStringLiteral("'%1' does not say '%2'").arg(got, message)));
    }

    void missingFile()
    {
        const QString got = messageOf([&] { workbook::readWorkbook(path(QStringLiteral("nincs.xlsx"))); });
        // The whole message is compared, with the path in the platform's native separators.
        QCOMPARE(got, QStringLiteral("A(z) %1 fájl nem nyitható meg.").arg(QDir::toNativeSeparators(path(QStringLiteral("nincs.xlsx")))));
    }

    // Inputs that made the reader fail other than with an Error (fuzzing found them); each
    // is a damaged workbook and must be refused as one.
    void fuzzRegressions_data()
    {
        QTest::addColumn<QString>("file");
        // QFINDTESTDATA looks the directory up among the test data locations; an empty directory
        // fails the data function, so the regression rows cannot disappear unnoticed.
        const QDir dir(QFINDTESTDATA("fuzz_regressions"));
        const QStringList files = dir.entryList(QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }

    void fuzzRegressions()
    {
        QFETCH(QString, file);
        const QString message = messageOf([&] { workbook::readWorkbook(file); });
        // Any result other than an Error with the damaged fragment fails, a normal return
        // included, as that gives an empty message.
        QVERIFY2(message.contains(QStringLiteral("sérült")), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
