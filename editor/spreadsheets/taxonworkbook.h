#pragma once
// The taxon list workbook: written from the taxon table, read back into rows, compared
// with the group's stored taxa and applied in one transaction. No widgets: the preview
// window (utree_taxon_importxls) shows and drives it.

#include "editor/spreadsheets/workbook.h"

#include <QString>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

class TDM;

namespace db {
class TableView;
}

namespace taxonxls {

inline const QString kAuthor = QStringLiteral("ZEPRA Ravarorud határozó keretrendszer");
inline const QString kSheetTitle = QStringLiteral("Fajok listája");
// Heading row, also what the import demands of the first row.
inline const std::array<QString, 4> kHeadings{QStringLiteral("Latin név"), QStringLiteral("Magyar név"),
                                             QStringLiteral("URL"), QStringLiteral("Leírás")};
inline constexpr int kMaxRows = 10000;
inline constexpr int kHeadingWidth = 400;

// Cell marks of the preview.
enum Mark : int { Same = 0, New = 1, Modified = 2 };

struct Row {
    QString latin;                 // the gutter: first cell, trimmed
    std::array<QString, 3> cells;  // Hungarian name, link, description, trimmed
    std::array<int, 3> marks{};    // Mark
    int sheetRow = 0;              // 1-based row of the sheet it came from
};

// The export: the taxa of the table in its order, heading row first.
workbook::Workbook taxonWorkbook(const db::TableView &taxa);

// A sheet that is not a taxon list: wrong heading, a row too wide, too many rows.
class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of the sheet after its heading row; rows without cells are passed over.
// Throws SheetError.
std::vector<Row> readRows(const workbook::Sheet &sheet);

// The comparison with the group's stored taxa. Rows from the first one without a Latin
// name on are dropped (the count of them comes back); the others get their marks.
int compareRows(TDM &dm, qint64 groupId, std::vector<Row> &rows);

// A cell that the database could not take (too long for its column, or a character that
// ISO-8859-2 cannot hold). column is 0 for the Latin name, 1 to 3 for the cells.
struct BadCell {
    int row = 0;        // index into the rows
    int column = 0;
    QString reason;
};
std::vector<BadCell> checkRows(const std::vector<Row> &rows);
// "Latin név" ... by column as checkRows numbers them.
QString columnName(int column);
// The column limit in characters, 0 for none (the description).
int columnLimit(int column);

// Inserts the new rows and updates the modified ones in one transaction; on any error
// the transaction is rolled back and the error thrown on.
void applyRows(TDM &dm, qint64 groupId, const std::vector<Row> &rows);

} // namespace taxonxls
