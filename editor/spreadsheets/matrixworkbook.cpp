/*
 * Writes the matrix grid to a single sheet, and compares a sheet read back against the grid
 * position by position. Staging wraps the read sheet and rejects unusable ones. compare produces
 * per-place marks, counts and short lists of differences and bad cells, and copyEdits then lists
 * the answer cells whose text would change. Grid cells are handled as byte codes: 0 means empty, a
 * code below kSideTable is the character itself, and any other code means the text is fetched with
 * cell(). Simple ASCII cells therefore skip QString work entirely.
 */
#include "editor/spreadsheets/matrixworkbook.h"

#include "db/latin2.h"

#include <algorithm>

namespace matrixxls {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

bool isAsciiSpace(char c)
{
    // Space plus tab, newline, vertical tab, form feed and carriage return (0x09–0x0D), the ASCII
    // characters QString::trimmed() strips.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The UTF-8 text trimmed as QString::trimmed() would, when it is all ASCII; false when it
// is not (then the caller takes the QString way).
bool trimAscii(std::string_view text, std::string_view &out)
{
    // Any byte of 0x80 or above belongs to a multi-byte UTF-8 sequence, which might hold Unicode
    // spaces that trimmed() would also strip, so such text goes the slow way.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    std::size_t b = 0, e = text.size();
    while (b < e && isAsciiSpace(text[b]))
        ++b;
    while (e > b && isAsciiSpace(text[e - 1]))
        --e;
    // Example: "  a\t" gives "a"; text that is all spaces gives an empty view.
    out = text.substr(b, e - b);
    return true;
}

QString trimmed(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
}

// A grid cell's text trimmed, as one ASCII byte when it is one (0 for empty); -1 when the
// text is longer or not ASCII.
int gridAscii(const editor::MatrixGrid &grid, int col, int row)
{
    const std::uint8_t code = grid.cellCode(col, row);
    // A lone whitespace code trims to nothing, so it is reported as empty, like code 0.
    if (code == 0 || isAsciiSpace(char(code)))
        return 0;
    return code < editor::CellStore::kSideTable ? code : -1;
}

// Compares the grid's text a with the sheet's text b. Example: a "x", b "" gives Removed; a "", b
// "y" gives New; a "x", b "y" gives Modified.
std::uint8_t markOf(const QString &a, const QString &b)
{
    if (a == b)
        return Same;
    if (b.isEmpty())
        return Removed;
    return a.isEmpty() ? New : Modified;
}

} // namespace

workbook::Workbook matrixWorkbook(const editor::MatrixGrid &grid, const QString &groupName)
{
    workbook::Workbook book;
    workbook::Sheet &sheet = book.sheet;
    const int rows = grid.RowCount(), cols = grid.ColCount();
    // The products are taken in 64 bits so a very large grid cannot overflow int when the sizes
    // are reserved.
    sheet.reserve(rows, std::int64_t(rows) * cols, std::int64_t(rows) * cols + 64ll * (rows + cols));
    const workbook::CellStyle heading{true, kSilver};
    const workbook::CellStyle shaded{false, kSilver};
    const workbook::CellStyle plain{};
    // Row 0 is written without addRow; every later row opens with one. A1 holds the group name,
    // and row 0 holds the taxon headings from column 1.
    sheet.addCell(groupName, heading, kHeadingWidth);
    for (int c = 1; c < cols; ++c)
        sheet.addCell(grid.Cells(c, 0), shaded, kTaxonWidth);
    // One-byte buffer, reused for each single-character cell.
    char one[1];
    for (int r = 1; r < rows; ++r) {
        sheet.addRow();
        const QString &title = grid.rowHeading(r);
        sheet.addCell(title, heading, kHeadingWidth);
        // Row headings that begin with a space are left unshaded; all others get the silver fill.
        const workbook::CellStyle &style = title.startsWith(QLatin1Char(' ')) ? plain : shaded;
        for (int c = 1; c < cols; ++c) {
            const std::uint8_t code = grid.cellCode(c, r);
            if (code == 0) {
                sheet.addCell(std::string_view(), style);
            } else if (code < editor::CellStore::kSideTable) {
                one[0] = char(code);
                sheet.addCell(std::string_view(one, 1), style);
            } else {
                sheet.addCell(grid.cell(c, r), style);
            }
        }
    }
    return book;
}

// Rejects a sheet with no rows or with any row of zero cells. The heading row's cell count becomes
// colCount, though later rows may hold more cells.
Staging::Staging(workbook::Sheet sheet) : m_sheet(std::move(sheet))
{
    if (m_sheet.rowCount() == 0)
        throw SheetError("the sheet has no rows");
    for (int r = 0; r < m_sheet.rowCount(); ++r)
        if (m_sheet.cellCount(r) == 0)
            throw SheetError("the sheet has an empty row");
    m_cols = m_sheet.cellCount(0);
}

QString Staging::cell(int col, int row) const
{
    // Only question headings (column 0, row 1 and on) are cut to kRowHeadingChars; the corner cell
    // and taxon headings are returned whole.
    if (col == 0 && row >= 1)
        return m_sheet.cell(row, 0).left(kRowHeadingChars);
    return m_sheet.cell(row, col);
}

// Empty text after trimming is always accepted. Otherwise the place must be a data cell on an
// answer row and the text one character that latin2::canEncode takes; "ab" or any text on an inner
// row fails.
bool acceptable(const editor::MatrixGrid &grid, int col, int row, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    if (!grid.isDataCell(col, row) || !grid.isAnswerRow(row))
        return false;
    return t.size() == 1 && latin2::canEncode(t);
}

Comparison compare(const editor::MatrixGrid &grid, const Staging &staging, int maxListed)
{
    Comparison out;
    const workbook::Sheet &sheet = staging.sheet();
    const int gridRows = grid.RowCount(), gridCols = grid.ColCount();
    out.rows = std::max(gridRows, staging.rowCount());
    // The extent also counts sheet.columnCount(), since rows below the heading row may reach
    // further right than colCount.
    out.cols = std::max({gridCols, staging.colCount(), sheet.columnCount()});
    // Marks are kept for the places the copy reaches, the grid's; the rest read as 0.
    const int rows = gridRows;
    // Column-major layout: with 10 grid rows, place (2, 3) is at index 2×10+3 = 23. Only places
    // that differ are written later.
    std::vector<std::uint8_t> marks(std::size_t(gridCols) * std::size_t(rows), Same);
    auto put = [&](int c, int r, std::uint8_t m) { marks[std::size_t(c) * std::size_t(rows) + std::size_t(r)] = m; };

    // Headings: taxa along row 0, questions down column 0, the corner.
    put(0, 0, markOf(grid.Cells(0, 0).trimmed(), staging.cell(0, 0).trimmed()));
    // A heading beyond the grid compares against an empty string, so any text there counts as a
    // difference but leaves no mark. A difference is recorded with the untrimmed staged and grid
    // texts.
    auto heading = [&](int c, int r) {
        const bool inGrid = c < gridCols && r < gridRows;
        const QString a = inGrid ? grid.Cells(c, r).trimmed() : QString();
        const QString b = staging.cell(c, r).trimmed();
        if (inGrid)
            put(c, r, markOf(a, b));
        if (a == b)
            return;
        (r == 0 ? out.taxonHeadingDiffs : out.questionHeadingDiffs) += 1;
        if (int(out.firstDiffs.size()) < maxListed)
            out.firstDiffs.push_back({c, r, staging.cell(c, r), inGrid ? grid.Cells(c, r) : QString()});
    };
    // Taxon headings run to the wider of the grid and the staged heading row.
    for (int c = 1; c < std::max(gridCols, staging.colCount()); ++c)
        heading(c, 0);
    // Taxa are listed first; the question differences fill what is left.
    for (int r = 1; r < std::max(gridRows, staging.rowCount()); ++r)
        heading(0, r);

    // Data cells of the grid: one byte each on the grid's side, UTF-8 on the sheet's.
    for (int c = 1; c < gridCols; ++c) {
        for (int r = 1; r < gridRows; ++r) {
            // Sheet access is (row, column), the reverse of the grid's (column, row).
            const std::string_view raw = sheet.cellUtf8(r, c);
            std::string_view ascii;
            const int g = gridAscii(grid, c, r);
            std::uint8_t m;
            bool ok;
            // Fast path, when the grid holds at most one ASCII byte and the sheet text is all
            // ASCII. Example: grid 'x', sheet " x " trims to "x" and gives Same; grid empty, sheet
            // "ab" gives New and is bad, being two characters.
            if (g >= 0 && trimAscii(raw, ascii)) {
                if (ascii.empty())
                    m = g == 0 ? Same : Removed;
                else if (g == 0)
                    m = New;
                else
                    m = ascii.size() == 1 && ascii[0] == char(g) ? Same : Modified;
                ok = ascii.empty() || (ascii.size() == 1 && grid.isAnswerRow(r));
            } else {
                // Slow path for side-table cells or non-ASCII text, through QString trimming and
                // acceptable().
                const QString b = trimmed(raw);
                m = markOf(grid.trimmedCell(c, r), b);
                ok = acceptable(grid, c, r, b);
            }
            if (m != Same) {
                put(c, r, m);
                (m == New ? out.newCells : m == Modified ? out.modifiedCells : out.removedCells) += 1;
            }
            // Every bad cell is counted, but only the first maxListed are kept, in column-then-row
            // order.
            if (!ok) {
                ++out.badCount;
                if (int(out.firstBad.size()) < maxListed)
                    out.firstBad.push_back({c, r});
            }
        }
    }
    out.gridRows = gridRows;
    out.gridCols = gridCols;
    out.marks = std::move(marks);
    return out;
}

// Walks only the grid's extent and only answer rows. The staged bytes are decoded as they are,
// untrimmed. The first two skips avoid decoding when both sides are empty or hold the same single
// byte.
editor::CellEdits copyEdits(const editor::MatrixGrid &grid, const Staging &staging)
{
    editor::CellEdits edits;
    const workbook::Sheet &sheet = staging.sheet();
    for (int c = 1; c < grid.ColCount(); ++c) {
        for (int r = 1; r < grid.RowCount(); ++r) {
            if (!grid.isAnswerRow(r))
                continue;
            const std::string_view raw = sheet.cellUtf8(r, c);
            const std::uint8_t code = grid.cellCode(c, r);
            if (code == 0 && raw.empty())
                continue;
            if (code != 0 && code < editor::CellStore::kSideTable && raw.size() == 1 && raw[0] == char(code))
                continue;
            const QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            if (text != grid.cell(c, r))
                edits.push_back({c, r, text});
        }
    }
    return edits;
}

// Base-26 letters with no zero digit. Column 0 gives "A", 25 gives "Z", and 26 gives "AA" (n=27
// yields 'A', then n=1 yields 'A'). The row is shown 1-based, so (2, 2) is "C3".
QString cellName(int col, int row)
{
    QString letters;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace matrixxls
