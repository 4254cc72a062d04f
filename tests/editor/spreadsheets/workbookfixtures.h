/*
 * Builders and checks shared by the workbook tests. exchangeWorkbook gives one sample book whose
 * rows each exercise a writing rule, and rowsOf and trimmed turn sheets into comparable rows of
 * texts, trimmed modelling what the reader drops. writeZip, zipPart, xlsxParts and odsParts build
 * and open zip packages through minizip, so tests can hand the reader parts the library's writer
 * never made. typedFods, typedExpected, convertWithLibreOffice and parseCsv serve runs through an
 * external LibreOffice and its CSV output. The helpers check with QVERIFY and QCOMPARE, which on
 * failure return only from the helper, so they belong inside test functions.
 */
#pragma once
// Fixtures of the workbook tests: the exchange workbook with Hungarian letters and the
// characters XML and CSV treat specially, hand-built zip packages, and LibreOffice run
// headless in a profile of its own.

#include "editor/spreadsheets/workbook.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <unzip.h>
#include <zip.h>

namespace fixtures {

// Fill of the heading cells; tests compare written styles with it.
inline const QColor kSilver = QColor(0xC0, 0xC0, 0xC0);

// Rows of texts, as a sheet reads back.
using Rows = QList<QStringList>;

inline Rows rowsOf(const workbook::Sheet &sheet)
{
    // Every row from 0 to rowCount() - 1 in order, empty rows included.
    Rows rows;
    for (int r = 0; r < sheet.rowCount(); ++r)
        rows.append(sheet.row(r));
    return rows;
}

// What a written sheet reads back as: trailing empty cells and rows fall away.
inline Rows trimmed(Rows rows)
{
    // Example: {{"a", "", ""}, {}, {"", "b"}, {""}, {}} becomes {{"a"}, {}, {"", "b"}}; inner
    // empty rows and leading empty cells stay.
    for (QStringList &row : rows)
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

// A taxon-list-like sheet and matrix-like rows: Hungarian letters, ' " & < >, spaces that
// XML would fold, a tab, a line break, texts that look like numbers, dates and formulas,
// an empty cell, an empty row, and styled empty cells at a row's end.
inline workbook::Workbook exchangeWorkbook()
{
    // Rows by index: 0 bold silver headings at 400 pixels for A to D; 1 a URL with & and the
    // special characters; 2 leading, doubled and trailing spaces; 3 empty; 4 a line break and an
    // empty cell; 5 texts that look like a formula, numbers, a date, a boolean and a percentage; 6
    // a styled cell; 7 a heading and two styled empty cells. Tests depend on these positions, such
    // as row 7 in roundTrip and the 27 values in xlsxPackage.
    workbook::Workbook book;
    book.author = QStringLiteral("ZEPRA Ravarorud határozó keretrendszer");
    workbook::Sheet &s = book.sheet;
    s.title = QStringLiteral("Fajok listája");
    const workbook::CellStyle heading{true, kSilver};
    for (const char *text : {"Latin név", "Magyar név", "URL", "Leírás"})
        s.addCell(QString::fromUtf8(text), heading, 400);
    s.addRow();
    for (const char *text : {"Quercus robur", "kocsányos tölgy", "https://example.org/q?a=1&b=2",
                             "Árvíztűrő tükörfúrógép: ' \" & < > ŐőŰű"})
        s.addCell(QString::fromUtf8(text));
    s.addRow();
    for (const char *text : {"   válasz három szóközzel", "két  szóköz", "vég szóköz ", " egy"})
        s.addCell(QString::fromUtf8(text));
    s.addRow();   // empty row inside the sheet
    s.addRow();
    for (const char *text : {"első sor\nmásodik sor", "", "ÁÉÍÓÖŐÚÜŰ áéíóöőúüű", "x"})
        s.addCell(QString::fromUtf8(text));
    s.addRow();
    for (const char *text : {"=1+1", "0123", "1.50", "2024-03-05", "TRUE", "12%"})
        s.addCell(QString::fromUtf8(text));
    s.addRow();
    // Giving column A a width again overrides the 400 set in row 0, so the written file has A at
    // 300 and B to D at 400.
    s.addCell(QStringLiteral("   Levél alakja"), workbook::CellStyle{true, kSilver}, 300);
    for (const char *text : {"+", "-", "?", "0"})
        s.addCell(QString::fromUtf8(text));
    s.addRow();
    s.addCell(QStringLiteral("Kérdés"), workbook::CellStyle{true, kSilver});
    // Filled but not bold and empty; on reading both cells must vanish from the row's end.
    s.addCell(QString(), workbook::CellStyle{false, kSilver});
    s.addCell(QString(), workbook::CellStyle{false, kSilver});
    return book;
}

// A zip package from parts in the given order; `stored` parts are not compressed.
inline void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts, const QStringList &stored = {})
{
    // Parts are added in list order, each deflated at level 6 unless named in `stored`, where
    // method and level are both 0; ODS tests name "mimetype" there so it leads the archive
    // uncompressed.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    QVERIFY(zip);
    for (const auto &[name, data] : parts) {
        const bool store = stored.contains(name);
        zip_fileinfo info{};
        QCOMPARE(zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       store ? 0 : Z_DEFLATED, store ? 0 : 6, 0),
                 ZIP_OK);
        QCOMPARE(zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())), ZIP_OK);
        QCOMPARE(zipCloseFileInZip(zip), ZIP_OK);
    }
    QCOMPARE(zipClose(zip, nullptr), ZIP_OK);
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file, so only the
    // caller's comparison catches a failed read.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Creates or truncates the file; a failed open or a short write fails the calling test, though
    // the caller keeps running.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// One part of a zip package, unpacked; empty when it is missing.
