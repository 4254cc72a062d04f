// ODS: content.xml read with liborcus's SAX parser; written as an OpenDocument package with
// QXmlStreamWriter, zipped by minizip (see setZipDevice for why not QuaZip).
//
// liborcus's own ODS import (its import_factory interfaces) is not used for reading: the
// Debian version drops the spaces written as <text:s/> (the leading spaces of the matrix's
// answer rows), all but the last line of a multi-line cell, the text results of formulas,
// boolean, percentage, currency and time cells, and repeated rows.

#include "editor/spreadsheets/workbook.h"
#include "editor/spreadsheets/workbook_internal.h"
#include "editor/spreadsheets/workbook_xml.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <functional>

namespace workbook {

namespace {

// Reads the first table of an ODS package's content.xml into a Sheet and writes a Workbook back as
// a zipped OpenDocument spreadsheet. On reading, readOds checks the mimetype, the presence of
// content.xml and the manifest's encryption marks, takes the author from meta.xml, then streams
// content.xml through ContentHandler, which feeds cells to a SheetBuilder, and calls finish()
// last. On writing, writeOds opens a QSaveFile, puts a minizip archive over it, adds the stored
// mimetype first, streams content.xml through ChunkedSink into one ZipEntry, then adds styles,
// meta and manifest, and commits only after the archive closes cleanly.
constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kMetaNs = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kCalcExtNs = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
constexpr char kMimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

// Namespace ids interned once per read; handlers compare element namespaces against them, so both
// parses must use the same repository these ids came from.
struct Namespaces {
    explicit Namespaces(orcus::xmlns_repository &repository)
        : office(internNamespace(repository, kOfficeNs)), table(internNamespace(repository, kTableNs)), text(internNamespace(repository, kTextNs)),
          meta(internNamespace(repository, kMetaNs)), dc(internNamespace(repository, kDcNs)), calcext(internNamespace(repository, kCalcExtNs))
    {
    }
    orcus::xmlns_id_t office, table, text, meta, dc, calcext;
};

// "PT12H30M00S", "-PT1H", "P1DT2H": the time text, or empty when it is no duration.
std::string durationText(std::string_view text)
{
    // Reads the ISO 8601 duration form of time-value: an optional '-', then 'P', then number-unit
    // pairs, with 'T' switching to the time part. D, H, M (after T only) and S are summed as
    // seconds. For example, "P1DT2H30M" gives 86400 + 7200 + 1800 = 95400 seconds for timeText.
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    if (i >= text.size() || text[i++] != 'P')
        return {};
    double total = 0;
    bool inTime = false;
    while (i < text.size()) {
        if (text[i] == 'T') {
            inTime = true;
            ++i;
            continue;
        }
        const size_t start = i;
        // Only digits and dots make the number; the unit letter after it is checked below.
        while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
            ++i;
        double value;
        // A number must be followed by a unit letter, so a text that ends in digits ("PT5") is
        // refused here.
        if (i >= text.size() || !parseDouble(text.substr(start, i - start), value))
            return {};
        switch (text[i++]) {
        case 'D':
            total += value * 86400;
            break;
        case 'H':
            total += value * 3600;
            break;
        // Before 'T' an 'M' means months, which have no fixed length in seconds, so such a
        // duration is no time.
        case 'M':
            if (!inTime)
                return {};
            total += value * 60;
            break;
        case 'S':
            total += value;
            break;
        // Years ('Y'), weeks ('W') and any other letter also give no time.
        default:
            return {};
        }
    }
    // The negated comparison also refuses NaN and infinity, and the bound keeps llround within
    // long long.
    if (!(total < 1e12))
        return {};
    // Rounded to whole seconds: "PT1.6S" becomes 2, and "-PT1H" becomes -3600 before timeText.
    const long long seconds = std::llround(total);
    return timeText(negative ? -seconds : seconds);
}

// SAX handler for content.xml. Each context (spreadsheet, table, row, cell, paragraph, ignored
// subtree) is remembered by the depth at which its element opened, with 0 for not inside. Only the
// first table directly in office:spreadsheet is read; every such table raises sheetCount. Rows and
// cells are counted by position with their repeat attributes, giving m_row and m_column.
class ContentHandler : public SaxHandler {
public:
    ContentHandler(const Namespaces &ns, SheetBuilder &builder, Workbook &book)
        : m_ns(ns), m_builder(builder), m_book(book)
    {
    }

