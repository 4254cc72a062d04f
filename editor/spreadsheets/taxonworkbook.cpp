/*
 * Moves taxon names between the database and a four-column sheet whose first row must hold
 * kHeadings. The flow is: readRows parses and limits the sheet, compareRows marks each row against
 * the group's stored names and drops the rows from the first blank Latin name on, checkRows
 * reports cells that cannot be stored, and applyRows writes the New and Modified rows in one write
 * scope. taxonWorkbook writes the same layout from a table view for export.
 */
#include "editor/spreadsheets/taxonworkbook.h"

#include "db/latin2.h"
#include "db/tableview.h"
#include "db/utree_dm.h"
#include "db/writescope.h"

#include <algorithm>

namespace taxonxls {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

// The group id as decimal digits; it is spliced into SQL text or bound as a string parameter.
QString groupText(qint64 groupId)
{
    return QString::number(groupId);
}

} // namespace

workbook::Workbook taxonWorkbook(const db::TableView &taxa)
{
    workbook::Workbook book;
    book.author = kAuthor;
    book.sheet.title = kSheetTitle;
    const workbook::CellStyle heading{true, kSilver};
    // The heading row written here is the one readRows demands back unchanged.
    for (const QString &text : kHeadings)
        book.sheet.addCell(text, heading, kHeadingWidth);
    // Read by row number: the table's current row, and with it the page, stays put.
    const int lat = taxa.columnIndex(QStringLiteral("TAXNAME_LAT"));
    const int hun = taxa.columnIndex(QStringLiteral("TAXNAME_HUN"));
    const int link = taxa.columnIndex(QStringLiteral("TAXNAME_LINK"));
    const int desc = taxa.columnIndex(QStringLiteral("TAXNAME_DESC"));
    for (int r = 0; r < taxa.rowCount(); ++r) {
        book.sheet.addRow();
        // A column the view lacks (index below 0) yields an empty cell, so every row still has
        // four cells.
        for (int c : {lat, hun, link, desc})
            book.sheet.addCell(c < 0 ? QString() : taxa.value(r, c).toString());
    }
    return book;
}

