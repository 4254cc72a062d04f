/*
 * Reads and writes XLSX and ODS workbooks, both zip packages. Package opens a file or a seekable
 * device, checks its size and first bytes, and indexes the zip central directory by lowercased
 * part name, so each part can later be found by its position and unpacked with size, compression
 * and checksum checks. SheetBuilder fills a Sheet, a compact table in which each row is a range of
 * spans into one shared UTF-8 buffer; row, column, cell and text limits are enforced as cells
 * arrive, and rows that arrive out of order are merged in finish. The text helpers turn numbers,
 * dates and durations into one fixed text form. readWorkbook runs the format reader inside
 * guarded, so standard exceptions reach the caller as Error.
 */
#include "editor/spreadsheets/workbook.h"
#include "editor/spreadsheets/workbook_internal.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace workbook {

// The message is stored through toStdString, so what() returns UTF-8 text.
Error::Error(const QString &message) : std::runtime_error(message.toStdString()) {}

Format formatOf(const QString &fileName)
{
    // Exactly ".ods": "X.ODS" is read as XLSX and then refused as not being one, as the
    // exchange has always done.
    return fileName.endsWith(QLatin1String(".ods")) ? Format::Ods : Format::Xlsx;
}

// Converts the path to the platform's separators for messages, e.g. backslashes on Windows.
QString shownName(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// Always throws; the message states all three limits, since any one of them may have been
// exceeded.
void tooLarge()
{
    throw Error(QStringLiteral("A munkafüzet túl nagy: legfeljebb %1 sor, %2 oszlop és %3 cella olvasható be.")
                    .arg(kMaxRows).arg(kMaxColumns).arg(kMaxCells));
}

// Always throws, naming the per-cell byte limit.
void cellTooLong()
{
    throw Error(QStringLiteral("A munkafüzet egy cellája túl hosszú (legfeljebb %1 bájt szöveg olvasható be egy cellából).")
                    .arg(kMaxCellBytes));
}

QString sheetTitle(const QString &title)
{
    // Excel refuses []:*?/\ and names over 31 characters, or starting or ending with an
    // apostrophe; Calc the same characters.
    QString name;
    // Control characters below 0x20 are also replaced with '_'.
    for (const QChar c : title)
        name += QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20 ? QChar(u'_') : c;
    // When the 31st character (index 30) is a high surrogate, the cut is made at 30 instead, so a
    // surrogate pair is never split.
    if (name.size() > 31)
        name.truncate(name.at(30).isHighSurrogate() ? 30 : 31);
    // Apostrophes are stripped only after the cut, so the result can be shorter than 31
    // characters, or empty: "''" gives "".
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name;
}

bool replaceFile(const QString &temporary, const QString &target)
{
    // umask can only be read by setting it, so it is set to 0 and the old mask is put back at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(temporary).constData(), 0666 & ~mask);
    // The temporary gets the permissions a newly created file would have, e.g. 0644 under mask
    // 022. False means the rename failed and the target is left as it was.
    return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
}

// Always throws; the detail is appended only when it is non-null and non-empty, e.g.
// "(xl/styles.xml: ismeretlen tömörítés)."
void damagedPart(const QString &part, const char *detail)
{
    QString text = QStringLiteral("A munkafüzet sérült, nem olvasható (%1").arg(part);
    if (detail && *detail)
        text += QStringLiteral(": ") + QString::fromUtf8(detail);
    throw Error(text + QStringLiteral(")."));
}

// ---------------------------------------------------------------------------------------
// Cell texts

std::string numberText(double value)
{
    if (value == 0)
        return "0";   // also -0
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Shortest round trip; plain notation where people write numbers so, exponent beyond.
    char buffer[64];
    const double magnitude = std::fabs(value);
    // std::to_chars with a format and no precision gives the shortest text that reads back to the
    // same value: 123.5 gives "123.5", 0.00001 gives "0.00001", 1e15 gives "1e+15".
    const auto format = magnitude >= 1e-5 && magnitude < 1e15 ? std::chars_format::fixed
                                                              : std::chars_format::scientific;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return std::string(buffer, result.ptr);
}

std::string dateText(int year, int month, int day, int hour, int minute, int second)
{
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    // The time is added only when one of its fields is non-zero, so midnight gives just
    // "YYYY-MM-DD".
    if (hour || minute || second)
        n += std::snprintf(buffer + n, sizeof buffer - n, " %02d:%02d:%02d", hour, minute, second);
    return std::string(buffer, n);
}

std::string timeText(long long totalSeconds)
{
    // The sign is removed first and hours do not wrap at 24: 90061 gives "25:01:01", and -61 gives
    // "-00:01:01".
    const bool negative = totalSeconds < 0;
    if (negative)
        totalSeconds = -totalSeconds;
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld:%02lld", negative ? "-" : "",
                                totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60);
    return std::string(buffer, n);
}