    void start_element(const orcus::sax_ns_parser_element &e)
    {
        // Raised before the checks, so each stored depth equals the depth of the element that
        // opened the context.
        ++m_depth;
        // Nothing inside an ignored subtree is interpreted, so nested tables or annotations cannot
        // open contexts.
        if (m_ignoreDepth) {
        } else if (m_cellDepth) {
            startInCell(e);
        } else if (m_rowDepth) {
            // Only direct children of the row are cells; covered cells, hidden under a merged one,
            // still take a column so the cells after them keep their places.
            if (e.ns == m_ns.table && (e.name == "table-cell" || e.name == "covered-table-cell") && m_depth == m_rowDepth + 1)
                startCell();
        } else if (m_tableDepth) {
            // No depth test here: rows nested in table-row-group or table-header-rows are read as
            // rows too.
            if (e.ns == m_ns.table && e.name == "table-row")
                startRow();
        } else if (m_spreadsheetDepth) {
            if (e.ns == m_ns.table && e.name == "table" && m_depth == m_spreadsheetDepth + 1) {
                if (++m_book.sheetCount == 1) {
                    m_tableDepth = m_depth;
                    // The tab name is taken here, while the start element's attributes can still
                    // be looked up.
                    m_book.sheet.title = QString::fromUtf8(attr(m_ns.table, "name").data(),
                                                           qsizetype(attr(m_ns.table, "name").size()));
                }
            }
        } else if (e.ns == m_ns.office && e.name == "spreadsheet") {
            m_spreadsheetDepth = m_depth;
            spreadsheet = true;
        }
        attributesDone();
    }

    void end_element(const orcus::sax_ns_parser_element &)
    {
        // The tests run from the innermost context outward, and only the context opened at this
        // depth is closed. An ignored element inside a paragraph thus clears only m_ignoreDepth.
        if (m_depth == m_ignoreDepth)
            m_ignoreDepth = 0;
        else if (m_depth == m_paragraphDepth)
            m_paragraphDepth = 0;
        else if (m_depth == m_cellDepth)
            endCell();
        else if (m_depth == m_rowDepth)
            endRow();
        else if (m_depth == m_tableDepth)
            m_tableDepth = 0;
        else if (m_depth == m_spreadsheetDepth)
            m_spreadsheetDepth = 0;
        --m_depth;
    }

    void characters(std::string_view text, bool)
    {
        // Text counts only inside a cell paragraph and outside ignored elements; whitespace
        // between other elements is dropped.
        if (m_paragraphDepth && !m_ignoreDepth)
            append(text);
    }

    bool spreadsheet = false;

private:
    void append(std::string_view text)
    {
        // Checked on every addition, so an oversized cell fails as soon as it passes
        // kMaxCellBytes, before the rest of the part is read.
        if (std::int64_t(m_text.size() + text.size()) > kMaxCellBytes)
            cellTooLong();
        m_text.append(text);
    }

    void startInCell(const orcus::sax_ns_parser_element &e)
    {
        // Outside a paragraph, a direct text:p child starts one; any other element in the cell is
        // skipped whole. A second paragraph adds "\n" first, so paragraphs "a" and "b" give
        // "a\nb".
        if (!m_paragraphDepth) {
            // Only the cell's paragraphs are its text; annotations, shapes and the like not.
            if (e.ns == m_ns.text && e.name == "p" && m_depth == m_cellDepth + 1) {
                if (m_paragraphs++)
                    append("\n");
                m_paragraphDepth = m_depth;
            } else {
                m_ignoreDepth = m_depth;
            }
            return;
        }
        // Inside a paragraph, other text elements such as spans and links are not marked, so their
        // text is kept.
        if (e.ns == m_ns.text) {
            if (e.name == "s") {
                // Without text:c the element is one space; text:c="3" gives three.
                long long count = 1;
                parseInt(attr(m_ns.text, "c"), count);
                // A zero or negative count becomes 1. A huge one is capped just past the limit, so
                // it stays in range and still trips the check below.
                count = std::clamp<long long>(count, 1, kMaxCellBytes + 1);
                if (std::int64_t(m_text.size()) + count > kMaxCellBytes)
                    cellTooLong();
                m_text.append(size_t(count), ' ');
                // The element is marked ignored so that anything inside it adds nothing more.
                m_ignoreDepth = m_depth;
            } else if (e.name == "tab") {
                append("\t");
                m_ignoreDepth = m_depth;
            } else if (e.name == "line-break") {
                append("\n");
                m_ignoreDepth = m_depth;
            } else if (e.name == "note" || e.name == "ruby-text") {
                // Notes and ruby annotations are left out of the cell text.
                m_ignoreDepth = m_depth;
            }
        } else if (e.ns == m_ns.office && e.name == "annotation") {
            m_ignoreDepth = m_depth;
        }
    }

