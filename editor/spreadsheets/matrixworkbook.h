#pragma once
// The matrix workbook: the matrix grid as shown written to one sheet (question tree down
// column A, taxa across row 1), and a workbook read back compared with the grid cell by
// cell, by position, before anything is copied. No widgets.

#include "editor/matrix/matrixgrid.h"
#include "editor/matrix/matrixmodel.h"
#include "editor/spreadsheets/workbook.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace matrixxls {

inline constexpr int kHeadingWidth = 300;
inline constexpr int kTaxonWidth = 35;
inline constexpr int kRowHeadingChars = 255;

// Marks of the staging cells.
enum Mark : std::uint8_t { Same = 0, New = 1, Modified = 2, Removed = 3 };

// The export: one row per grid row, one column per grid column; A1 the group's name.
workbook::Workbook matrixWorkbook(const editor::MatrixGrid &grid, const QString &groupName);

// A sheet that cannot be staged: no rows, or an empty row.
class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The staging grid: the first sheet of the workbook, read by position.
class Staging {
public:
    // Throws SheetError.
    explicit Staging(workbook::Sheet sheet);
    int rowCount() const { return m_sheet.rowCount(); }
    int colCount() const { return m_cols; }   // cells of the heading row
    // The text at (col, row) as staged: row headings cut to 255 characters; "" outside.
    QString cell(int col, int row) const;
    const workbook::Sheet &sheet() const { return m_sheet; }

private:
    workbook::Sheet m_sheet;
    int m_cols = 0;
};

// A cell the grid must not take: more than one character on an answer row, a character
// the key database cannot store, or any value on an inner row. Grid coordinates.
struct BadCell {
    int col = 0;
    int row = 0;
};

// A heading of the workbook that differs from the grid's at the same place.
struct HeadingDiff {
    int col = 0;   // 0 for a question heading
    int row = 0;   // 0 for a taxon heading
    QString workbook;
    QString grid;
};

struct Comparison {
    // The extent compared: the larger of the grid and the workbook in each direction.
    int rows = 0;
    int cols = 0;
    // Marks of the grid's places, column by column: marks[col * gridRows + row].
    int gridRows = 0;
    int gridCols = 0;
    std::vector<std::uint8_t> marks;
    int newCells = 0, modifiedCells = 0, removedCells = 0;   // data cells of the grid
    int taxonHeadingDiffs = 0, questionHeadingDiffs = 0;
    std::vector<HeadingDiff> firstDiffs;   // the first few, taxa first
    int badCount = 0;
    std::vector<BadCell> firstBad;        // the first few, in grid order

    std::uint8_t mark(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < gridCols && row < gridRows
                   ? marks[std::size_t(col) * std::size_t(gridRows) + std::size_t(row)]
                   : std::uint8_t(Same);
    }
    bool headingsDiffer() const { return taxonHeadingDiffs + questionHeadingDiffs > 0; }
};

// Sets the marks: for every place of the grid, the grid's text and the staged text, both
// trimmed: 0 equal, 1 only the workbook has one, 2 both differ, 3 only the grid has one.
// Places outside the grid keep mark 0: the copy leaves them out.
Comparison compare(const editor::MatrixGrid &grid, const Staging &staging, int maxListed = 3);

// Whether a staged value may go into a data cell of the grid.
bool acceptable(const editor::MatrixGrid &grid, int col, int row, const QString &text);

// The copy into the grid: every data cell takes the staged text at its place (empty
// outside the workbook); only the cells whose text changes are listed.
editor::CellEdits copyEdits(const editor::MatrixGrid &grid, const Staging &staging);

// "C3": the workbook's name of a cell at grid coordinates.
QString cellName(int col, int row);

} // namespace matrixxls
