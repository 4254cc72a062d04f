#pragma once
// Grid cells as clipboard text, the way LibreOffice Calc gives and takes a block: cells of
// a row separated by tabs, every row ended by a newline.

#include "editor/matrix/matrixmodel.h"

#include <QStringList>

#include <vector>

namespace editor {

// The data cells of a rectangle (grid coordinates), headings not included; inner rows
// give rows of empty cells, so that the block keeps the grid's shape.
QString cellsToText(const MatrixGrid &grid, const QRect &gridRect);

// The rows and cells of a block. "\r\n" counts as a newline; the newline after the last
// row ends it and starts no row; a cell written as "..." (as Calc quotes) is unquoted.
std::vector<QStringList> parseCellText(const QString &text);

struct PasteEdits {
    CellEdits edits;
    // Set when the paste is refused: the first cell whose value does not fit.
    int col = 0, row = 0;
    QString value;
    bool tooLong = false; // else: a character the key database cannot hold
    bool refused() const { return col > 0; }
};

// The edits that put the block at (col, row), the block's first cell on that cell: text rows
// falling on inner rows are skipped, cells beyond the grid dropped, values trimmed of
// blanks. A value of more than one character (a cell holds one) or one the key database
// cannot store refuses the whole paste.
PasteEdits pasteEdits(const MatrixGrid &grid, int col, int row, const std::vector<QStringList> &block);

} // namespace editor