    void startRow()
    {
        // Capped at kMaxRows + 1 so that a repeat beyond the sheet still moves m_row past the
        // limit. Empty rows repeated a million times only advance the counter and store nothing.
        long long repeat = 1;
        parseInt(attr(m_ns.table, "number-rows-repeated"), repeat);
        m_rowRepeat = std::clamp<long long>(repeat, 1, kMaxRows + 1);
        m_rowDepth = m_depth;
        m_column = 0;
        m_rowHasContent = false;
    }

    void endRow()
    {
        // Only a row that stored a cell is repeated, so padded empty rows cost nothing.
        if (m_rowHasContent && m_rowRepeat > 1)
            m_builder.repeatRow(m_row, m_rowRepeat - 1);
        // m_row saturates at kMaxRows + 1 instead of growing; a cell arriving there is refused
        // when it is placed. For example, a row at 0 repeated 1048576 times leaves m_row at
        // 1048576.
        m_row = std::min<std::int64_t>(m_row + m_rowRepeat, kMaxRows + 1);
        m_rowDepth = 0;
    }

    // Copies the attribute text into the handler's own string, so the value is still at hand when
    // endCell runs.
    void keep(std::string &to, std::string_view value) { to.assign(value); }

    // Every value attribute is kept at the start tag; which one gives the text is decided at the
    // end tag, once the paragraphs are known.
    void startCell()
    {
        long long repeat = 1;
        parseInt(attr(m_ns.table, "number-columns-repeated"), repeat);
        m_columnRepeat = std::clamp<long long>(repeat, 1, kMaxColumns + 1);
        keep(m_valueType, attr(m_ns.office, "value-type"));
        keep(m_value, attr(m_ns.office, "value"));
        keep(m_dateValue, attr(m_ns.office, "date-value"));
        keep(m_timeValue, attr(m_ns.office, "time-value"));
        keep(m_booleanValue, attr(m_ns.office, "boolean-value"));
        // Tells a present empty string-value from an absent one: string-value="" gives an empty
        // cell, not the paragraph text.
        m_hasStringValue = hasAttr(m_ns.office, "string-value");
        keep(m_stringValue, attr(m_ns.office, "string-value"));
        // An error result is marked by calcext:value-type. Its shown text ("#DIV/0!") is used even
        // when office:value-type says float.
        m_error = attr(m_ns.calcext, "value-type") == "error";
        m_text.clear();
        m_paragraphs = 0;
        m_cellDepth = m_depth;
    }

    // The value attributes win over the shown text: numbers, percentages and currencies by
    // office:value, dates and times converted, booleans as TRUE or FALSE, and strings by
    // string-value when present. A missing type, or a value that does not parse, falls back to the
    // paragraphs. For example, value-type="percentage" value="0.25" shown as "25 %" gives "0.25".
    // The view points into a member or a literal and stays valid until the next cell starts.
    std::string_view cellText()
    {
        const std::string_view type = m_valueType;
        if (m_error || type.empty())
            return m_text;
        if (type == "float" || type == "percentage" || type == "currency") {
            double value;
            if (parseDouble(m_value, value))
                return m_scratch = numberText(value);
        } else if (type == "date") {
            m_scratch = isoDateText(m_dateValue);
            if (!m_scratch.empty())
                return m_scratch;
        } else if (type == "time") {
            m_scratch = durationText(m_timeValue);
            if (!m_scratch.empty())
                return m_scratch;
        } else if (type == "boolean") {
            // Both the word forms and the digit forms are accepted.
            if (m_booleanValue == "true" || m_booleanValue == "1")
                return "TRUE";
            if (m_booleanValue == "false" || m_booleanValue == "0")
                return "FALSE";
        } else if (type == "string" && m_hasStringValue) {
            return m_stringValue;
        }
        return m_text;
    }

