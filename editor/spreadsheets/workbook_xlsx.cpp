// XLSX: read with liborcus's SAX parser part by part (package relations, workbook, styles
// for the date formats, shared strings, the first sheet, the core properties), written with
// libxlsxwriter.
//
// liborcus's own spreadsheet import (its import_factory interfaces) is not used for reading:
// the Debian version drops inline-string cells, which libxlsxwriter's constant-memory mode
// and many other producers write, so such sheets would read as empty.

#include "editor/spreadsheets/workbook.h"
#include "editor/spreadsheets/workbook_internal.h"
#include "editor/spreadsheets/workbook_xml.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace workbook {

namespace {

// Namespace URIs compared after interning. Each element is matched against both the transitional
// and the strict spreadsheetml and relationship namespaces, so either flavour of a package reads
// the same way.
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kStrictMainNs = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kStrictRelNs = "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";

// Interned ids for the namespaces above, built once per read from the parse's repository and
// shared by reference by every handler, so the repository must outlive them.
struct Namespaces {
    explicit Namespaces(orcus::xmlns_repository &repository)
        : main(internNamespace(repository, kMainNs)), strictMain(internNamespace(repository, kStrictMainNs)),
          rel(internNamespace(repository, kRelNs)), strictRel(internNamespace(repository, kStrictRelNs)),
          packageRel(internNamespace(repository, kPackageRelNs)), dc(internNamespace(repository, kDcNs))
    {
    }
    // Both transitional and strict main-namespace elements count, so the handlers below need one
    // test each rather than two.
    bool isMain(orcus::xmlns_id_t ns) const { return ns == main || ns == strictMain; }
    orcus::xmlns_id_t main, strictMain, rel, strictRel, packageRel, dc;
};

// ---------------------------------------------------------------------------------------
// Part names

QString folderOf(const QString &part)
{
    // Keeps the trailing slash, so the result can be prefixed directly: "xl/workbook.xml" gives
    // "xl/", and a part at the root gives an empty string.
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The part's relations live in a _rels subfolder beside it, e.g. "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels".
QString relsOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A relation's target, relative to the source part's folder or absolute from the root.
QString resolveTarget(const QString &sourceFolder, const QString &target)
{
    // Normalises the joined path segment by segment: from folder "xl/", target
    // "../docProps/core.xml" gives "docProps/core.xml", and "/xl/a.xml" gives "xl/a.xml".
    QStringList parts;
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : sourceFolder + target;
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
        {
            // A ".." that would climb above the package root is dropped rather than failing, so
            // the result always stays inside the package.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != QLatin1String(".")) {
            parts.append(piece);
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Excel writes characters XML cannot hold as _xHHHH_ (and a literal "_x" as _x005F_x).
void decodeEscapes(std::string &text)
{
    // Fast path: text with no "_x" at all is left untouched and no copy is made.
    if (text.find("_x") == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // A full escape needs seven characters, "_x" plus four hex digits plus "_", so i + 6 must
        // still be inside the text; e.g. "_x0041_" becomes "A".
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            int code = 0;
            bool ok = true;
            for (size_t k = 2; k < 6; ++k) {
                const int h = hex(text[i + k]);
                // A non-hex digit spoils the whole escape; the loop still finishes, and the '_' is
                // then copied as plain text.
                ok = ok && h >= 0;
                code = code * 16 + std::max(h, 0);
            }
            if (ok) {
                // The four digits are taken as one UTF-16 unit and re-encoded as UTF-8, so a
                // literal "_x005F_x" turns back into "_x".
                const QByteArray utf8 = QString(QChar(code)).toUtf8();
                out.append(utf8.constData(), size_t(utf8.size()));
                // Skips the rest of the escape; the loop's own ++i steps past the closing '_'.
                i += 6;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    text.swap(out);
}

// ---------------------------------------------------------------------------------------
// Relations: Id -> (type, target)

struct Relation {
    QString type;
    QString target;
};

// Collects one .rels part: Relationship elements are matched by local name, external targets are
// left out, and the document order of the Ids is kept for lookups by type.
class RelsHandler : public SaxHandler {
public:
    explicit RelsHandler(const Namespaces &ns) : m_ns(ns) {}
    void start_element(const orcus::sax_ns_parser_element &e)
    {
        if (e.name == "Relationship") {
            Relation r{fromUtf8(attr(nullptr, "Type")), fromUtf8(attr(nullptr, "Target"))};
            const QString id = fromUtf8(attr(nullptr, "Id"));
            // For a repeated Id, the first occurrence wins; later ones are ignored.
            if (attr(nullptr, "TargetMode") != "External" && !relations.contains(id))
                relations.insert(id, r);
            // Every Id is recorded in document order, including external and duplicate ones;
            // targetOfType skips those that have no entry or a different type.
            order.append(id);
        }
        attributesDone();
    }
    void end_element(const orcus::sax_ns_parser_element &) {}
    void characters(std::string_view, bool) {}

    // Returns the target of the first relation in document order whose type URI ends with typeEnd,
    // or an empty string when none matches, so callers check isEmpty().
    QString targetOfType(const char *typeEnd) const
    {
        for (const QString &id : order) {
            const auto it = relations.constFind(id);
            if (it != relations.constEnd() && it->type.endsWith(QLatin1String(typeEnd)))
                return it->target;
        }
        return {};
    }

    QHash<QString, Relation> relations;
    QStringList order;

private:
    const Namespaces &m_ns;
};

// ---------------------------------------------------------------------------------------
// workbook.xml: the first sheet and the date system

class WorkbookHandler : public SaxHandler {
public:
    // Records whether the part really is a workbook, the date system, how many sheets it lists,
    // and the name and relation Id of the first sheet only.
    explicit WorkbookHandler(const Namespaces &ns) : m_ns(ns) {}
    void start_element(const orcus::sax_ns_parser_element &e)
    {
        if (m_ns.isMain(e.ns)) {
            if (e.name == "workbook")
                sawWorkbook = true;
            else if (e.name == "workbookPr") {
                const std::string_view v = attr(nullptr, "date1904");
                // Only "1" or "true" select the 1904 date system; a missing or other value keeps
                // the 1900 system.
                date1904 = v == "1" || v == "true";
            } else if (e.name == "sheet") {
                // Only the first sheet element in document order is kept, because only that sheet
                // is read.
                if (sheetCount == 0) {
                    firstName = fromUtf8(attr(nullptr, "name"));
                    std::string_view id = attr(m_ns.rel, "id");
                    // Strict packages put r:id in the strict relationship namespace, so that
                    // namespace is tried when the transitional one is absent.
                    if (id.empty())
                        id = attr(m_ns.strictRel, "id");
                    firstId = fromUtf8(id);
                }
                ++sheetCount;
            }
        }
        attributesDone();
    }
    void end_element(const orcus::sax_ns_parser_element &) {}
    void characters(std::string_view, bool) {}

    bool sawWorkbook = false;
    bool date1904 = false;
    int sheetCount = 0;
    QString firstName, firstId;

private:
    const Namespaces &m_ns;
};

// ---------------------------------------------------------------------------------------
// styles.xml: which cell formats show a number as a date or a time

enum class Kind : std::uint8_t { Number, Date, Time, Duration };

// Maps a built-in numFmtId to how its numbers are shown; any id not listed here, including a
// missing one read as 0, is a plain number.
Kind builtInKind(long long id)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return Kind::Date;
    if ((id >= 18 && id <= 21) || id == 45 || id == 47)
        return Kind::Time;
    if (id == 46)
        return Kind::Duration;
    return Kind::Number;
}

// The first section of a number format code, with quoted text, escaped characters and
// bracketed colours and locales passed over.
Kind kindOfCode(std::string_view code)
{
    // Format letters are lowercased with | 0x20 and looked at only in the first section. 'm' is
    // neither date nor time, since it could mean months or minutes, so it decides nothing on its
    // own.
    bool date = false, time = false, elapsed = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';')
            break;
        // Quoted literal text is skipped whole; an unclosed quote ends the scan with whatever was
        // found so far.
        if (c == '"') {
            const size_t end = code.find('"', i + 1);
            if (end == std::string_view::npos)
                break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const size_t end = code.find(']', i + 1);
            if (end == std::string_view::npos)
                break;
            const std::string_view inside = code.substr(i + 1, end - i - 1);
            // Brackets that hold only h, m or s letters, as in "[h]:mm", mark elapsed time; other
            // brackets such as colours or locales are skipped.
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos)
                elapsed = true;
            i = end;
        } else {
            switch (c | 0x20) {
            case 'y':
            case 'd':
                date = true;
                break;
            case 'h':
            case 's':
                time = true;
                break;
            default:
                break;
            }
        }
    }
    // Date beats elapsed, which beats time: "yyyy-mm-dd hh:mm" is a Date, "[h]:mm:ss" a Duration,
    // "mm:ss" a Time, and "0.00;[Red]-0.00" a Number.
    if (date)
        return Kind::Date;
    if (elapsed)
        return Kind::Duration;
    if (time)
        return Kind::Time;
    return Kind::Number;
}

// Builds the list that turns a cell's s attribute into a Kind. numFmt definitions give custom
// codes, and the xf elements inside cellXfs give each style index its numFmtId.
class StylesHandler : public SaxHandler {
public:
    explicit StylesHandler(const Namespaces &ns) : m_ns(ns) {}
    void start_element(const orcus::sax_ns_parser_element &e)
    {
        if (m_ns.isMain(e.ns)) {
            if (e.name == "cellXfs")
                m_inCellXfs = true;
            else if (e.name == "numFmt") {
                long long id;
                if (parseInt(attr(nullptr, "numFmtId"), id))
                    m_custom[id] = kindOfCode(attr(nullptr, "formatCode"));
            } else if (e.name == "xf" && m_inCellXfs) {
                long long id = 0;
                // A missing or unparsable numFmtId stays 0, which builtInKind treats as Number.
                parseInt(attr(nullptr, "numFmtId"), id);
                m_xfFormats.push_back(id);
            }
        }
        attributesDone();
    }
    void end_element(const orcus::sax_ns_parser_element &e)
    {
        if (m_ns.isMain(e.ns) && e.name == "cellXfs")
            m_inCellXfs = false;
    }
    void characters(std::string_view, bool) {}

    // A custom numFmt with the same id overrides the built-in meaning; entries line up one to one
    // with the cellXfs xf order.
    std::vector<Kind> kinds() const
    {
        std::vector<Kind> result;
        result.reserve(m_xfFormats.size());
        for (long long id : m_xfFormats) {
            const auto it = m_custom.find(id);
            result.push_back(it != m_custom.end() ? it->second : builtInKind(id));
        }
        return result;
    }

private:
    const Namespaces &m_ns;
    bool m_inCellXfs = false;
    std::map<long long, Kind> m_custom;
    std::vector<long long> m_xfFormats;
};

// ---------------------------------------------------------------------------------------
// sharedStrings.xml

class SharedStringsHandler : public SaxHandler {
public:
    // Appends one Span per si item to strings, in document order, so a cell's shared-string index
    // is its position there; builder stores the text.
    SharedStringsHandler(const Namespaces &ns, SheetBuilder &builder, std::vector<SheetBuilder::Span> &strings)
        : m_ns(ns), m_builder(builder), m_strings(strings)
    {
    }
    // rPh (phonetic) runs are counted with a depth counter so that their t elements are ignored;
    // only the base text of an si item is kept.
    void start_element(const orcus::sax_ns_parser_element &e)
    {
        if (m_ns.isMain(e.ns)) {
            if (e.name == "si") {
                m_text.clear();
                m_inItem = true;
            } else if (e.name == "rPh") {
                ++m_phonetic;
            } else if (e.name == "t" && m_inItem && m_phonetic == 0) {
                m_inText = true;
            } else if (e.name == "sst") {
                long long count;
                // uniqueCount is only a hint; the reservation is capped at 1 << 20 entries, so a
                // huge declared count cannot force a huge allocation.
                if (parseInt(attr(nullptr, "uniqueCount"), count) && count > 0)
                    m_strings.reserve(size_t(std::min<long long>(count, 1 << 20)));
            }
        }
        attributesDone();
    }
    void end_element(const orcus::sax_ns_parser_element &e)
    {
        if (!m_ns.isMain(e.ns))
            return;
        if (e.name == "t") {
            m_inText = false;
        } else if (e.name == "rPh") {
            --m_phonetic;
        } else if (e.name == "si") {
            decodeEscapes(m_text);
            m_strings.push_back(m_builder.store(m_text));
            m_inItem = false;
        }
    }
    void characters(std::string_view text, bool)
    {
        if (m_inText) {
            // The cap applies to the accumulated item, checked before each append, so a string
            // split over many callbacks is still caught.
            if (std::int64_t(m_text.size() + text.size()) > kMaxCellBytes)
                cellTooLong();
            m_text.append(text);
        }
    }

private:
    const Namespaces &m_ns;
    SheetBuilder &m_builder;
    std::vector<SheetBuilder::Span> &m_strings;
    std::string m_text;
    bool m_inItem = false, m_inText = false;
    int m_phonetic = 0;
};

// ---------------------------------------------------------------------------------------
// The sheet

class SheetHandler : public SaxHandler {
public:
    // Reads the cells of one worksheet into builder. strings and kinds must already be filled from
    // the shared strings and the styles, and the date system chooses the epoch that serial numbers
    // count from.
    SheetHandler(const Namespaces &ns, SheetBuilder &builder, const std::vector<SheetBuilder::Span> &strings,
                 const std::vector<Kind> &kinds, bool date1904, const QString &part)
        : m_ns(ns), m_builder(builder), m_strings(strings), m_kinds(kinds), m_part(part),
          m_epoch(date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30))
    {
    }

    void start_element(const orcus::sax_ns_parser_element &e)
    {
        if (m_ns.isMain(e.ns)) {
            const std::string_view name = e.name;
            if (name == "c")
                startCell();
            else if (name == "v")
                m_inValue = m_inCell;
            else if (name == "row")
                startRow();
            else if (name == "is")
                m_inInline = m_inCell;
            else if (name == "t")
                m_inInlineText = m_inInline && m_phonetic == 0;
            else if (name == "rPh")
                ++m_phonetic;
        }
        attributesDone();
    }

    void end_element(const orcus::sax_ns_parser_element &e)
    {
        if (!m_ns.isMain(e.ns))
            return;
        const std::string_view name = e.name;
        if (name == "c")
            endCell();
        else if (name == "v")
            m_inValue = false;
        else if (name == "t")
            m_inInlineText = false;
        else if (name == "is")
            m_inInline = false;
        else if (name == "rPh")
            --m_phonetic;
    }

    void characters(std::string_view text, bool)
    {
        // Values and inline text runs share one buffer; several t runs of a rich inline string are
        // joined.
        if (m_inValue || m_inInlineText) {
            if (std::int64_t(m_value.size() + text.size()) > kMaxCellBytes)
                cellTooLong();
            m_value.append(text);
        }
    }

private:
    void startRow()
    {
        long long r;
        // An explicit r sets the row (1-based in the file, 0-based here); rows without r follow
        // the previous row.
        if (parseInt(attr(nullptr, "r"), r)) {
            if (r < 1)
                damagedPart(m_part, "hibás sorszám");
            m_row = r - 1;
        } else {
            ++m_row;
        }
        // Resets the column so the first cell without r in this row lands in column 0.
        m_column = -1;
    }

    void startCell()
    {
        const std::string_view ref = attr(nullptr, "r");
        if (!ref.empty()) {
            long long column = 0, row = 0;
            size_t i = 0;
            // Letters are read as bijective base 26: "AB12" gives 1*26+2 = 28, column 27
            // zero-based, row 11. At most three letters are accepted, so i == 4 means a fourth
            // letter, and i == 0 means no letters.
            for (; i < ref.size() && i < 4 && ((ref[i] | 0x20) >= 'a' && (ref[i] | 0x20) <= 'z'); ++i)
                column = column * 26 + ((ref[i] | 0x20) - 'a' + 1);
            if (i == 0 || i == 4)
                damagedPart(m_part, "hibás cellahivatkozás");
            const std::string_view digits = ref.substr(i);
            // A reference with letters but no digits keeps the current row and sets only the
            // column.
            if (!digits.empty()) {
                // More than eight digits is refused even if it parses, which keeps the row number
                // bounded.
                if (!parseInt(digits, row) || row < 1 || digits.size() > 8)
                    damagedPart(m_part, "hibás cellahivatkozás");
                m_row = row - 1;
            }
            m_column = column - 1;
        } else {
            // Cells without r take the next column after the previous cell.
            ++m_column;
        }
        const std::string_view type = attr(nullptr, "t");
        // Collapses the t attribute to one character: no attribute is 'n', inlineStr is 'i', str
        // (a formula's string result) is 'f', and anything else is its first letter, such as 's',
        // 'b', 'e' or 'd'.
        m_type = type.empty() ? 'n' : type == "inlineStr" ? 'i' : type == "str" ? 'f' : type[0];
        long long style = 0;
        // A missing s stays 0, the first cellXfs entry.
        parseInt(attr(nullptr, "s"), style);
        m_style = style;
        m_value.clear();
        m_inCell = true;
    }

    void endCell()
    {
        // All nested flags are cleared too, so a malformed cell cannot leave text capture on for
        // the next one.
        m_inCell = m_inValue = m_inInline = m_inInlineText = false;
        // Cells with no value or text, such as styled blanks, set nothing.
        if (m_value.empty())
            return;
        switch (m_type) {
        case 's': {
            long long index;
            // The index must point into the shared strings already read; anything else marks the
            // sheet part damaged.
            if (!parseInt(m_value, index) || index < 0 || index >= std::int64_t(m_strings.size()))
                damagedPart(m_part, "nem létező közös szövegre hivatkozik");
            m_builder.set(m_row, m_column, m_strings[size_t(index)]);
            return;
        }
        case 'i':
        case 'f':
            decodeEscapes(m_value);
            m_builder.set(m_row, m_column, m_value);
            return;
        case 'e':
            m_builder.set(m_row, m_column, m_value);
            return;
        case 'b':
            // Booleans become TRUE or FALSE text; "1" or "true" are true, and any other value is
            // false.
            m_builder.set(m_row, m_column, m_value == "1" || m_value == "true" ? "TRUE" : "FALSE");
            return;
        case 'd': {
            const std::string date = isoDateText(m_value);
            // ISO dates are normalised by isoDateText; when it gives nothing, the raw text is
            // kept.
            m_builder.set(m_row, m_column, date.empty() ? m_value : date);
            return;
        }
        default: {
            double value;
            // Non-numeric text in a numeric cell is kept as it stands rather than dropped.
            if (!parseDouble(m_value, value)) {
                m_builder.set(m_row, m_column, m_value);
                return;
            }
            // A style index outside the cellXfs list falls back to a plain number.
            const Kind kind = m_style >= 0 && m_style < std::int64_t(m_kinds.size()) ? m_kinds[size_t(m_style)] : Kind::Number;
            m_builder.set(m_row, m_column, serialText(value, kind));
            return;
        }
        }
    }

    std::string serialText(double value, Kind kind) const
    {
        // Dates are day numbers; the time of day is the fraction.
        if (kind == Kind::Number || !(std::fabs(value) < 2958466.0))
            return numberText(value);
        if (kind == Kind::Duration)
            return timeText(std::llround(value * 86400.0));
        double days = std::floor(value);
        long long seconds = std::llround((value - days) * 86400.0);
        // Rounding can reach a full day, e.g. 0.999999999 gives 86400 seconds; that carries into
        // the day count and the time becomes 0 seconds.
        if (seconds >= 86400) {
            days += 1;
            seconds -= 86400;
        }
        if (kind == Kind::Time)
            return timeText(seconds);
        // Negative serials use floor, so -0.25 is the day before the epoch at 18:00.
        const QDate date = m_epoch.addDays(qint64(days));
        return dateText(date.year(), date.month(), date.day(), int(seconds / 3600), int(seconds / 60 % 60),
                        int(seconds % 60));
    }

    const Namespaces &m_ns;
    SheetBuilder &m_builder;
    const std::vector<SheetBuilder::Span> &m_strings;
    const std::vector<Kind> &m_kinds;
    const QString &m_part;
    const QDate m_epoch;
    std::int64_t m_row = -1, m_column = -1, m_style = 0;
    char m_type = 'n';
    bool m_inCell = false, m_inValue = false, m_inInline = false, m_inInlineText = false;
    int m_phonetic = 0;
    std::string m_value;
};

// docProps/core.xml: the author
class CoreHandler : public SaxHandler {
public:
    explicit CoreHandler(const Namespaces &ns) : m_ns(ns) {}
    void start_element(const orcus::sax_ns_parser_element &e)
    {
        // The flag follows only the most recent start tag, so it is set only while directly inside
        // dc:creator.
        m_inCreator = e.ns == m_ns.dc && e.name == "creator";
        attributesDone();
    }
    void end_element(const orcus::sax_ns_parser_element &)
    {
        // Stops at the first end tag after creator starts by throwing StopParsing, so later
        // elements are not handled.
        if (m_inCreator)
            throw StopParsing();
    }
    void characters(std::string_view text, bool)
    {
        // The size is checked before each append, so the author is kept to about 4096 bytes,
        // exceeded by at most one chunk.
        if (m_inCreator && creator.size() < 4096)
            creator.append(text);
    }
    std::string creator;

private:
    const Namespaces &m_ns;
    bool m_inCreator = false;
};

} // namespace