// std::from_chars accepts neither spaces nor a leading '+', so any number of these is trimmed
// first. The whole remaining text must be consumed, so "1.5x" fails.
bool parseDouble(std::string_view text, double &value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '+'))
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Unlike parseDouble, nothing is trimmed here, so " 1" and "+1" both fail.
bool parseInt(std::string_view text, long long &value)
{
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Puts numeric text into numberText form, e.g. " 1.50 " becomes "1.5"; any other text is returned
// unchanged.
std::string numberTextOf(std::string_view text)
{
    double value;
    if (parseDouble(text, value))
        return numberText(value);
    return std::string(text);
}

// Returns an empty string when any part fails to parse or the date does not exist. Anything after
// the date or time that matches no later step, such as a zone, is ignored.
std::string isoDateText(std::string_view text)
{
    // [-]YYYY-MM-DD[THH:MM:SS[.fff]][zone]
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    size_t i = 0;
    // Reads at most maxDigits digits and fails when it reads none. A month of "123" reads "12" and
    // leaves "3", which then fails the following '-' check.
    auto number = [&](int &out, size_t maxDigits) {
        const size_t start = i;
        long long v = 0;
        while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
            v = v * 10 + (text[i++] - '0');
        out = int(v);
        return i > start;
    };
    // A leading '-' marks a negative year; the sign is applied after the digits are read.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    if (!number(year, 6) || i >= text.size() || text[i++] != '-' || !number(month, 2) || i >= text.size()
        || text[i++] != '-' || !number(day, 2))
        return {};
    if (negative)
        year = -year;
    if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) {
        ++i;
        if (!number(hour, 2) || i >= text.size() || text[i++] != ':' || !number(minute, 2))
            return {};
        if (i < text.size() && text[i] == ':') {
            ++i;
            const size_t start = i;
            // The seconds may hold digits and dots; parseDouble rejects a malformed run such as
            // "1.2.3".
            while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
                ++i;
            if (!parseDouble(text.substr(start, i - start), second))
                return {};
        }
    }
    // QDate rejects dates that do not exist, such as month 13 or day 31 in a 30-day month.
    QDate date(year, month, day);
    if (!date.isValid())
        return {};
    // Seconds are rounded and hours and minutes are not range-checked, so the total can pass a
    // day. "T23:59:59.6" gives 86400 seconds: the date moves one day on and the time becomes
    // 00:00:00, which dateText leaves out. "T25:00" gives the next day at 01:00:00.
    long long seconds = hour * 3600ll + minute * 60ll + std::llround(second);
    if (seconds >= 86400) {
        date = date.addDays(seconds / 86400);
        seconds %= 86400;
    }
    return dateText(date.year(), date.month(), date.day(), int(seconds / 3600), int(seconds / 60 % 60),
                    int(seconds % 60));
}