    void endCell()
    {
        // The cell context closes before the text is placed, so later elements of the row are seen
        // as cells again.
        m_cellDepth = 0;
        const std::string_view text = cellText();
        if (!text.empty()) {
            // The text is stored once and its span is set at every repeated column, so a text
            // repeated 1000 times costs its bytes once.
            const SheetBuilder::Span span = m_builder.store(text);
            // The last column the repeat reaches is checked before any set, so a repeat running
            // past the limits is refused whole rather than placed in part.
            SheetBuilder::checkPlace(m_row, m_column + m_columnRepeat - 1);
            for (std::int64_t c = 0; c < m_columnRepeat; ++c)
                m_builder.set(m_row, m_column + c, span);
            m_rowHasContent = true;
        }
        // Empty cells still advance the column. Saturating at kMaxColumns + 1 keeps repeated empty
        // padding from overflowing the counter.
        m_column = std::min<std::int64_t>(m_column + m_columnRepeat, kMaxColumns + 1);
    }

    const Namespaces &m_ns;
    SheetBuilder &m_builder;
    Workbook &m_book;
    int m_depth = 0;
    int m_spreadsheetDepth = 0, m_tableDepth = 0, m_rowDepth = 0, m_cellDepth = 0, m_paragraphDepth = 0,
        m_ignoreDepth = 0;
    // m_row is the index of the current row, counting all earlier repeats; m_column is the next
    // free column in it.
    std::int64_t m_row = 0, m_column = 0, m_rowRepeat = 1, m_columnRepeat = 1;
    bool m_rowHasContent = false;
    std::string m_valueType, m_value, m_dateValue, m_timeValue, m_booleanValue, m_stringValue;
    bool m_hasStringValue = false, m_error = false;
    // m_text gathers the paragraphs of the current cell; m_scratch holds converted values that
    // cellText returns a view into.
    std::string m_text, m_scratch;
    int m_paragraphs = 0;
};

// meta.xml: the author
class MetaHandler : public SaxHandler {
public:
    explicit MetaHandler(const Namespaces &ns) : m_ns(ns) {}
    void start_element(const orcus::sax_ns_parser_element &e)
    {
        // Every element start ends the earlier target, so only text directly inside a creator
        // element is gathered. Text after a child element inside it is dropped.
        m_target = nullptr;
        if (e.ns == m_ns.meta && e.name == "initial-creator")
            m_target = &initialCreator;
        else if (e.ns == m_ns.dc && e.name == "creator")
            m_target = &creator;
        attributesDone();
    }
    void end_element(const orcus::sax_ns_parser_element &) { m_target = nullptr; }
    void characters(std::string_view text, bool)
    {
        // The size is tested before appending, so a name can pass 4096 bytes by one text chunk,
        // but no further.
        if (m_target && m_target->size() < 4096)
            m_target->append(text);
    }
    // readOds prefers initialCreator and falls back to creator.
    std::string initialCreator, creator;

private:
    const Namespaces &m_ns;
    std::string *m_target = nullptr;
};

} // namespace

// Refuses the package through refuse() when it is not an OpenDocument spreadsheet, and throws
// Error for encrypted or damaged parts.
Workbook readOds(Package &package)
{
    // The mimetype is optional, and a package without one is still tried. Any type that starts
    // with the spreadsheet type passes, so "...spreadsheet-template" is read too, while a text
    // document is refused.
    const QByteArray mimeType = package.read(QStringLiteral("mimetype"), kMaxSmallPartBytes, true);
    if (!mimeType.isEmpty() && !mimeType.trimmed().startsWith(kMimeType))
        package.refuse();
    if (!package.contains(QStringLiteral("content.xml")))
        package.refuse();
    const QByteArray manifest = package.read(QStringLiteral("META-INF/manifest.xml"), kMaxSmallPartBytes, true);
    // A plain byte search: any manifest entry with encryption data makes the parts unreadable.
    if (manifest.contains("encryption-data"))
        throw Error(QStringLiteral("A munkafüzet jelszóval védett; nem olvasható be."));

    // One repository serves both parses, since the Namespaces ids come from it.
    orcus::xmlns_repository repository;
    const Namespaces ns(repository);
    Workbook book;

    const QString metaPart = QStringLiteral("meta.xml");
    MetaHandler meta(ns);
    // meta.xml is optional; without it, both creator texts stay empty and the author is "".
    parseXml(package.readXml(metaPart, kMaxSmallPartBytes, true), metaPart, repository, meta);
    book.author = QString::fromStdString(meta.initialCreator.empty() ? meta.creator : meta.initialCreator);

    SheetBuilder builder(book.sheet);
    const QString contentPart = QStringLiteral("content.xml");
    {
        const XmlPart content = package.readXml(contentPart, kMaxPartBytes);
        ContentHandler handler(ns, builder, book);
        parseXml(content, contentPart, repository, handler);
        // A content.xml with no office:spreadsheet belongs to another kind of OpenDocument file.
        if (!handler.spreadsheet)
            package.refuse();   // a text document or the like
    }
    // Run once, after every cell of the part has been set.
    builder.finish();
    return book;
}

// ---------------------------------------------------------------------------------------
// Writing

namespace {

// Gathers the XML writer's many small writes into large ones for the zip entry.
class ChunkedSink : public QIODevice {
public:
    // writeData always reports the full size as written, so QXmlStreamWriter never sees a failure.
    // A failed target call is remembered in m_ok, and later chunks are not sent because the &&
    // skips the target.
    explicit ChunkedSink(std::function<bool(const QByteArray &)> target) : m_target(std::move(target))
    {
        // Room for one chunk plus one more ordinary write, so appending up to the chunk boundary
        // needs no reallocation.
        m_buffer.reserve(kChunk + 65536);
        // Opened at once: QIODevice refuses writes to a device that is not open.
        open(QIODevice::WriteOnly);
    }
    bool flushAll()
    {
        // After an earlier failure the rest of the buffer is dropped and false is returned.
        const bool ok = m_ok && (m_buffer.isEmpty() || m_target(m_buffer));
        m_buffer.clear();
        return ok;
    }
    bool failed() const { return !m_ok; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        m_buffer.append(data, size);
        if (m_buffer.size() >= kChunk) {
            m_ok = m_ok && m_target(m_buffer);
            m_buffer.clear();
        }
        return size;
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    std::function<bool(const QByteArray &)> m_target;
    QByteArray m_buffer;
    bool m_ok = true;
};

QString cannotWrite(const QString &fileName)
{
    // The one user message for every write failure of the file.
    return QStringLiteral("A(z) %1 fájl nem írható.").arg(shownName(fileName));
}

// One entry of the package being written, open for writing until close().
class ZipEntry {
public:
    // Opens the entry at once and throws when minizip refuses. A stored entry uses method 0 and
    // level 0; the others are deflated at the default level.
    ZipEntry(zipFile zip, const char *name, bool stored, const QString &fileName) : m_zip(zip), m_fileName(fileName)
    {
        zip_fileinfo info{};
        const QDateTime now = QDateTime::currentDateTime();
        info.tmz_date.tm_year = uInt(now.date().year());
        // minizip's date takes months 0-11, as struct tm does, and the year in full.
        info.tmz_date.tm_mon = uInt(now.date().month() - 1);
        info.tmz_date.tm_mday = uInt(now.date().day());
        info.tmz_date.tm_hour = uInt(now.time().hour());
        info.tmz_date.tm_min = uInt(now.time().minute());
        info.tmz_date.tm_sec = uInt(now.time().second());
        if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                  stored ? 0 : Z_DEFAULT_COMPRESSION, 0)
            != ZIP_OK)
            throw Error(cannotWrite(fileName));
    }
    // Closes an entry still open when an exception leaves its scope, so the archive itself can
    // still be closed. The result is ignored, since an error is already being thrown.
    ~ZipEntry()
    {
        if (m_open)
            zipCloseFileInZip(m_zip);
    }
    void write(const char *data, qint64 size)
    {
        while (size > 0) {
            // zipWriteInFileInZip takes an unsigned length, so large buffers go in pieces of at
            // most 1 GiB.
            const unsigned chunk = unsigned(std::min<qint64>(size, 1 << 30));
            if (zipWriteInFileInZip(m_zip, data, chunk) != ZIP_OK)
                throw Error(cannotWrite(m_fileName));
            data += chunk;
            size -= chunk;
        }
    }
    void close()
    {
        // Cleared before the call so a failed close is not tried again in the destructor.
        m_open = false;
        if (zipCloseFileInZip(m_zip) != ZIP_OK)
            throw Error(cannotWrite(m_fileName));
    }

private:
    zipFile m_zip;
    QString m_fileName;
    bool m_open = true;
};

// Writes one part held whole in memory as a complete entry.
void addEntry(zipFile zip, const char *name, const QByteArray &data, bool stored, const QString &fileName)
{
    ZipEntry entry(zip, name, stored, fileName);
    entry.write(data.constData(), data.size());
    entry.close();
}

// XML 1.0 cannot hold most control characters; they are left out.
bool isXmlChar(char16_t c)
{
    // Tab, LF, CR and everything from 0x20 up except U+FFFE and U+FFFF. Surrogate halves pass, so
    // both halves of a non-BMP character are kept.
    return c >= 0x20 ? (c < 0xFFFE) : (c == 0x09 || c == 0x0A || c == 0x0D);
}

// One cell's text as paragraphs: a line break starts a new paragraph, a tab is <text:tab/>,
// and spaces that XML readers would fold (at either end, or after another space) are
// <text:s/>.
class TextWriter {
public:
    explicit TextWriter(QXmlStreamWriter &xml) : m_xml(xml) {}