// Reads the package in a fixed order. Root relations lead to the workbook part, whose sheet list
// and own relations lead to the first sheet. Core properties, styles and shared strings are each
// optional; styles and shared strings must come before the sheet because the sheet handler reads
// their results.
Workbook readXlsx(Package &package)
{
    orcus::xmlns_repository repository;
    const Namespaces ns(repository);
    Workbook book;

    RelsHandler rootRels(ns);
    const QString rootRelsPart = QStringLiteral("_rels/.rels");
    parseXml(package.readXml(rootRelsPart, kMaxSmallPartBytes, true), rootRelsPart, repository, rootRels);
    // Without an officeDocument relation, the usual part name is tried, and a package with neither
    // is refused.
    QString workbookPart = resolveTarget(QString(), rootRels.targetOfType("/officeDocument"));
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (!package.contains(workbookPart))
        package.refuse();

    WorkbookHandler workbookInfo(ns);
    parseXml(package.readXml(workbookPart, kMaxSmallPartBytes), workbookPart, repository, workbookInfo);
    if (!workbookInfo.sawWorkbook)
        damagedPart(workbookPart, "nincs benne munkafüzet");
    book.sheetCount = workbookInfo.sheetCount;

    const QString folder = folderOf(workbookPart);
    RelsHandler rels(ns);
    const QString relsPart = relsOf(workbookPart);
    parseXml(package.readXml(relsPart, kMaxSmallPartBytes, true), relsPart, repository, rels);

    // A missing core-properties relation leaves the author empty.
    const QString corePart = resolveTarget(QString(), rootRels.targetOfType("/core-properties"));
    if (!corePart.isEmpty()) {
        CoreHandler core(ns);
        parseXml(package.readXml(corePart, kMaxSmallPartBytes, true), corePart, repository, core);
        book.author = fromUtf8(core.creator);
    }

    // A workbook with no sheet elements returns with only the sheet count and the author filled.
    if (book.sheetCount == 0)
        return book;
    book.sheet.title = workbookInfo.firstName;
    const auto sheetRel = rels.relations.constFind(workbookInfo.firstId);
    // The first sheet's relation Id must exist in the workbook relations; otherwise the workbook
    // part is reported damaged.
    if (sheetRel == rels.relations.constEnd())
        damagedPart(workbookPart, "az első munkalap nem található");
    if (!sheetRel->type.endsWith(QLatin1String("/worksheet")))
        return book;   // a chart sheet first: no cells
    // Sheet, styles and shared-string targets are relative to the workbook part's folder, not to
    // the root.
    const QString sheetPart = resolveTarget(folder, sheetRel->target);

    // Without a styles part, kinds stays empty, so every number reads as a plain number.
    std::vector<Kind> kinds;
    const QString stylesTarget = rels.targetOfType("/styles");
    if (!stylesTarget.isEmpty()) {
        const QString stylesPart = resolveTarget(folder, stylesTarget);
        StylesHandler styles(ns);
        parseXml(package.readXml(stylesPart, kMaxSmallPartBytes, true), stylesPart, repository, styles);
        kinds = styles.kinds();
    }

    SheetBuilder builder(book.sheet);
    // The spans stored here point into builder's storage, so the builder and this vector are used
    // together by the sheet handler.
    std::vector<SheetBuilder::Span> strings;
    const QString stringsTarget = rels.targetOfType("/sharedStrings");
    if (!stringsTarget.isEmpty()) {
        const QString stringsPart = resolveTarget(folder, stringsTarget);
        SharedStringsHandler sst(ns, builder, strings);
        parseXml(package.readXml(stringsPart, kMaxPartBytes, true), stringsPart, repository, sst);
    }

    {
        // The block ends before finish(), so the sheet part's data and its handler are released
        // first.
        const XmlPart data = package.readXml(sheetPart, kMaxPartBytes);
        SheetHandler handler(ns, builder, strings, kinds, workbookInfo.date1904, sheetPart);
        parseXml(data, sheetPart, repository, handler);
    }
    builder.finish();
    return book;
}

