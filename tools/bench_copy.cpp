/*
 * Times exports::copyGroup against floorCopy, a hand-written copy that reads the same source rows
 * and runs the same inserts without keeping id maps or reporting progress. One synthetic source
 * key is built once. Then three rounds each copy its group into two new target files in the same
 * temporary folder, one per method. The median times and their ratio are printed. The counts
 * copyGroup reports are checked on every run, and a mismatch ends the program with status 1.
 */
#include "tools/bench_copy.h"

#include "db/cursor.h"
#include "db/firebird.h"
#include "db/groupstore.h"
#include "db/schema.h"
#include "db/utree_dm.h"
#include "editor/exports/groupcopy.h"
#include "tools/synthkey.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using db::GroupPart;

// The copy must report kTaxa taxa, kTaxa photos and kTaxa × kAnswers cells, which is 2,000,000
// cells.
constexpr int kTaxa = 2000;
constexpr int kAnswers = 1000;

// Ignores every progress call, so reporting adds nothing to the measured copy time.
class NoProgress : public exports::CopyProgress {
public:
    void begin(int) override {}
    void moveTo(int) override {}
    void end() override {}
};

// The floor: every source row the copy reads, every insert it runs, ids as they are.
void floorCopy(fb::Database &source, int group, fb::Database &target, fb::Transaction &tra)
{
    // One concurrency snapshot serves all five reads, so they all see the same source state. It is
    // committed only after the target.
    fb::Transaction snapshot(source, {"concurrency", "nowait", "read"});
    snapshot.start();
    tra.start();
    // The target's new group id is read back from the group insert and bound into every later
    // insert.
    qint64 newGroup = 0;
    {
        db::Cursor rows(source, snapshot, exports::copySelectSql(GroupPart::Group));
        rows.bind("grp", group);
        // The group query's result from next() is not checked; the source group is assumed to
        // exist.
        rows.next();
        fb::Query insert(target, tra);
        insert.setSql(exports::copyInsertSql(GroupPart::Group));
        // The group gets the same fixed name that benchCopy passes to copyGroup, so both methods
        // write the same row.
        insert.setString("aname", "Szintetikus");
        insert.setString("alat", rows.text(0));
        insert.setMemo("adesc", rows.text(1));
        insert.setString("acreator", rows.text(2));
        // The insert is opened rather than executed because it returns the new id as field 0.
        insert.open();
        newGroup = insert.field(0).asInt64();
        insert.close();
    }
    {
        fb::Query insert(target, tra);
        insert.setSql(exports::copyInsertSql(GroupPart::Questions));
        // The group id is bound once before the loop; only the per-row parameters change inside
        // it. Source ids such as aparentid go in as they are, without remapping.
        insert.setInteger("ataxgrpid", newGroup);
        db::Cursor rows(source, snapshot, exports::copySelectSql(GroupPart::Questions));
        rows.bind("grp", group);
        while (rows.next()) {
            insert.setInteger("aparentid", rows.integer(1));
            insert.setString("aleafnode", rows.text(3));
            insert.setString("aquestion", rows.text(4));
            insert.setString("ahint", rows.text(5));
            insert.setBlob("ahintpic", rows.bytes(6));
            insert.setInteger("aorder", rows.integer(7));
            insert.setInteger("atmporder", rows.integer(8));
            // Question inserts are opened and closed for each row, while the photo and attribute
            // inserts below use execute().
            insert.open();
            insert.close();
        }
    }
    {
        fb::Query insert(target, tra);
        insert.setSql(exports::copyInsertSql(GroupPart::Taxa));
        insert.setInteger("ataxgrp", newGroup);
        db::Cursor rows(source, snapshot, exports::copySelectSql(GroupPart::Taxa));
        rows.bind("grp", group);
        while (rows.next()) {
            insert.setString("alat", rows.text(1));
            insert.setString("ahun", rows.text(2));
            insert.setString("alink", rows.text(3));
            insert.setMemo("adesc", rows.text(4));
            insert.open();
            insert.close();
        }
    }
    {
        fb::Query insert(target, tra);
        insert.setSql(exports::copyInsertSql(GroupPart::Photos));
        insert.setInteger("ataxgrp", newGroup);
        db::Cursor rows(source, snapshot, exports::copySelectSql(GroupPart::Photos));
        rows.bind("grp", group);
        while (rows.next()) {
            insert.setInteger("ataxonid", rows.integer(0));
            insert.setBlob("aphoto", rows.bytes(1));
            insert.setInteger("aorder", rows.integer(2));
            insert.execute();
        }
    }
    {
        fb::Query insert(target, tra);
        insert.setSql(exports::copyInsertSql(GroupPart::Attrs));
        insert.setInteger("ataxgrp", newGroup);
        db::Cursor rows(source, snapshot, exports::copySelectSql(GroupPart::Attrs));
        rows.bind("grp", group);
        while (rows.next()) {
            insert.setInteger("akerdes", rows.integer(0));
            insert.setInteger("ataxon", rows.integer(1));
            // Attribute values are trimmed before insertion.
            insert.setString("aertek", rows.text(2).trimmed());
            insert.execute();
        }
    }
    // The target is committed before the source snapshot is released.
    tra.commit();
    snapshot.commit();
}