    void write(const QString &text)
    {
        // The fast path writes one text:p with the text as it stands.
        if (plain(text)) {
            m_xml.writeStartElement(m_p);
            m_xml.writeCharacters(text);
            m_xml.writeEndElement();
            return;
        }
        qsizetype start = 0;
        while (true) {
            qsizetype end = start;
            // LF and CR each end a paragraph, and CRLF counts once: "a\r\nb" gives two paragraphs,
            // "a\n\nb" three with an empty middle one.
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            paragraph(QStringView(text).mid(start, end - start));
            if (end >= text.size())
                break;
            start = end + 1;
            if (text[end] == u'\r' && start < text.size() && text[start] == u'\n')
                ++start;
        }
    }

private:
    // Most cells ("+", a name) need no spaces, tabs or lines of their own.
    static bool plain(const QString &text)
    {
        if (text.isEmpty() || text.front() == u' ' || text.back() == u' ')
            return false;
        char16_t previous = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Control characters (tabs and line breaks among them), U+FFFE, U+FFFF and double
            // spaces all need the slow path.
            if (u < 0x20 || u >= 0xFFFE || (u == u' ' && previous == u' '))
                return false;
            previous = u;
        }
        return true;
    }

    void paragraph(QStringView line)
    {
        m_xml.writeStartElement(m_p);
        m_run.clear();
        qsizetype i = 0;
        while (i < line.size()) {
            const QChar c = line[i];
            // Inside the line, a run of n spaces is one literal space and then text:s for the
            // other n - 1; at either end all n are text:s. For example, "a   b" gives "a ",
            // <text:s text:c="2"/>, "b", and " a" gives <text:s/>, "a".
            if (c == u' ') {
                qsizetype end = i;
                while (end < line.size() && line[end] == u' ')
                    ++end;
                const qsizetype count = end - i;
                const bool edge = i == 0 || end == line.size();
                if (!edge)
                    m_run.append(u' ');
                const qsizetype escaped = edge ? count : count - 1;
                if (escaped > 0) {
                    // The gathered text goes out first, so the elements keep their place in the
                    // line.
                    flush();
                    m_xml.writeStartElement(m_s);
                    if (escaped > 1)
                        m_xml.writeAttribute(m_c, QString::number(escaped));
                    m_xml.writeEndElement();
                }
                i = end;
                continue;
            }
            if (c == u'\t') {
                flush();
                // Any other character XML 1.0 cannot hold is dropped silently.
                m_xml.writeEmptyElement(m_tab);
            } else if (isXmlChar(c.unicode())) {
                m_run.append(c);
            }
            ++i;
        }
        flush();
        m_xml.writeEndElement();
    }

