/*
 * Implements the one-byte cell store and the grid's layout. CellStore keeps a code per cell in
 * m_codes, and for each cell coded kSideTable it keeps the text in m_long under the same index, so
 * a code and its m_long entry must always change together. MatrixGrid::setLayout rebuilds the
 * headings, flags and id lookups and gives an all-empty store of rows times columns. Cells and
 * Objects answer for any grid coordinate, including the corner and the headings.
 */
#include "editor/matrix/matrixgrid.h"

#include "db/latin2.h"

namespace editor {

namespace {

bool isBlank(unsigned char c)
{
    // Space and the control characters tab through carriage return (9 to 13).
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The code of an empty text after trimming, or of a one-character ASCII text.
constexpr std::uint8_t kEmpty = 0;

} // namespace

void CellStore::reset(std::size_t count)
{
    m_long.clear();
    m_codes.assign(count, kEmpty);
    // Gives back the memory of a larger earlier grid; bytes() counts capacity, so it reflects
    // that.
    m_codes.shrink_to_fit();
}

std::size_t CellStore::bytes() const
{
    // An estimate: one byte per cell plus, for each side-table entry, its key, a QString and two
    // bytes per UTF-16 unit. The hash's own overhead is not counted.
    std::size_t n = m_codes.capacity();
    for (auto it = m_long.cbegin(); it != m_long.cend(); ++it)
        n += sizeof(std::size_t) + sizeof(QString) + static_cast<std::size_t>(it.value().size()) * 2;
    return n;
}

QString CellStore::text(std::size_t i) const
{
    const std::uint8_t code = m_codes[i];
    if (code == kEmpty)
        return {};
    if (code == kSideTable)
        return m_long.value(i);
    return QString(QChar(code));
}

bool CellStore::setText(std::size_t i, const QString &text)
{
    // Empty text gives 0, and a single character from 1 to 127 is its own code. Anything else goes
    // to the side table, including a NUL character, a non-ASCII letter or a text of several
    // characters. Unlike setLatin2, no trimming happens here.
    std::uint8_t code = kSideTable;
    if (text.isEmpty())
        code = kEmpty;
    else if (text.size() == 1 && text.at(0).unicode() > 0 && text.at(0).unicode() < kSideTable)
        code = static_cast<std::uint8_t>(text.at(0).unicode());

    const std::uint8_t old = m_codes[i];
    if (code != kSideTable) {
        // Returns true only when the stored text actually changed.
        if (old == code)
            return false;
        // Leaving the side table drops the old text, so m_long holds entries only for cells coded
        // kSideTable.
        if (old == kSideTable)
            m_long.remove(i);
        m_codes[i] = code;
        return true;
    }
    if (old == kSideTable) {
        // The entry exists because old is kSideTable; one lookup serves both the comparison and
        // the assignment.
        QString &held = m_long[i];
        if (held == text)
            return false;
        held = text;
        return true;
    }
    m_codes[i] = kSideTable;
    m_long.insert(i, text);
    return true;
}

void CellStore::setLatin2(std::size_t i, std::string_view bytes)
{
    // Trimmed of blanks; a one-character ASCII value (nearly every stored value) is its
    // own code.
    while (!bytes.empty() && isBlank(static_cast<unsigned char>(bytes.front())))
        bytes.remove_prefix(1);
    while (!bytes.empty() && isBlank(static_cast<unsigned char>(bytes.back())))
        bytes.remove_suffix(1);
    if (bytes.empty()) {
        setText(i, QString());
        return;
    }
    const auto c = static_cast<unsigned char>(bytes.front());
    // Example: the bytes " A\t" trim to "A" (65), which is stored directly with no conversion. A
    // byte of 0x80 or more goes through toUnicode instead.
    if (bytes.size() == 1 && c > 0 && c < kSideTable) {
        if (m_codes[i] == kSideTable)
            m_long.remove(i);
        m_codes[i] = c;
        return;
    }
    // Trimmed again after conversion; setText then chooses the code, so a converted value that
    // turns out to be one ASCII character still gets a one-byte code.
    setText(i, latin2::toUnicode(bytes.data(), static_cast<qsizetype>(bytes.size())).trimmed());
}

QString CellStore::trimmedText(std::size_t i) const
{
    const std::uint8_t code = m_codes[i];
    if (code == kSideTable)
        return m_long.value(i).trimmed();
    // A blank one-character code such as a tab (9) trims to empty.
    if (code == kEmpty || isBlank(code))
        return {};
    return QString(QChar(code));
}

bool CellStore::sameTrimmed(std::size_t i, const CellStore &other, std::size_t j) const
{
    const std::uint8_t a = m_codes[i];
    const std::uint8_t b = other.m_codes[j];
    if (a != kSideTable && b != kSideTable) {
        // Two one-byte codes compare without building strings. A blank code counts as empty, so a
        // cell holding a space equals an empty cell.
        const std::uint8_t ta = isBlank(a) ? kEmpty : a;
        const std::uint8_t tb = isBlank(b) ? kEmpty : b;
        return ta == tb;
    }
    return trimmedText(i) == other.trimmedText(j);
}

void MatrixGrid::clear()
{
    setLayout(0, QString(), {}, {});
}

void MatrixGrid::setLayout(qint64 groupId, const QString &corner, const TreeRows &rows, const std::vector<TaxonColumn> &columns)
{
    m_groupId = groupId;
    m_corner = corner;
    const std::size_t nRows = rows.size();
    m_rowHeadings.assign(nRows, QString());
    m_rowExported.assign(nRows, false);
    m_rowAnswer.assign(nRows, false);
    m_rowIds.assign(nRows, 0);
    m_rowOfId.clear();
    m_rowOfId.reserve(static_cast<qsizetype>(nRows));
    for (std::size_t r = 0; r < nRows; ++r) {
        const TreeRow &node = rows[r];
        // Answer rows are indented by three spaces in their heading; inner rows show their text as
        // it is.
        m_rowHeadings[r] = node.leaf ? QStringLiteral("   ") + node.text : node.text;
        m_rowExported[r] = node.exported;
        m_rowAnswer[r] = node.leaf;
        // Inner rows get id 0, and id 0 never enters m_rowOfId, so FindKerdesRow cannot return an
        // inner row.
        m_rowIds[r] = node.leaf ? node.id : 0;
        // The first row with an id wins, as a scan from the top would find it.
        if (m_rowIds[r] != 0 && !m_rowOfId.contains(m_rowIds[r]))
            m_rowOfId.insert(m_rowIds[r], static_cast<int>(r) + 1);
    }

    const std::size_t nCols = columns.size();
    m_colHeadings.assign(nCols, QString());
    m_colExported.assign(nCols, false);
    m_colIds.assign(nCols, 0);
    m_colOfId.clear();
    m_colOfId.reserve(static_cast<qsizetype>(nCols));
    for (std::size_t c = 0; c < nCols; ++c) {
        m_colHeadings[c] = columns[c].name;
        m_colExported[c] = columns[c].exported;
        m_colIds[c] = columns[c].id;
        if (m_colIds[c] != 0 && !m_colOfId.contains(m_colIds[c]))
            m_colOfId.insert(m_colIds[c], static_cast<int>(c) + 1);
    }
    m_rowHeadings.shrink_to_fit();
    m_colHeadings.shrink_to_fit();
    // Every cell is emptied. index() multiplies by the row count, so the store has to be reset
    // whenever the row or column count changes.
    m_cells.reset(nRows * nCols);
}

QString MatrixGrid::Cells(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return {};
    if (col == 0 && row == 0)
        return m_corner;
    if (row == 0)
        return colHeading(col);
    if (col == 0)
        return rowHeading(row);
    return cell(col, row);
}

int MatrixGrid::Objects(int col, int row) const
{
    // (col == 0) == (row == 0) holds both for the corner and for data cells; neither has a flag,
    // so only headings answer.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount() || (col == 0) == (row == 0))
        return 0;
    if (row == 0)
        return colExported(col) ? 1 : 0;
    return rowExported(row) ? 1 : 0;
}

} // namespace editor