std::vector<Row> readRows(const workbook::Sheet &sheet)
{
    // The heading row must have exactly four cells matching kHeadings. Rows with no cells are
    // skipped, and a row with more than four is rejected. Shorter rows leave their missing cells
    // empty.
    if (sheet.rowCount() == 0 || sheet.cellCount(0) != 4)
        throw SheetError("the first row has not four cells");
    std::vector<Row> rows;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const int cells = sheet.cellCount(r);
        if (cells == 0)
            continue;
        if (cells > 4)
            throw SheetError("a row has more than four cells");
        if (r == 0) {
            for (int c = 0; c < 4; ++c)
                if (sheet.cell(0, c) != kHeadings[static_cast<std::size_t>(c)])
                    throw SheetError("the heading row differs");
            continue;
        }
        // Checked before adding, so at most kMaxRows data rows are kept, not counting the heading
        // row.
        if (static_cast<int>(rows.size()) >= kMaxRows)
            throw SheetError("too many rows");
        Row row;
        // sheetRow is 1-based: sheet row index 5 is reported as row 6.
        row.sheetRow = r + 1;
        row.latin = sheet.cell(r, 0).trimmed();
        for (int c = 1; c < cells; ++c)
            row.cells[static_cast<std::size_t>(c - 1)] = sheet.cell(r, c).trimmed();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Marks each row by looking up its Latin name within the group. Processing stops at the first row
// with an empty Latin name, and that row and all after it are removed. Example: 10 rows with the
// 4th blank keeps 3 and returns 7. marks[0..2] cover the Hungarian name, link and description.
int compareRows(TDM &dm, qint64 groupId, std::vector<Row> &rows)
{
    fb::Query &q = dm.tmpquery;
    q.close();
    q.setSql(QStringLiteral("select taxname_lat,taxname_hun,taxname_link,taxname_desc from taxonnames \n"
                            "where taxname_taxgrp=") +
             groupText(groupId) + QStringLiteral(" and taxname_lat=:alat;"));
    std::size_t kept = 0;
    try {
        for (; kept < rows.size(); ++kept) {
            Row &row = rows[kept];
            if (row.latin.isEmpty())
                break;
            // A name the column cannot hold is not stored: new, and the check names it.
            if (row.latin.size() > columnLimit(0) || !latin2::canEncode(row.latin)) {
                row.marks = {New, New, New};
                continue;
            }
            row.marks = {Same, Same, Same};
            q.setString(QStringLiteral("alat"), row.latin);
            q.open();
            if (!q.eof()) {
                // Field 0 is the Latin name itself; fields 1 to 3 are compared exactly with the
                // trimmed sheet cells.
                for (int c = 0; c < 3; ++c)
                    if (q.field(c + 1).asString() != row.cells[static_cast<std::size_t>(c)])
                        row.marks[static_cast<std::size_t>(c)] = Modified;
            } else {
                row.marks = {New, New, New};
            }
            q.close();
        }
    } catch (...) {
        // The shared tmpquery is closed before the exception goes on, so it is not left open for
        // its next user.
        q.close();
        throw;
    }
    const int dropped = static_cast<int>(rows.size() - kept);
    rows.resize(kept);
    return dropped;
}

QString columnName(int column)
{
    // Out-of-range columns are clamped: -1 gives the first heading, 7 the last.
    return kHeadings[static_cast<std::size_t>(std::clamp(column, 0, 3))];
}

int columnLimit(int column)
{
    // Length limits for Latin name, Hungarian name and link; 0 for the description means checkRows
    // applies no length check.
    static constexpr int limits[] = {80, 80, 250, 0};
    return limits[std::clamp(column, 0, 3)];
}

// At most one entry per cell. An encoding failure takes precedence over length, and row numbers
// are indexes into rows, not sheet rows.
std::vector<BadCell> checkRows(const std::vector<Row> &rows)
{
    std::vector<BadCell> bad;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        for (int c = 0; c < 4; ++c) {
            const QString &text = c == 0 ? row.latin : row.cells[static_cast<std::size_t>(c - 1)];
            const int limit = columnLimit(c);
            if (!latin2::canEncode(text)) {
                QString which;
                // Tests characters one at a time to name the first that cannot be stored.
                for (const QChar ch : text)
                    if (!latin2::canEncode(QString(ch))) {
                        which = ch;
                        break;
                    }
                bad.push_back({int(i), c, QStringLiteral("a(z) „%1” karakter nem tárolható").arg(which)});
            } else if (limit > 0 && text.size() > limit) {
                bad.push_back({int(i), c, QStringLiteral("%1 karakter hosszú, legfeljebb %2 fér el").arg(text.size()).arg(limit)});
            }
        }
    }
    return bad;
}

// Inserts the rows marked New, updates those with any Modified mark, and skips all-Same rows. The
// commit is reached only after every statement has run.
void applyRows(TDM &dm, qint64 groupId, const std::vector<Row> &rows)
{
    db::WriteScope scope(dm.trans_readwrite);
    fb::Query &insert = dm.tmpExecSQL;
    fb::Query &update = dm.tmpExecSQL2;
    insert.close();
    update.close();
    insert.setSql(QStringLiteral("insert into taxonnames (taxname_lat,taxname_hun,taxname_link,taxname_desc,taxname_taxgrp) \n"
                                 "values (:alat,:ahun,:alink,:adesc,:agrpid);"));
    update.setSql(QStringLiteral("update taxonnames set taxname_hun=:ahun,taxname_link=:alink,taxname_desc=:adesc \n"
                                 "where taxname_taxgrp=:agrpid and taxname_lat=:alat;"));
    // The group id is bound once to both statements; each row binds the rest.
    for (fb::Query *q : {&insert, &update})
        q->setString(QStringLiteral("agrpid"), groupText(groupId));
    auto bind = [](fb::Query &q, const Row &row) {
        q.setString(QStringLiteral("alat"), row.latin);
        q.setString(QStringLiteral("ahun"), row.cells[0]);
        q.setString(QStringLiteral("alink"), row.cells[1]);
        q.setMemo(QStringLiteral("adesc"), row.cells[2]);
    };
    for (const Row &row : rows) {
        // compareRows sets either all three marks to New or none, so testing marks[0] is enough.
        if (row.marks[0] == New) {
            bind(insert, row);
            insert.execute();
        } else if (row.marks[0] == Modified || row.marks[1] == Modified || row.marks[2] == Modified) {
            bind(update, row);
            update.execute();
        }
    }
    scope.commit();
}

} // namespace taxonxls
