/*
 * Compares loading a synthetic 2000 x 1000 key into identify::Key through a private Firebird
 * server with loading the same file embedded. The database is created and closed first; then an
 * embedded connection times its loads and closes before a server connection times its own. If the
 * server cannot start, one line gives the reason and nothing is timed.
 */
#include "tools/bench_server.h"

#include "db/firebird.h"
#include "db/schema.h"
#include "db/utree_dm.h"
#include "identify/loader.h"
#include "tests/support/fbserver.h"
#include "tools/synthkey.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

// Median of five loads after one warming load.
double loadMs(fb::Database &db, int group, int taxa, int answers)
{
    // One read-only transaction and two queries serve all six loads; the first is a warm-up and is
    // dropped, so the median is element 2 of the five sorted times.
    fb::Transaction ro(db, readOnlyParams());
    ro.start();
    fb::Query q1(db, ro), q2(db, ro);
    std::vector<double> times;
    for (int run = 0; run < 6; ++run) {
        identify::Key key;
        QElapsedTimer t;
        t.start();
        identify::loadFinderKey(key, q1, q2, group);
        if (run > 0)
            times.push_back(t.nsecsElapsed() / 1e6);
        // Every load must yield the expected taxon and answer counts, otherwise an fb::Error
        // reports what it produced.
        if (key.taxonCount() != taxa || key.answerCount != answers)
            throw fb::Error(QStringLiteral("the load produced %1 taxa x %2 answers").arg(key.taxonCount()).arg(key.answerCount));
    }
    q1.close();
    q2.close();
    ro.commit();
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

void benchServerLoad(std::ostream &out)
{
    PrivateServer server;
    if (!server.start()) {
        out << "load 2000x1000 via server: not measured, no private server: " << server.whyNot().toStdString() << '\n';
        return;
    }
    const int taxa = 2000, answers = 1000;
    int group = 0;
    {
        fb::Database db;
        db.params = connectionParams();
        fb::Transaction ddl(db, readWriteParams());
        schema::createKeyDatabase(db, ddl, server.localPath(QStringLiteral("bench.fdb")));
        db.setForcedWrites(false);
        group = synth::makeKey(db, {taxa, answers});
        db.close();
    }
    // Embedded first, then the server, each with the file to itself.
    double embedded = 0;
    {
        fb::Database db;
        db.params = connectionParams();
        db.databaseName = server.localPath(QStringLiteral("bench.fdb"));
        db.open();
        embedded = loadMs(db, group, taxa, answers);
        db.close();
    }
    double remote = 0;
    {
        fb::Database db;
        // The remote connection logs in as SYSDBA with the server's password and the ISO8859_2
        // character set, and uses the server path instead of the local one.
        db.params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + server.sysdbaPassword(),
                     QStringLiteral("lc_ctype=ISO8859_2")};
        db.databaseName = server.serverPath(QStringLiteral("bench.fdb"));
        db.open();
        remote = loadMs(db, group, taxa, answers);
        db.close();
    }
    char line[160];
    std::snprintf(line, sizeof line, "load %dx%d via server: %.0f ms, embedded %.0f ms, ratio %.2f\n", taxa, answers, remote,
                  embedded, remote / embedded);
    out << line << std::flush;
}
