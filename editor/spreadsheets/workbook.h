#pragma once
// Workbooks: the first sheet of an XLSX or ODS file read into rows of cell texts, and one
// sheet of string cells (bold, background colour, column widths, document author, sheet
// title) written as XLSX or ODS. No widgets: the taxon and matrix exchanges build on it.
//
// Reading gives every cell as text:
//   string                 as it stands (ODS spaces, tabs and line breaks kept; the lines
//                          of a multi-line cell joined with "\n")
//   number                 the shortest text that gives the value back: "12", "1.5", "0.25",
//                          "1e+20" (percentages and currencies are numbers: 25 % is "0.25")
//   date                   "YYYY-MM-DD", with " HH:MM:SS" after it when it has a time of day
//   time                   "HH:MM:SS"
//   boolean                "TRUE" or "FALSE"
//   formula                its cached result, by the rules above ("" when none is stored)
//   error result           its text ("#DIV/0!")
//   empty                  ""
// A row counts its cells up to its last non-empty one and the sheet its rows up to its last
// non-empty one, so styled empty cells and merged headings add nothing; an empty row inside
// the sheet stays, with no cells.
//
// A file that cannot be read ends in workbook::Error with a Hungarian message for the user.
// Reading is bounded: see the limits below.

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace workbook {

enum class Format { Xlsx, Ods };

// The format a file name asks for: ODS when its extension is exactly ".ods", otherwise XLSX.
Format formatOf(const QString &fileName);

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Limits of reading. Beyond them the file is refused with an Error, never read half.
inline constexpr std::int64_t kMaxFileBytes = 512ll << 20;       // the workbook file
inline constexpr std::int64_t kMaxPartBytes = 1024ll << 20;      // one unpacked XML part
inline constexpr std::int64_t kMaxSmallPartBytes = 64ll << 20;   // relations, styles, meta
inline constexpr std::int64_t kMaxRows = 1048576;
inline constexpr std::int64_t kMaxColumns = 16384;
inline constexpr std::int64_t kMaxCells = 50'000'000;            // cell slots of the sheet
inline constexpr std::int64_t kMaxCellBytes = 1 << 20;           // UTF-8 text of one cell
inline constexpr std::int64_t kMaxTextBytes = 1024ll << 20;      // all cell texts

struct CellStyle {
    bool bold = false;
    QColor background;   // invalid: none

    bool operator==(const CellStyle &o) const { return bold == o.bold && background == o.background; }
};

// One sheet: rows of cells, each a text and a style. Compact: the texts live in one UTF-8
// buffer, so a 2000 x 2000 sheet is a few tens of megabytes, not a QString per cell.
class Sheet {
public:
    QString title;   // writing: empty gives the writer's default ("Sheet1"); reading: the tab name

    int rowCount() const { return m_rowStart.empty() ? 0 : int(m_rowStart.size()) - 1; }
    int cellCount(int row) const;
    int columnCount() const;   // the widest row
    QString cell(int row, int column) const;   // "" outside the sheet
    std::string_view cellUtf8(int row, int column) const;
    QStringList row(int row) const;
    CellStyle cellStyle(int row, int column) const;
    bool hasStyles() const { return m_styled; }

    // Building, row by row as the exports do.
    void addRow();
    // Adds a cell at the end of the last row (a first row is started when there is none).
    // A columnWidth in pixels above 0 sets the width of the cell's column.
    void addCell(const QString &text, const CellStyle &style = {}, int columnWidth = 0);
    void addCell(std::string_view utf8, const CellStyle &style = {}, int columnWidth = 0);
    void setColumnWidth(int column, int pixels);
    int columnWidth(int column) const;   // pixels; 0 for the default width
    int columnWidthCount() const { return int(m_columnWidths.size()); }
    void reserve(int rows, std::int64_t cells, std::int64_t textBytes);
    void clear();

    // The distinct styles, index 0 the default one; styleIndex() says which a cell has.
    const std::vector<CellStyle> &styles() const { return m_styles; }
    int styleIndex(int row, int column) const;

private:
    friend class SheetBuilder;
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    Span store(std::string_view utf8);
    int styleId(const CellStyle &style);

    std::string m_text;
    std::vector<Span> m_cells;
    std::vector<std::uint32_t> m_rowStart;   // row r is cells [m_rowStart[r], m_rowStart[r+1])
    std::vector<std::uint16_t> m_styleOf;    // per cell, once a cell has a style other than 0
    bool m_styled = false;
    std::vector<CellStyle> m_styles{CellStyle{}};
    std::vector<int> m_columnWidths;
};

struct Workbook {
    QString author;      // document author ("" for none)
    Sheet sheet;         // the first sheet; the one sheet written
    int sheetCount = 0;  // reading: the sheets the file has
};

// Reads the first sheet; the format by formatOf() unless given. Throws Error.
Workbook readWorkbook(const QString &fileName);
Workbook readWorkbook(const QString &fileName, Format format);
Workbook readWorkbook(QIODevice *device, Format format);   // a seekable, open device

// Writes the workbook; the format by formatOf() unless given. The file is replaced only
// when the whole workbook is written. Throws Error.
void writeWorkbook(const Workbook &book, const QString &fileName);
void writeWorkbook(const Workbook &book, const QString &fileName, Format format);

// Cell texts by the rules above, shared by both readers.
std::string numberText(double value);
std::string dateText(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

} // namespace workbook
