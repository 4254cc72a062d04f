#pragma once
// Pieces the XLSX and ODS code share: the bounded zip package, the sheet builder with its
// limits, and small text helpers. Not for use outside the workbook library.

#include "editor/spreadsheets/workbook.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace workbook {

// minizip's file functions over a QIODevice (a QFile, a QSaveFile, a buffer), for reading
// and writing packages. The zip library is minizip itself, the one libxlsxwriter uses:
// QuaZip carries a modified minizip under the same symbol names, and with both in one
// program libxlsxwriter's calls land in QuaZip's copy and crash.
// `functions` is a zlib_filefunc64_def to fill; pass any non-null name to the open call.
void setZipDevice(void *functions, QIODevice *device);

// An XML part as the parser gets it: the document, then a guard. liborcus's SAX parser
// (0.17, built with its assertions on) steps past the end of a document cut right after an
// entity or inside a quoted attribute value with an entity in it, and then aborts the
// program on an assertion. The parser is therefore given the guard as part of the text: a
// whole document ends at its root element's end tag and the guard is never read; a cut one
// runs into the guard, whose quotes close any open value and whose "<>" or quote then fails
// as a name, so the parse ends in an error well inside the buffer. The guard has no '&',
// ';', "--" or "]]>", so that no scan for those can run to its end.
struct XmlPart {
    static constexpr char kGuard[] = {'\0', '"', '\'', '<', '>', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#'};
    QByteArray bytes;   // the document followed by kGuard, or empty
    qsizetype size() const { return bytes.isEmpty() ? 0 : bytes.size() - qsizetype(sizeof kGuard); }
};

// A zip package opened for reading. Every part is unpacked whole into memory, but only
// after its declared size passed the limit, and a part that unpacks to more than it
// declares is refused: a zip bomb costs at most the limit.
class Package {
public:
    // kind: "XLSX" or "ODS", for the messages.
    Package(const QString &fileName, const char *kind);
    Package(QIODevice *device, const char *kind);
    ~Package();

    bool contains(const QString &name) const;
    // Refuses the file as not being a workbook of the package's kind.
    [[noreturn]] void refuse() const;
    // The part's bytes; throws Error when it is missing (unless optional), encrypted,
    // too large or damaged. An optional missing part gives an empty array.
    QByteArray read(const QString &name, std::int64_t limit, bool optional = false);
    XmlPart readXml(const QString &name, std::int64_t limit, bool optional = false);

private:
    void open(std::int64_t size, const QByteArray &head);
    // The part with `room` bytes left after it for the caller.
    QByteArray read(const QString &name, std::int64_t limit, bool optional, qsizetype room);
    void release();

    struct Entry {
        QString name;   // as stored
        std::int64_t size = 0;
        std::uint64_t position = 0, entryNumber = 0;
        int method = 0;
        unsigned flags = 0;
    };
    void *m_unzip = nullptr;   // minizip's unzFile
    QIODevice *m_device = nullptr;
    bool m_ownDevice = false;
    QString m_name;   // the file's name; empty for a device
    QHash<QString, Entry> m_entries;   // by lower-case name: part names are case-insensitive
    QString m_kind;
};

// Collects cells arriving in file order into a Sheet, enforcing the limits. Empty texts are
// not stored; rows and columns between stored cells become empty cells and rows.
class SheetBuilder {
public:
    explicit SheetBuilder(Sheet &sheet);

    using Span = Sheet::Span;
    Span store(std::string_view utf8);   // the text, checked against the limits
    // Puts a stored text at (row, column); an empty span is ignored. Cells may come in any
    // order; a later one at the same place wins.
    void set(std::int64_t row, std::int64_t column, Span text);
    void set(std::int64_t row, std::int64_t column, std::string_view utf8) { set(row, column, store(utf8)); }
    // Repeats the last row that got a cell, when it is `row`, `times` more times below it.
    void repeatRow(std::int64_t row, std::int64_t times);
    void finish();

    static void checkPlace(std::int64_t row, std::int64_t column);

private:
    void startRow(std::int64_t row);
    void checkCells(std::int64_t more) const;

    struct Late {
        std::int64_t row, column;
        Span text;
    };
    Sheet &m_sheet;
    std::int64_t m_row = -1;   // the row being filled
    std::vector<Late> m_late;  // cells that came after a later row
};

[[noreturn]] void tooLarge();
[[noreturn]] void cellTooLong();
[[noreturn]] void damagedPart(const QString &part, const char *detail = nullptr);

// Shortest decimal text of an XML number attribute, or the text as it stands when it is
// not a number.
std::string numberTextOf(std::string_view text);
// "2024-03-05", "2024-03-05T10:20:30.5" and the like: the ISO date text by our rules, or
// empty when the text is no date.
std::string isoDateText(std::string_view text);
std::string timeText(long long totalSeconds);

bool parseDouble(std::string_view text, double &value);
bool parseInt(std::string_view text, long long &value);

// Pixel widths as the formats store them.
double pixelsToXlsxCharacters(int pixels);
QString pixelsToOdsLength(int pixels);

// The user's name for a file in messages.
QString shownName(const QString &fileName);
// A sheet name both formats and both spreadsheet programs accept.
QString sheetTitle(const QString &title);
// Moves a finished temporary file over the target, with the permissions a new file gets.
bool replaceFile(const QString &temporary, const QString &target);

Workbook readXlsx(Package &package);
Workbook readOds(Package &package);
void writeXlsx(const Workbook &book, const QString &fileName);
void writeOds(const Workbook &book, const QString &fileName);

} // namespace workbook
