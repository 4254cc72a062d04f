// Saves a group's matrix without windows, for the test that kills a client of a Firebird
// server in the middle of a matrix save:
//   matrixsavechild <database> <user> <password> <group id> <value> [--step]
// Every answer cell of the group's grid is set to <value> and the grid is saved as the
// matrix page saves it. One line goes to standard output per taxon column the save compares
// ("col N"), then "saved" after the commit. With --step the program waits after each line
// until a line arrives on standard input, so the test can kill it at that point.
#include "db/firebird.h"
#include "db/tableview.h"
#include "db/utree_dm.h"
#include "editor/matrix/matrixstore.h"
#include "editor/matrix/questionrows.h"

#include "tools/childlines.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

using childlines::say;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: matrixsavechild <database> <user> <password> <group id> <value> [--step]\n");
        return 2;
    }
    childlines::stepping = args.contains(QStringLiteral("--step"));
    fb::usePrivateRootBesideProgram();
    const qint64 group = args.at(4).toLongLong();
    try {
        fb::Database db;
        db.databaseName = args.at(1);
        db.params = {QStringLiteral("user_name=") + args.at(2), QStringLiteral("password=") + args.at(3),
                     QStringLiteral("lc_ctype=ISO8859_2")};
        db.open();
        fb::Transaction ro(db, readOnlyParams());
        fb::Transaction rw(db, readWriteParams());
        ro.start();
        db::TableView taxa(db, ro, QStringLiteral("TAXONNAMES"),
                           {QStringLiteral("TAXNAME_ID"), QStringLiteral("TAXNAME_LAT"), QStringLiteral("EXPORT")},
                           QStringLiteral("TAXNAME_ID"));
        taxa.setOrderBy(QStringLiteral("TAXNAME_LAT, TAXNAME_TAXGRP"));
        taxa.setFilter(QStringLiteral("taxname_taxgrp=%1").arg(group));
        taxa.setFiltered(true);
        taxa.refresh();
        editor::MatrixGrid grid;
        grid.setLayout(group, QStringLiteral("csoport"), editor::readQuestionRows(db, ro, group), editor::taxonColumns(taxa));
        editor::readStoredValues(grid, db, ro, group);
        for (int c = 1; c < grid.ColCount(); ++c)
            for (int r = 1; r < grid.RowCount(); ++r)
                if (grid.isAnswerRow(r))
                    grid.setCell(c, r, args.at(5));
        const editor::SaveCounts counts =
            editor::saveMatrix(grid, db, ro, rw, [](int column) { say(QStringLiteral("col %1").arg(column)); });
        say(QStringLiteral("saved %1").arg(counts.statements()));
    } catch (const fb::Error &e) {
        say(QStringLiteral("error ") + e.text());
        return 1;
    }
    return 0;
}
