#pragma once
// The matrix workbook flows on a 2000 x 2000 grid, each against the workbook library alone
// on the same sheet or file in the same run, median of three runs:
//   matrix export 2000x2000: … ms, library write … ms, ratio …
//     (the export builds the sheet from the grid and writes it; the floor writes that sheet)
//   matrix import preview 2000x2000: … ms, library read … ms, ratio …
//     (the preview reads the file, stages it and marks every cell against the grid; the
//      floor only reads the file)
// XLSX first, then the same two for ODS.

#include <iosfwd>

void benchMatrixWorkbook(std::ostream &out);
