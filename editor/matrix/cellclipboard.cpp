/*
 * Moves rectangular blocks of grid cells to and from tab-separated text. cellsToText writes a
 * block, parseCellText splits pasted text into rows of unquoted cells, and pasteEdits turns such
 * rows into cell edits anchored at one grid cell. pasteEdits returns either every edit of the
 * block or, at the first value that cannot go in, none of them, with that cell recorded.
 */
#include "editor/matrix/cellclipboard.h"

#include "db/latin2.h"

namespace editor {

QString cellsToText(const MatrixGrid &grid, const QRect &gridRect)
{
    // Clipped to the data area, so a rectangle reaching into the headings or past the grid gives
    // only its data cells; one that overlaps no data cell gives an empty text.
    const QRect r = gridRect.intersected(QRect(1, 1, grid.dataCols(), grid.dataRows()));
    QString text;
    if (r.isEmpty())
        return text;
    text.reserve(r.width() * r.height() * 2);
    for (int row = r.top(); row <= r.bottom(); ++row) {
        for (int col = r.left(); col <= r.right(); ++col) {
            if (col > r.left())
                text += u'\t';
            text += grid.cell(col, row);
        }
        text += u'\n';
    }
    return text;
}

namespace {

QString unquoted(QStringView cell)
{
    // Only a cell that both starts and ends with a quote is unquoted, and doubled quotes inside it
    // become one; a single quote character of size 1 stays as it is.
    if (cell.size() >= 2 && cell.front() == u'"' && cell.back() == u'"')
        return cell.mid(1, cell.size() - 2).toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return cell.toString();
}

} // namespace

std::vector<QStringList> parseCellText(const QString &text)
{
    std::vector<QStringList> rows;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        qsizetype end = rest.indexOf(u'\n');
        QStringView line = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QStringView() : rest.mid(end + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringList cells;
        cells.reserve(line.count(u'\t') + 1);
        for (QStringView cell : line.split(u'\t'))
            cells << unquoted(cell);
        rows.push_back(std::move(cells));
    }
    return rows;
}

PasteEdits pasteEdits(const MatrixGrid &grid, int col, int row, const std::vector<QStringList> &block)
{
    PasteEdits out;
    if (!grid.isDataCell(col, row))
        return out;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const int r = row + static_cast<int>(i);
        // Rows past the grid's end stop the paste. An inner row only skips its own block row, so
        // later block rows still land by position: block row 2 goes to grid row row + 2.
        if (r >= grid.RowCount())
            break;
        if (!grid.isAnswerRow(r))
            continue;
        const QStringList &cells = block[i];
        for (qsizetype j = 0; j < cells.size(); ++j) {
            const int c = col + static_cast<int>(j);
            if (c >= grid.ColCount())
                break;
            // Trimmed without a copy when there is nothing to trim (nearly always).
            const QString &raw = cells[j];
            const QStringView view = QStringView(raw).trimmed();
            const QString value = view.size() == raw.size() ? raw : view.toString();
            const bool tooLong = value.size() > 1;
            if (tooLong || (!value.isEmpty() && !latin2::canEncode(value))) {
                // Refusing clears the edits collected so far, so nothing of the block is applied.
                out.edits.clear();
                // c is at least 1 here because col passed isDataCell, so refused() reports the
                // refusal.
                out.col = c;
                out.row = r;
                out.value = value;
                out.tooLong = tooLong;
                return out;
            }
            out.edits.push_back({c, r, value});
        }
    }
    return out;
}

} // namespace editor