// A fresh target made by the creation script. Synchronous page writes are off, as for the
// source: with them on, the time goes to the disk's flushes, the same for copy and floor.
struct FreshTarget {
    fb::Database db;
    fb::Transaction tra;
    QString path;
    // tra is bound to db before db's parameters are set. The creation script may end tra itself,
    // so tra is committed only if it is still active.
    FreshTarget(const QTemporaryDir &dir, const QString &name) : tra(db, readWriteParams()), path(dir.filePath(name))
    {
        db.params = connectionParams();
        schema::createKeyDatabase(db, tra, path);
        if (tra.isActive())
            tra.commit();
        db.setForcedWrites(false);
    }
    ~FreshTarget()
    {
        try {
            db.close();
        } catch (...) {
        }
        // Each target is closed and then deleted after its run, so the temporary folder holds only
        // the source and the current target.
        QFile::remove(path);
    }
};

// Takes the vector by value and sorts that copy. With three runs, the result is the middle value;
// with an even count it would be the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

void benchCopy()
{
    QTemporaryDir dir;
    fb::Database source;
    source.params = connectionParams();
    {
        fb::Transaction ddl(source, readWriteParams());
        schema::createKeyDatabase(source, ddl, dir.filePath("source.fdb"));
    }
    source.setForcedWrites(false);
    // The group id returned here is the group that both methods copy.
    const int group = synth::makeKey(source, {kTaxa, kAnswers});

    std::vector<double> copy, floor;
    auto runFloor = [&](int run) {
        FreshTarget t(dir, QStringLiteral("floor%1.fdb").arg(run));
        QElapsedTimer clock;
        clock.start();
        floorCopy(source, group, t.db, t.tra);
        // Nanoseconds divided by 1e6 give milliseconds.
        floor.push_back(clock.nsecsElapsed() / 1e6);
    };
    auto runCopy = [&](int run) {
        FreshTarget t(dir, QStringLiteral("copy%1.fdb").arg(run));
        NoProgress progress;
        QElapsedTimer clock;
        clock.start();
        const exports::CopyCounts counts = exports::copyGroup(source, group, QStringLiteral("Szintetikus"), t.db, t.tra, progress);
        copy.push_back(clock.nsecsElapsed() / 1e6);
        // An incomplete copy would make the timing meaningless, so the run stops with the counts
        // printed to stderr.
        if (counts.taxa != kTaxa || counts.photos != kTaxa || counts.cells != kTaxa * kAnswers) {
            std::fprintf(stderr, "group copy wrote %d taxa, %d photos, %d cells\n", counts.taxa, counts.photos, counts.cells);
            std::exit(1);
        }
    };
    // Turn about, so that neither always runs on the other's leftovers in the disk cache.
    for (int run = 0; run < 3; ++run) {
        // Runs 0 and 2 start with the floor, and run 1 starts with copyGroup.
        if (run % 2 == 0) {
            runFloor(run);
            runCopy(run);
        } else {
            runCopy(run);
            runFloor(run);
        }
    }
    const double c = median(copy), f = median(floor);
    // A ratio above 1 means copyGroup took longer than the floor.
    std::printf("group copy %dx%d, %d photos: %.0f ms, floor %.0f ms, ratio %.2f\n", kTaxa, kAnswers, kTaxa, c, f, c / f);
    std::fflush(stdout);
}