double pixelsToXlsxCharacters(int pixels)
{
    // Excel's column width is in characters of the default font's widest digit: 7 pixels
    // for 11-point Calibri, plus 5 pixels of padding; widths under one character scale
    // down over 12 pixels.
    if (pixels <= 0)
        return 0;
    // E.g. 6 pixels give 0.5 and 12 give 1.0; 75 pixels give (75 - 5) / 7 = 10 characters.
    if (pixels <= 12)
        return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

// E.g. 144 pixels give "1.5000in".
QString pixelsToOdsLength(int pixels)
{
    // 96 pixels to the inch, as the screen shows it.
    return QString::number(pixels / 96.0, 'f', 4) + QStringLiteral("in");
}

// ---------------------------------------------------------------------------------------
// Sheet

int Sheet::cellCount(int row) const
{
    // Row r owns m_cells from m_rowStart[r] up to m_rowStart[r + 1], so rows can have different
    // lengths; a row outside the table has 0 cells.
    if (row < 0 || row >= rowCount())
        return 0;
    return int(m_rowStart[row + 1] - m_rowStart[row]);
}

int Sheet::columnCount() const
{
    // Scans every row on each call, so its cost grows with the row count.
    int widest = 0;
    for (int r = 0; r < rowCount(); ++r)
        widest = std::max(widest, cellCount(r));
    return widest;
}

std::string_view Sheet::cellUtf8(int row, int column) const
{
    // A cell past its row's end reads as empty, the same as a stored empty span.
    if (column < 0 || column >= cellCount(row))
        return {};
    const Span s = m_cells[m_rowStart[row] + column];
    return std::string_view(m_text.data() + s.offset, s.size);
}

QString Sheet::cell(int row, int column) const
{
    const std::string_view text = cellUtf8(row, column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QStringList Sheet::row(int row) const
{
    QStringList cells;
    const int n = cellCount(row);
    cells.reserve(n);
    for (int c = 0; c < n; ++c)
        cells.append(cell(row, c));
    return cells;
}

int Sheet::styleIndex(int row, int column) const
{
    // Index 0 is the default style. m_styleOf exists only after a non-default style has been
    // added, so an unstyled sheet keeps no per-cell style entries.
    if (!m_styled || column < 0 || column >= cellCount(row))
        return 0;
    return m_styleOf[m_rowStart[row] + column];
}

CellStyle Sheet::cellStyle(int row, int column) const
{
    return m_styles[styleIndex(row, column)];
}

// m_rowStart holds one more entry than there are rows; the last entry is the end of the last row.
// A new row starts empty at the current cell count, and the first call also lays down the leading
// 0.
void Sheet::addRow()
{
    if (m_rowStart.empty())
        m_rowStart.push_back(0);
    m_rowStart.push_back(std::uint32_t(m_cells.size()));
}

// Empty text gets the zero span and uses no bytes. Offsets are 32-bit, so the shared buffer is
// capped at 0xFFFFFFFF bytes.
Sheet::Span Sheet::store(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    if (m_text.size() + utf8.size() > 0xFFFFFFFFull)
        throw Error(QStringLiteral("A munkafüzet szövege túl nagy (legfeljebb 4 GiB)."));
    Span s{std::uint32_t(m_text.size()), std::uint32_t(utf8.size())};
    m_text.append(utf8);
    return s;
}

// A linear search keeps each distinct style once, so equal styles share an id. The cap keeps every
// id within the 16 bits of m_styleOf.
int Sheet::styleId(const CellStyle &style)
{
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i] == style)
            return int(i);
    if (m_styles.size() >= 0xFFFF)
        throw Error(QStringLiteral("Túl sok különböző cellaformátum."));
    m_styles.push_back(style);
    return int(m_styles.size() - 1);
}

void Sheet::addCell(const QString &text, const CellStyle &style, int columnWidth)
{
    const QByteArray utf8 = text.toUtf8();
    addCell(std::string_view(utf8.constData(), size_t(utf8.size())), style, columnWidth);
}

void Sheet::addCell(std::string_view utf8, const CellStyle &style, int columnWidth)
{
    if (m_rowStart.empty())
        addRow();
    if (m_cells.size() >= 0xFFFFFFFFull)
        throw Error(QStringLiteral("A munkafüzet túl sok cellát tartalmaz."));
    // The new cell's column is the current length of the last row, read before the cell is
    // appended.
    const int column = cellCount(rowCount() - 1);
    m_cells.push_back(store(utf8));
    m_rowStart.back() = std::uint32_t(m_cells.size());
    // The default style maps to 0 without a search. The first styled cell back-fills zeros for
    // every earlier cell (size - 1 because the new cell is already in m_cells), so m_styleOf stays
    // parallel to m_cells: a first styled third cell gives {0, 0, id}.
    const int id = style == CellStyle{} ? 0 : styleId(style);
    if (id != 0 && !m_styled) {
        m_styleOf.assign(m_cells.size() - 1, 0);
        m_styled = true;
    }
    if (m_styled)
        m_styleOf.push_back(std::uint16_t(id));
    if (columnWidth > 0)
        setColumnWidth(column, columnWidth);
}

void Sheet::setColumnWidth(int column, int pixels)
{
    // Columns outside 0..kMaxColumns-1 are ignored; a negative width is stored as 0, the same
    // value columnWidth returns for a column that was never set.
    if (column < 0 || column >= kMaxColumns)
        return;
    if (column >= int(m_columnWidths.size()))
        m_columnWidths.resize(column + 1, 0);
    m_columnWidths[column] = std::max(0, pixels);
}

int Sheet::columnWidth(int column) const
{
    return column >= 0 && column < int(m_columnWidths.size()) ? m_columnWidths[column] : 0;
}

void Sheet::reserve(int rows, std::int64_t cells, std::int64_t textBytes)
{
    // Only preallocates; rows + 1 leaves room for the trailing end entry.
    m_rowStart.reserve(size_t(rows) + 1);
    m_cells.reserve(size_t(cells));
    m_text.reserve(size_t(textBytes));
}

void Sheet::clear()
{
    *this = Sheet();
}

// ---------------------------------------------------------------------------------------
// SheetBuilder

SheetBuilder::SheetBuilder(Sheet &sheet) : m_sheet(sheet)
{
    // clear resets the title too, so it is saved first and put back.
    const QString title = sheet.title;
    m_sheet.clear();
    m_sheet.title = title;
}

// The per-cell and total text limits are checked before storing, so oversized input throws the
// workbook limit messages before Sheet::store's own 4 GiB check can be reached.
SheetBuilder::Span SheetBuilder::store(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    if (std::int64_t(utf8.size()) > kMaxCellBytes)
        cellTooLong();
    if (std::int64_t(m_sheet.m_text.size() + utf8.size()) > kMaxTextBytes)
        tooLarge();
    return m_sheet.store(utf8);
}

void SheetBuilder::checkPlace(std::int64_t row, std::int64_t column)
{
    if (row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns)
        tooLarge();
}

// Counts the cells already in the table, including empty padding, plus the late cells and the ones
// about to be added, so padding gaps also count against kMaxCells.
void SheetBuilder::checkCells(std::int64_t more) const
{
    if (std::int64_t(m_sheet.m_cells.size()) + std::int64_t(m_late.size()) + more > kMaxCells)
        tooLarge();
}

void SheetBuilder::startRow(std::int64_t row)
{
    // Each row from m_row + 1 to row gets a start equal to the current cell count, so the skipped
    // rows come out empty. Going from row 2 to row 5 pushes the starts of rows 3, 4 and 5; the
    // start of row 3 is also the end of row 2.
    for (std::int64_t r = m_row + 1; r <= row; ++r)
        m_sheet.m_rowStart.push_back(std::uint32_t(m_sheet.m_cells.size()));
    m_row = row;
}

void SheetBuilder::set(std::int64_t row, std::int64_t column, Span text)
{
    checkPlace(row, column);
    // An empty cell only has its position checked; it is never stored, so a row keeps no trailing
    // empty cells.
    if (text.size == 0)
        return;
    auto &cells = m_sheet.m_cells;
    // A cell for an earlier row cannot go into the packed table, so it waits in m_late until
    // finish.
    if (row < m_row) {
        checkCells(1);
        m_late.push_back({row, column, text});
        return;
    }
    if (row > m_row)
        startRow(row);
    const std::int64_t start = m_sheet.m_rowStart[size_t(row)];
    const std::int64_t length = std::int64_t(cells.size()) - start;
    // A cell already in the row is overwritten, so the later cell at one place wins. Past the
    // row's end, the gap is padded with empty spans: with 2 cells present, column 5 pads 3 cells
    // and appends the new one, 6 in all.
    if (column < length) {
        cells[size_t(start + column)] = text;
        return;
    }
    checkCells(column - length + 1);
    cells.resize(size_t(start + column), Span{});
    cells.push_back(text);
}

void SheetBuilder::repeatRow(std::int64_t row, std::int64_t times)
{
    // Only the row being built can be repeated; any other row and any count of zero or less are
    // ignored.
    if (row != m_row || times <= 0)
        return;
    // The last copy's index, row + times, must stay below kMaxRows.
    if (row + times >= kMaxRows)
        tooLarge();
    auto &cells = m_sheet.m_cells;
    const size_t start = m_sheet.m_rowStart[size_t(row)];
    const size_t length = cells.size() - start;
    checkCells(std::int64_t(length) * times);
    // The spans are copied first, because inserting a vector's own elements into itself is not
    // allowed. The copies share their text bytes in m_text.
    const std::vector<Span> copy(cells.begin() + std::ptrdiff_t(start), cells.end());
    cells.reserve(cells.size() + length * size_t(times));
    for (std::int64_t t = 0; t < times; ++t) {
        m_sheet.m_rowStart.push_back(std::uint32_t(cells.size()));
        cells.insert(cells.end(), copy.begin(), copy.end());
    }
    // E.g. row 3 with 4 cells repeated twice gives rows 4 and 5 with the same 4 cells, and m_row
    // becomes 5.
    m_row += times;
}

void SheetBuilder::finish()
{
    // Closes the last row with its end entry; when no cell was ever placed, nothing is pushed.
    if (m_row >= 0)
        m_sheet.m_rowStart.push_back(std::uint32_t(m_sheet.m_cells.size()));
    if (m_late.empty())
        return;
    // Rows out of order: rare enough to rebuild the table from all cells, file order kept
    // among cells at one place so that the later one wins.
    std::vector<Late> all;
    all.reserve(m_sheet.m_cells.size() + m_late.size());
    // Empty padding spans are dropped here; set puts them back where they are needed.
    for (int r = 0; r < m_sheet.rowCount(); ++r)
        for (std::uint32_t i = m_sheet.m_rowStart[r]; i < m_sheet.m_rowStart[r + 1]; ++i)
            if (m_sheet.m_cells[i].size)
                all.push_back({r, std::int64_t(i - m_sheet.m_rowStart[r]), m_sheet.m_cells[i]});
    all.insert(all.end(), m_late.begin(), m_late.end());
    m_late.clear();
    std::stable_sort(all.begin(), all.end(), [](const Late &a, const Late &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    m_sheet.m_cells.clear();
    m_sheet.m_rowStart.clear();
    // The rebuild feeds set in ascending row order, so no cell goes to m_late again and the table
    // is packed from scratch.
    m_row = -1;
    for (const Late &cell : all)
        set(cell.row, cell.column, cell.text);
    m_sheet.m_rowStart.push_back(std::uint32_t(m_sheet.m_cells.size()));
}

// ---------------------------------------------------------------------------------------
// Package

namespace {

QString notFormat(const QString &name, const QString &kind)
{
    // A package read from a device has no file name, so the message leaves it out.
    if (name.isEmpty())
        return QStringLiteral("A fájl nem %1 munkafüzet.").arg(kind);
    return QStringLiteral("A(z) %1 fájl nem %2 munkafüzet.").arg(shownName(name), kind);
}

} // namespace

namespace {

// minizip calls these with the device as its stream: open ignores the name and mode and returns
// the device set as opaque.
voidpf deviceOpen(voidpf opaque, const void *, int)
{
    return opaque;
}

uLong deviceRead(voidpf, voidpf stream, void *buffer, uLong size)
{
    // A read error (-1) is reported as 0 bytes, which minizip treats as a short read.
    const qint64 n = static_cast<QIODevice *>(stream)->read(static_cast<char *>(buffer), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

uLong deviceWrite(voidpf, voidpf stream, const void *buffer, uLong size)
{
    const qint64 n = static_cast<QIODevice *>(stream)->write(static_cast<const char *>(buffer), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

ZPOS64_T deviceTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QIODevice *>(stream)->pos());
}

long deviceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto device = static_cast<QIODevice *>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += device->size();
    // A reader's seek past the end is a damaged package, not a request to grow the file.
    if (to < 0 || (to > device->size() && !device->isWritable()))
        return -1;
    return device->seek(to) ? 0 : -1;
}

int deviceClose(voidpf, voidpf)
{
    // The device belongs to Package, which closes or deletes it in release; minizip's close leaves
    // it alone.
    return 0;
}

int deviceError(voidpf, voidpf)
{
    // Errors are never reported here; failures show up through the read and seek results.
    return 0;
}

} // namespace

void setZipDevice(void *functions, QIODevice *device)
{
    // Fills every callback in minizip's table; the device must outlive the zip handle that uses
    // them.
    auto f = static_cast<zlib_filefunc64_def *>(functions);
    f->zopen64_file = deviceOpen;
    f->zread_file = deviceRead;
    f->zwrite_file = deviceWrite;
    f->ztell64_file = deviceTell;
    f->zseek64_file = deviceSeek;
    f->zclose_file = deviceClose;
    f->zerror_file = deviceError;
    f->opaque = device;
}

Package::Package(const QString &fileName, const char *kind) : m_kind(QString::fromLatin1(kind))
{
    // This Package owns the QFile. A constructor that throws does not run its destructor, so the
    // catch calls release to free the file.
    auto file = new QFile(fileName);
    m_device = file;
    m_ownDevice = true;
    m_name = fileName;
    try {
        if (!file->open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("A(z) %1 fájl nem nyitható meg.").arg(shownName(fileName)));
        // peek reads the first bytes without moving the position, so minizip still starts at
        // offset 0.
        open(file->size(), file->peek(8));
    } catch (...) {
        release();
        throw;
    }
}

Package::Package(QIODevice *device, const char *kind) : m_device(device), m_kind(QString::fromLatin1(kind))
{
    // The caller's device is not owned; it must be open, readable and seekable, because minizip
    // seeks to the central directory at the end.
    if (!device || !device->isOpen() || !device->isReadable() || device->isSequential())
        throw Error(QStringLiteral("A munkafüzet nem olvasható: nincs megnyitott, kereshető adatforrás."));
    device->seek(0);
    try {
        open(device->size(), device->peek(8));
    } catch (...) {
        release();
        throw;
    }
}

Package::~Package()
{
    release();
}

void Package::release()
{
    // Every member is reset, so calling release again does nothing.
    if (m_unzip)
        unzClose(m_unzip);
    m_unzip = nullptr;
    if (m_ownDevice)
        delete m_device;
    m_device = nullptr;
    m_ownDevice = false;
}

void Package::open(std::int64_t size, const QByteArray &head)
{
    // The checks run from cheapest to costliest: empty, too large, encrypted or old format, no zip
    // signature, and only then the central directory.
    const QString shown = m_name.isEmpty() ? QStringLiteral("A munkafüzet") : QStringLiteral("A(z) %1 fájl").arg(shownName(m_name));
    const QString damaged = shown + QStringLiteral(" sérült vagy csonka; nem olvasható be.");
    if (size == 0)
        throw Error(shown + QStringLiteral(" üres."));
    if (size > kMaxFileBytes)
        throw Error(shown + QStringLiteral(" túl nagy (legfeljebb %1 MiB olvasható be).").arg(kMaxFileBytes >> 20));
    // An encrypted XLSX (or an old .xls) is an OLE compound file, not a zip.
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        throw Error(shown + QStringLiteral(" jelszóval védett vagy régi (xls) formátumú munkafüzet; nem olvasható be."));
    // A zip package starts with "PK"; any other file is refused as not being a workbook of this
    // kind.
    if (!head.startsWith("PK"))
        throw Error(notFormat(m_name, m_kind));
    zlib_filefunc64_def functions;
    setZipDevice(&functions, m_device);
    m_unzip = unzOpen2_64("device", &functions);
    if (!m_unzip)
        throw Error(damaged);
    unz_global_info64 global;
    if (unzGetGlobalInfo64(m_unzip, &global) != UNZ_OK)
        throw Error(damaged);
    // The central directory lists the parts; each is found again by its position.
    int status = unzGoToFirstFile(m_unzip);
    std::uint64_t count = 0;
    while (status == UNZ_OK) {
        // A directory that lists more than 100000 entries is treated as damaged.
        if (++count > 100000)
            throw Error(damaged);
        unz_file_info64 info;
        char name[1024];
        if (unzGetCurrentFileInfo64(m_unzip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw Error(damaged);
        unz64_file_pos position;
        if (unzGetFilePos64(m_unzip, &position) != UNZ_OK)
            throw Error(damaged);
        Entry e;
        e.name = QString::fromUtf8(name);
        // A size beyond int64 becomes -1, which read later refuses as too large.
        e.size = info.uncompressed_size > std::uint64_t(INT64_MAX) ? -1 : std::int64_t(info.uncompressed_size);
        e.position = position.pos_in_zip_directory;
        e.entryNumber = position.num_of_file;
        e.method = int(info.compression_method);
        e.flags = unsigned(info.flag);
        // Keys are lowercased, so contains and read find parts regardless of case.
        m_entries.insert(e.name.toLower(), e);
        status = unzGoToNextFile(m_unzip);
    }
    // The listing must end at UNZ_END_OF_LIST_OF_FILE; any other status is damage.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        throw Error(damaged);
}

void Package::refuse() const
{
    throw Error(notFormat(m_name, m_kind));
}

bool Package::contains(const QString &name) const
{
    return m_entries.contains(name.toLower());
}

XmlPart Package::readXml(const QString &name, std::int64_t limit, bool optional)
{
    XmlPart part;
    // Room for XmlPart::kGuard is read along with the part and the guard is copied into that tail,
    // so the bytes end with the guard. A missing optional part or an empty part gets no guard.
    part.bytes = read(name, limit, optional, sizeof XmlPart::kGuard);
    if (!part.bytes.isEmpty())
        std::memcpy(part.bytes.data() + part.bytes.size() - qsizetype(sizeof XmlPart::kGuard), XmlPart::kGuard,
                    sizeof XmlPart::kGuard);
    return part;
}

QByteArray Package::read(const QString &name, std::int64_t limit, bool optional)
{
    return read(name, limit, optional, 0);
}

QByteArray Package::read(const QString &name, std::int64_t limit, bool optional, qsizetype room)
{
    const auto it = m_entries.constFind(name.toLower());
    // A missing part is empty when optional; otherwise refuse throws the "not a workbook" message.
    if (it == m_entries.constEnd()) {
        if (optional)
            return {};
        refuse();
    }
    const Entry &e = *it;
    // Bit 0 of the zip entry flags marks an encrypted entry.
    if (e.flags & 1)
        throw Error(QStringLiteral("A munkafüzet jelszóval védett; nem olvasható be."));
    // Only stored (method 0) and deflated parts can be unpacked.
    if (e.method != 0 && e.method != Z_DEFLATED)
        damagedPart(e.name, "ismeretlen tömörítés");
    // The declared size is checked against the limit before anything is unpacked.
    if (e.size > limit || e.size < 0)
        tooLarge();
    unz64_file_pos position{e.position, e.entryNumber};
    if (unzGoToFilePos64(m_unzip, &position) != UNZ_OK || unzOpenCurrentFile(m_unzip) != UNZ_OK)
        damagedPart(e.name);
    if (e.size == 0)
        return {};
    QByteArray data(qsizetype(e.size) + room, Qt::Uninitialized);
    std::int64_t got = 0;
    while (got < e.size) {
        // Reads in chunks of at most 1 GiB, because unzReadCurrentFile takes an unsigned count and
        // returns an int.
        const int chunk = int(std::min<std::int64_t>(e.size - got, 1 << 30));
        const int n = unzReadCurrentFile(m_unzip, data.data() + got, unsigned(chunk));
        if (n <= 0)
            break;
        got += n;
    }
    char extra;
    // One more byte is requested to catch data that runs longer than its declared size.
    const bool longer = got == e.size && unzReadCurrentFile(m_unzip, &extra, 1) > 0;
    // Checks the CRC once the whole part was read.
    const int closed = unzCloseCurrentFile(m_unzip);
    // A part that unpacks to another size than it declares, or fails its checksum, is damaged.
    if (got != e.size || longer || closed != UNZ_OK)
        damagedPart(e.name, "hibás tömörített adat");
    return data;
}

// ---------------------------------------------------------------------------------------
// Reading and writing

namespace {

// Error passes through unchanged, bad_alloc becomes the out-of-memory message, and any other
// standard exception becomes the damaged-workbook message with its what() text. The Package inside
// the read closure is destroyed during unwinding, so its zip handle and file are released before
// the Error reaches the caller.
template<typename Read>
Workbook guarded(Read read)
{
    try {
        return read();
    } catch (const Error &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw Error(QStringLiteral("Nincs elég memória a munkafüzet beolvasásához."));
    } catch (const std::exception &e) {
        throw Error(QStringLiteral("A munkafüzet sérült, nem olvasható (%1).").arg(QString::fromUtf8(e.what())));
    }
}

const char *kindOf(Format format)
{
    return format == Format::Ods ? "ODS" : "XLSX";
}

} // namespace

Workbook readWorkbook(const QString &fileName)
{
    // The format is picked by an exact ".ods" ending, as formatOf does.
    return readWorkbook(fileName, formatOf(fileName));
}

Workbook readWorkbook(const QString &fileName, Format format)
{
    return guarded([&] {
        Package package(fileName, kindOf(format));
        return format == Format::Ods ? readOds(package) : readXlsx(package);
    });
}

Workbook readWorkbook(QIODevice *device, Format format)
{
    // The device stays the caller's; Package only reads from it.
    return guarded([&] {
        Package package(device, kindOf(format));
        return format == Format::Ods ? readOds(package) : readXlsx(package);
    });
}

void writeWorkbook(const Workbook &book, const QString &fileName)
{
    writeWorkbook(book, fileName, formatOf(fileName));
}

void writeWorkbook(const Workbook &book, const QString &fileName, Format format)
{
    // Unlike reading, writing is not wrapped in guarded, so whatever the writer throws reaches the
    // caller as it is.
    if (format == Format::Ods)
        writeOds(book, fileName);
    else
        writeXlsx(book, fileName);
}

} // namespace workbook