inline QByteArray zipPart(const QString &path, const QString &part)
{
    // A missing file, a missing part or a failed open all give an empty array; the lookup is
    // case-sensitive, and a read error ends the loop with whatever was unpacked so far.
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return {};
    QByteArray data;
    if (unzLocateFile(zip, part.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        int n;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

// The minimal parts of an XLSX package around one sheet XML.
inline QList<QPair<QString, QByteArray>> xlsxParts(const QByteArray &sheetXml, const QByteArray &sharedStrings = {},
                                                  const QByteArray &styles = {}, const QByteArray &workbookPr = {})
{
    // Only the parts and relationships the reader follows are present, and [Content_Types].xml
    // declares no types. The workbook has one sheet, "Első", at xl/worksheets/sheet1.xml, which
    // badFiles_data swaps by that name; shared strings and styles, with their relationships, are
    // added only when given.
    QList<QPair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("[Content_Types].xml"),
                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    parts.append({QStringLiteral("_rels/.rels"),
                  "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                  "</Relationships>"});
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.isEmpty())
        rels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"/xl/styles.xml\"/>";
    rels += "</Relationships>";
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    // workbookPr goes before <sheets>, as "<workbookPr date1904=\"1\"/>" does in xlsxDate1904.
    parts.append({QStringLiteral("xl/workbook.xml"),
                  "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + workbookPr
                      + "<sheets><sheet name=\"Első\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                  "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                      + sheetXml + "</sheetData></worksheet>"});
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          + sharedStrings + "</sst>"});
    if (!styles.isEmpty())
        parts.append({QStringLiteral("xl/styles.xml"),
                      "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          + styles + "</styleSheet>"});
    return parts;
}

// The minimal parts of an ODS package around the rows of one table.
inline QList<QPair<QString, QByteArray>> odsParts(const QByteArray &tableXml, const QByteArray &manifestExtra = {})
{
    // mimetype comes first and content.xml second, which odsCellTexts relies on when it edits
    // parts[1]; there is no styles.xml or meta.xml. manifestExtra goes inside the content.xml file
    // entry, where badFiles_data puts its encryption data.
    QList<QPair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"});
    parts.append({QStringLiteral("content.xml"),
                  "<?xml version=\"1.0\"?><office:document-content "
                  "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                  "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                  "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                  "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
                  "<office:body><office:spreadsheet><table:table table:name=\"Első\">"
                      + tableXml + "</table:table></office:spreadsheet></office:body></office:document-content>"});
    parts.append({QStringLiteral("META-INF/manifest.xml"),
                  "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                  "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">"
                      + manifestExtra + "</manifest:file-entry></manifest:manifest>"});
    return parts;
}

// ---------------------------------------------------------------------------------------
// LibreOffice

// A flat ODS document for LibreOffice to save as XLSX and ODS: typed cells (numbers, a date,
// formulas with number and text results, a percentage, a boolean), a merged heading,
// styled empty cells, a multi-line cell, leading spaces, repeated rows, a second sheet.
inline QByteArray typedFods()
{
    // The first table has a heading spanned over three columns with two covered cells, styled
    // empty cells at the ends of rows 1, 3 and 6, a row repeated twice, and a value -0.000123
    // whose shown text is "x"; the second table holds one cell.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:meta><meta:initial-creator>Kovács Éva</meta:initial-creator></office:meta>
<office:automatic-styles>
<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:percentage-style style:name="N2"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
<number:boolean-style style:name="N3"><number:boolean/></number:boolean-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
<style:style style:name="ce4" style:family="table-cell"><style:table-cell-properties fo:background-color="#c0c0c0"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Típusok">
<table:table-row>
 <table:table-cell table:number-columns-spanned="3" table:number-rows-spanned="1" office:value-type="string"><text:p>Összevont fejléc</text:p></table:table-cell><table:covered-table-cell table:number-columns-repeated="2"/>
 <table:table-cell table:style-name="ce4" table:number-columns-repeated="3"/>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p><text:s text:c="3"/>válasz</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="1.5"><text:p>1.5</text:p></table:table-cell>
 <table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2024-03-05"><text:p>2024-03-05</text:p></table:table-cell>
 <table:table-cell table:formula="of:=[.B2]*2" office:value-type="float" office:value="24"><text:p>24</text:p></table:table-cell>
 <table:table-cell table:formula="of:=&quot;ab&quot;&amp;&quot;c&quot;" office:value-type="string" office:string-value="abc"><text:p>abc</text:p></table:table-cell>
 <table:table-cell table:style-name="ce2" office:value-type="percentage" office:value="0.25"><text:p>25%</text:p></table:table-cell>
 <table:table-cell table:style-name="ce3" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>egy</text:p><text:p>kettő</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="-0.000123"><text:p>x</text:p></table:table-cell>
</table:table-row>
<table:table-row><table:table-cell table:style-name="ce4" table:number-columns-repeated="4"/></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string" table:number-columns-repeated="2"><text:p>ism</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>&apos;&quot;&amp;&lt;&gt; ŐőŰű</text:p></table:table-cell><table:table-cell table:style-name="ce4" table:number-columns-repeated="5"/></table:table-row>
</table:table>
<table:table table:name="Második"><table:table-row><table:table-cell office:value-type="string"><text:p>második</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
)";
}

inline Rows typedExpected()
{
    // The first table only, as it reads back: covered and styled empty cells vanish, row 3 of
    // styled cells only is {}, the repeated row gives two rows, typed cells read as their values
    // (0.25, TRUE, -0.000123) and two paragraphs join with a line break.
    return {
        {"Összevont fejléc"},
        {"   válasz", "12", "1.5", "2024-03-05", "24", "abc", "0.25", "TRUE", "egy\nkettő", "-0.000123"},
        {},
        {"ism", "ism"},
        {"ism", "ism"},
        {"'\"&<> ŐőŰű"},
    };
}

// Runs one headless LibreOffice over several files with one target format, in a profile of
// its own under `profile`. Fails the test when LibreOffice is missing or does not finish.
inline void convertWithLibreOffice(const QString &profile, const QString &filter, const QStringList &files,
                                   const QString &outDir)
{
    // soffice is searched for on PATH; when it is absent the test fails with the setup hint.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QVERIFY2(!soffice.isEmpty(), "LibreOffice (soffice) is not installed: run scripts/setup.sh");
    QProcess process;
    // UserInstallation takes the profile directory as a file URL, so this instance keeps its
    // settings and locks apart from the user's usual profile.
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                     QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir};
    args += files;
    // Output and errors are merged so the failure message can show everything LibreOffice printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, args);
    QVERIFY2(process.waitForStarted(), "LibreOffice did not start");
    // After 120000 ms the process is killed and waited for before the test fails, so no instance
    // is left holding the profile.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("LibreOffice did not finish in 120 s");
    }
    // A crash and a non-zero exit code both fail, with the merged output as the message.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(process.readAll())));
}

// LibreOffice's CSV (comma, double quote, UTF-8) as rows of texts.
inline Rows parseCsv(const QByteArray &bytes)
{
    // Fields split at commas outside quotes; inside quotes a doubled quote stands for one quote,
    // and commas and line breaks are kept. CR LF counts as one line end. Example: 'a,"x""y"' CR LF
    // 'b' gives {{"a", "x\"y"}, {"b"}}. An empty line gives a row with one empty text, which
    // trimmed() turns into {}.
    const QString text = QString::fromUtf8(bytes);
    Rows rows;
    QStringList row;
    QString field;
    // `any` records that some text or a quote was seen, so an input of just "" (one quoted empty
    // field) still yields one row with one empty text.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else {
            field += c;
            any = true;
        }
    }
    // The last line needs no line end: leftover text or fields finish a row, while a final newline
    // leaves nothing and adds no extra row; empty input gives no rows.
    if (!field.isEmpty() || !row.isEmpty() || (any && rows.isEmpty()))
        rows.append(row << field);
    return rows;
}

} // namespace fixtures