    void flush()
    {
        if (!m_run.isEmpty())
            m_xml.writeCharacters(m_run);
        m_run.clear();
    }

    QXmlStreamWriter &m_xml;
    QString m_run;
    const QString m_p = QStringLiteral("text:p"), m_s = QStringLiteral("text:s"), m_c = QStringLiteral("text:c"),
                  m_tab = QStringLiteral("text:tab");
};

// The named "Default" cell style that every ce automatic style names as its parent.
QByteArray stylesXml()
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-styles"));
    xml.writeNamespace(QString::fromLatin1(kOfficeNs), QStringLiteral("office"));
    xml.writeNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0"), QStringLiteral("style"));
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    xml.writeStartElement(QStringLiteral("office:styles"));
    xml.writeEmptyElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Default"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

QByteArray metaXml(const QString &author)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-meta"));
    xml.writeNamespace(QString::fromLatin1(kOfficeNs), QStringLiteral("office"));
    xml.writeNamespace(QString::fromLatin1(kMetaNs), QStringLiteral("meta"));
    xml.writeNamespace(QString::fromLatin1(kDcNs), QStringLiteral("dc"));
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    xml.writeStartElement(QStringLiteral("office:meta"));
    // Both creator fields are written, so readOds gets the author back whichever field it reads.
    if (!author.isEmpty()) {
        xml.writeTextElement(QStringLiteral("meta:initial-creator"), author);
        xml.writeTextElement(QStringLiteral("dc:creator"), author);
    }
    xml.writeTextElement(QStringLiteral("meta:creation-date"), now);
    xml.writeTextElement(QStringLiteral("dc:date"), now);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

