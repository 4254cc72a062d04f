#pragma once
// Timing of the workbook library on a 2000 x 2000 matrix-like sheet, each figure against a
// floor measured in the same run, median of several runs:
//   workbook read xlsx 2000x2000: … ms, floor … ms, ratio …
//     (floor: unzip every part, one QXmlStreamReader pass over the sheet XML)
//   soffice xlsx 2000x2000: … ms            (LibreOffice converting the same file to CSV)
//   the same two for ods (floor over content.xml)
//   workbook write xlsx 2000x2000: … ms, floor … ms, ratio …
//     (floor: libxlsxwriter writing the same strings, no formats)
//   workbook write ods 2000x2000: … ms, floor … ms, ratio …   (the same floor)

#include <iosfwd>

void benchWorkbook(std::ostream &out);