// ---------------------------------------------------------------------------------------
// Writing

namespace {

// Sheets above this many cells are streamed row by row (inline strings, no shared-string
// table in memory).
constexpr std::int64_t kConstantMemoryCells = 100000;

// Adds detail in parentheses only when it is non-null and non-empty; the result always ends with a
// period.
QString cannotWrite(const QString &fileName, const char *detail = nullptr)
{
    QString text = QStringLiteral("A(z) %1 fájl nem írható").arg(shownName(fileName));
    if (detail && *detail)
        text += QStringLiteral(" (") + QString::fromUtf8(detail) + QLatin1Char(')');
    return text + QLatin1Char('.');
}

// Owns a libxlsxwriter workbook until it is closed.
struct XlsxWorkbook {
    lxw_workbook *book = nullptr;
    ~XlsxWorkbook()
    {
        if (book)
            lxw_workbook_free(book);
    }
};

} // namespace

void writeXlsx(const Workbook &workbook, const QString &fileName)
{
    const Sheet &sheet = workbook.sheet;
    const QFileInfo info(fileName);
    // The temporary file sits in the target's folder so replaceFile can swap it in at the end;
    // QTemporaryFile removes it again if writing throws.
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.XXXXXX.xlsx.part"));
    if (!temporary.open())
        throw Error(cannotWrite(fileName));
    const QByteArray temporaryPath = QFile::encodeName(temporary.fileName());
    // Only the unique name is needed; the handle is closed so libxlsxwriter can create and write
    // the file by its path.
    temporary.close();

    std::int64_t cells = 0;
    for (int r = 0; r < sheet.rowCount(); ++r)
        cells += sheet.cellCount(r);
    lxw_workbook_options options{};
    options.constant_memory = cells >= kConstantMemoryCells ? LXW_TRUE : LXW_FALSE;
    // ZIP64 only when a part may pass 4 GB: about 40 bytes of XML per cell plus its text.
    options.use_zip64 = cells * 40 > (std::int64_t(3) << 30) ? LXW_TRUE : LXW_FALSE;

    XlsxWorkbook xlsx;
    xlsx.book = workbook_new_opt(temporaryPath.constData(), &options);
    if (!xlsx.book)
        throw Error(cannotWrite(fileName));

    const QByteArray author = workbook.author.toUtf8();
    if (!workbook.author.isEmpty()) {
        lxw_doc_properties properties{};
        properties.author = const_cast<char *>(author.constData());   // copied by the library
        workbook_set_properties(xlsx.book, &properties);
    }

    const QByteArray title = sheetTitle(sheet.title).toUtf8();
    // An empty title lets the library pick its default sheet name.
    lxw_worksheet *ws = workbook_add_worksheet(xlsx.book, title.isEmpty() ? nullptr : title.constData());
    if (!ws)
        throw Error(cannotWrite(fileName, "érvénytelen munkalapnév"));

    // Index 0 stays null, so cells with style 0 are written with no format; the other styles each
    // get one libxlsxwriter format.
    std::vector<lxw_format *> formats(sheet.styles().size(), nullptr);
    for (size_t i = 1; i < formats.size(); ++i) {
        const CellStyle &style = sheet.styles()[i];
        lxw_format *format = workbook_add_format(xlsx.book);
        if (style.bold)
            format_set_bold(format);
        if (style.background.isValid()) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            // Masking to 24 bits drops the alpha byte, leaving the RGB value that the library
            // expects.
            format_set_bg_color(format, lxw_color_t(style.background.rgb() & 0xFFFFFF));
        }
        formats[i] = format;
    }

    // Runs of equal widths are set with one call: widths 80, 80, 0, 120 set columns 0 to 1, skip
    // column 2 and set column 3.
    for (int c = 0; c < sheet.columnWidthCount();) {
        const int width = sheet.columnWidth(c);
        int last = c;
        while (last + 1 < sheet.columnWidthCount() && sheet.columnWidth(last + 1) == width)
            ++last;
        if (width > 0)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(last), pixelsToXlsxCharacters(width), nullptr);
        c = last + 1;
    }

    std::string text;
    const bool styled = sheet.hasStyles();
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const int n = sheet.cellCount(r);
        for (int c = 0; c < n; ++c) {
            // styleIndex is used only when the sheet has styles and indexes formats, so it must
            // stay below the number of styles.
            lxw_format *format = styled ? formats[size_t(sheet.styleIndex(r, c))] : nullptr;
            const std::string_view cell = sheet.cellUtf8(r, c);
            lxw_error error;
            if (cell.empty()) {
                // Empty unstyled cells are skipped; empty styled cells are written as blanks so
                // their format survives.
                if (!format)
                    continue;
                error = worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), format);
            } else {
                // Copies the view into a std::string to get the NUL-terminated text the C API
                // needs, reusing one buffer across cells.
                text.assign(cell);
                error = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.c_str(), format);
            }
            // The library's limits are reported as the user's row and column, 1-based.
            if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                throw Error(QStringLiteral("A(z) %1. sor %2. cellája hosszabb 32767 karakternél; XLSX munkafüzetbe nem írható.")
                                .arg(r + 1).arg(c + 1));
            if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
                throw Error(QStringLiteral("A munkalap túl nagy XLSX munkafüzetnek (legfeljebb 1048576 sor és 16384 oszlop)."));
            if (error != LXW_NO_ERROR)
                throw Error(cannotWrite(fileName, lxw_strerror(error)));
        }
    }

    const lxw_error closed = workbook_close(xlsx.book);
    // The owner must not free the workbook again, whatever the close returned.
    xlsx.book = nullptr;   // freed by the close, written or not
    if (closed != LXW_NO_ERROR)
        throw Error(cannotWrite(fileName, lxw_strerror(closed)));
    // The target is replaced only after a successful close, so a failed write never touches the
    // existing file.
    if (!replaceFile(temporary.fileName(), fileName))
        throw Error(cannotWrite(fileName));
}

} // namespace workbook