// Lists the package root with its media type and version, then each other part. The mimetype entry
// itself is not listed.
QByteArray manifestXml()
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("manifest:manifest"));
    xml.writeNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"), QStringLiteral("manifest"));
    xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
    auto entry = [&](const QString &path, const QString &type) {
        xml.writeEmptyElement(QStringLiteral("manifest:file-entry"));
        xml.writeAttribute(QStringLiteral("manifest:full-path"), path);
        if (path == QLatin1String("/"))
            xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
        xml.writeAttribute(QStringLiteral("manifest:media-type"), type);
    };
    entry(QStringLiteral("/"), QString::fromLatin1(kMimeType));
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("meta.xml"), QStringLiteral("text/xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

void writeContent(QXmlStreamWriter &xml, const Sheet &sheet)
{
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-content"));
    xml.writeNamespace(QString::fromLatin1(kOfficeNs), QStringLiteral("office"));
    xml.writeNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0"), QStringLiteral("style"));
    xml.writeNamespace(QString::fromLatin1(kTextNs), QStringLiteral("text"));
    xml.writeNamespace(QString::fromLatin1(kTableNs), QStringLiteral("table"));
    xml.writeNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"), QStringLiteral("fo"));
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));

    // Automatic styles: one per distinct column width ("co1" ...) and per cell style ("ce1" ...).
    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    // Distinct widths in first-seen order, where position + 1 gives the co number. For example,
    // widths 100, 0, 100, 80 give co1 = 100 and co2 = 80.
    std::vector<int> widths;
    for (int c = 0; c < sheet.columnWidthCount(); ++c)
        if (sheet.columnWidth(c) > 0 && std::find(widths.begin(), widths.end(), sheet.columnWidth(c)) == widths.end())
            widths.push_back(sheet.columnWidth(c));
    for (size_t i = 0; i < widths.size(); ++i) {
        xml.writeStartElement(QStringLiteral("style:style"));
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("co%1").arg(i + 1));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(QStringLiteral("style:table-column-properties"));
        xml.writeAttribute(QStringLiteral("style:column-width"), pixelsToOdsLength(widths[i]));
        xml.writeEndElement();
    }
    // Style i from 1 up becomes ce<i>; style 0 is the default and gets no style attribute.
    for (size_t i = 1; i < sheet.styles().size(); ++i) {
        const CellStyle &style = sheet.styles()[i];
        xml.writeStartElement(QStringLiteral("style:style"));
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("ce%1").arg(i));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
        xml.writeAttribute(QStringLiteral("style:parent-style-name"), QStringLiteral("Default"));
        if (style.background.isValid()) {
            xml.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
            xml.writeAttribute(QStringLiteral("fo:background-color"), style.background.name(QColor::HexRgb));
        }
        if (style.bold) {
            xml.writeEmptyElement(QStringLiteral("style:text-properties"));
            xml.writeAttribute(QStringLiteral("fo:font-weight"), QStringLiteral("bold"));
            xml.writeAttribute(QStringLiteral("style:font-weight-asian"), QStringLiteral("bold"));
            xml.writeAttribute(QStringLiteral("style:font-weight-complex"), QStringLiteral("bold"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("office:body"));
    xml.writeStartElement(QStringLiteral("office:spreadsheet"));
    xml.writeStartElement(QStringLiteral("table:table"));
    const QString title = sheetTitle(sheet.title);
    // A title that sheetTitle leaves empty is written as "Sheet1".
    xml.writeAttribute(QStringLiteral("table:name"), title.isEmpty() ? QStringLiteral("Sheet1") : title);

    const QString column = QStringLiteral("table:table-column"), styleName = QStringLiteral("table:style-name"),
                  columnsRepeated = QStringLiteral("table:number-columns-repeated");
    // At least one column element, and enough for both the widest row and every width that was
    // set. Equal neighbours share one element: widths 100, 100, 0 give co1 repeated 2, then one
    // default column.
    const int columns = std::max({1, sheet.columnCount(), sheet.columnWidthCount()});
    for (int c = 0; c < columns;) {
        const int width = sheet.columnWidth(c);
        int last = c;
        while (last + 1 < columns && sheet.columnWidth(last + 1) == width)
            ++last;
        xml.writeEmptyElement(column);
        if (width > 0)
            xml.writeAttribute(styleName, QStringLiteral("co%1").arg(std::find(widths.begin(), widths.end(), width) - widths.begin() + 1));
        if (last > c)
            xml.writeAttribute(columnsRepeated, QString::number(last - c + 1));
        c = last + 1;
    }

    const QString row = QStringLiteral("table:table-row"), cell = QStringLiteral("table:table-cell"),
                  valueType = QStringLiteral("office:value-type"), string = QStringLiteral("string");
    std::vector<QString> cellStyleNames(sheet.styles().size());
    for (size_t i = 1; i < cellStyleNames.size(); ++i)
        cellStyleNames[i] = QStringLiteral("ce%1").arg(i);
    TextWriter text(xml);
    for (int r = 0; r < sheet.rowCount(); ++r) {
        xml.writeStartElement(row);
        const int n = sheet.cellCount(r);
        // An empty row still gets one empty cell, so the row element is not empty.
        if (n == 0)
            xml.writeEmptyElement(cell);
        for (int c = 0; c < n;) {
            const int style = sheet.styleIndex(r, c);
            const std::string_view utf8 = sheet.cellUtf8(r, c);
            if (utf8.empty()) {
                // A run of empty cells of one style is one element.
                int last = c;
                // A run stops at a non-empty cell or a change of style, so styled empty cells keep
                // their styles.
                while (last + 1 < n && sheet.cellUtf8(r, last + 1).empty() && sheet.styleIndex(r, last + 1) == style)
                    ++last;
                xml.writeEmptyElement(cell);
                if (style)
                    xml.writeAttribute(styleName, cellStyleNames[size_t(style)]);
                if (last > c)
                    xml.writeAttribute(columnsRepeated, QString::number(last - c + 1));
                c = last + 1;
                continue;
            }
            xml.writeStartElement(cell);
            if (style)
                xml.writeAttribute(styleName, cellStyleNames[size_t(style)]);
            // Every non-empty cell is written as a string cell, so a number read as text stays
            // text.
            xml.writeAttribute(valueType, string);
            text.write(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
            xml.writeEndElement();
            ++c;
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();   // table
    xml.writeEndElement();   // spreadsheet
    xml.writeEndElement();   // body
    xml.writeEndElement();   // document-content
    xml.writeEndDocument();
}

} // namespace

void writeOds(const Workbook &book, const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(); when an
    // exception leaves this function, the temporary file is discarded.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(cannotWrite(fileName));
    zlib_filefunc64_def functions;
    setZipDevice(&functions, &out);
    // Sizes go into the local headers (the device can seek): the plainest package for readers.
    zipFile zip = zipOpen2_64("device", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip)
        throw Error(cannotWrite(fileName));
    // Declared after out, so when an exception leaves the function the archive is closed before
    // the save file is destroyed.
    struct Closer {
        zipFile zip;
        ~Closer()
        {
            if (zip)
                zipClose(zip, nullptr);
        }
    } closer{zip};

    // The mimetype first and stored, so that the type can be told from the file's start.
    addEntry(zip, "mimetype", QByteArray(kMimeType), true, fileName);
    {
        ZipEntry content(zip, "content.xml", false, fileName);
        // No exception through the XML writer: a failed write is reported by the sink.
        ChunkedSink sink([&](const QByteArray &chunk) {
            try {
                content.write(chunk.constData(), chunk.size());
                return true;
            } catch (const Error &) {
                return false;
            }
        });
        QXmlStreamWriter xml(&sink);
        writeContent(xml, book.sheet);
        // The remaining buffer is sent only if no chunk has failed yet.
        if (xml.hasError() || !sink.flushAll())
            throw Error(cannotWrite(fileName));
        // Closed before the next entry starts, since the archive has only one entry open at a
        // time.
        content.close();
    }
    addEntry(zip, "styles.xml", stylesXml(), false, fileName);
    addEntry(zip, "meta.xml", metaXml(book.author), false, fileName);
    addEntry(zip, "META-INF/manifest.xml", manifestXml(), false, fileName);
    // Disarmed so the archive is closed exactly once, here, with the result checked.
    closer.zip = nullptr;
    // The target is replaced only when both the archive closed and the commit succeeded.
    if (zipClose(zip, nullptr) != ZIP_OK || !out.commit())
        throw Error(cannotWrite(fileName));
}

} // namespace workbook
