// Speed figures of whole-key work on large synthetic keys, each against a bare read of the
// same rows through the same database layer in the same run.
#include "db/firebird.h"
#include "identify/loader.h"
#include "db/schema.h"
#include "db/sqlhelpers.h"
#include "tools/bench_questions.h"
#include "tools/bench_copy.h"
#include "tools/bench_webexport.h"
#include "tools/synthkey.h"
#include "db/utree_dm.h"
#include "tools/bench_taxa.h"
#include "tools/bench_server.h"

#if __has_include("tools/bench_matrix.h")
#include "tools/bench_matrix.h"
#define HAVE_BENCH_MATRIX 1
#endif
#if __has_include("tools/bench_identify.h")
#include "tools/bench_identify.h"
#define HAVE_BENCH_IDENTIFY 1
#endif

#include "tools/bench_workbook.h"
#include "tools/bench_keytest.h"
#include "tools/bench_matrixworkbook.h"
#include "tools/bench_finder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Reads every row the loader reads, touching each field it uses, building nothing.
void bareRead(fb::Query &q1, fb::Query &q2, int group)
{
    long long sink = 0;
    sql::OpenQuery(q1, identify::questionsSql(group));
    for (; !q1.eof(); q1.next())
        sink += q1.field(0).asInt() + q1.field(1).asInt() + q1.field(3).rawText().size();
    sql::OpenQuery(q1, identify::hintsSql(group));
    for (; !q1.eof(); q1.next())
        sink += q1.field(0).asInt() + q1.field(1).rawText().size() + q1.field(2).asBytes().size();
    sql::OpenQuery(q1, identify::taxaSql(group));
    for (; !q1.eof(); q1.next())
        sink += q1.field(0).asInt() + q1.field(1).rawText().size() + q1.field(2).rawText().size() + q1.field(3).rawText().size() +
                q1.field(4).asBytes().size();
    sql::OpenQuery(q2, identify::firstPhotosSql(group));
    int last = 0;
    for (; !q2.eof(); q2.next()) {
        const int t = q2.field(0).asInt();
        if (t != last)
            sink += q2.field(2).asBytes().size();
        last = t;
    }
    sql::OpenQuery(q1, identify::valuesSql(group));
    for (; !q1.eof(); q1.next())
        sink += q1.field(0).asInt() + q1.field(1).asInt() + q1.field(2).rawText().size();
    q1.close();
    q2.close();
    // Keeps the reads from being optimised away.
    if (sink == -1)
        std::puts("");
}

// shape.questions > 0: also prints the longest gap between the loader's progress reports,
// the longest a window that shows them can go without news.
void benchLoad(const synth::Shape &shape)
{
    const int taxa = shape.taxa, answers = shape.answers;
    QTemporaryDir dir;
    fb::Database db;
    db.params = connectionParams();
    fb::Transaction ddl(db, readWriteParams());
    schema::createKeyDatabase(db, ddl, dir.filePath("bench.fdb"));
    db.setForcedWrites(false);
    const int group = synth::makeKey(db, shape);
    fb::Transaction ro(db, readOnlyParams());
    ro.start();
    fb::Query q1(db, ro), q2(db, ro);

    std::vector<double> load, floor, gaps;
    bareRead(q1, q2, group); // warm the page cache for both
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        bareRead(q1, q2, group);
        floor.push_back(t.nsecsElapsed() / 1e6);
        identify::Key key;
        QElapsedTimer sinceReport;
        double longestGap = 0;
        const auto progress = [&](const identify::LoadProgress &) {
            longestGap = std::max(longestGap, sinceReport.nsecsElapsed() / 1e6);
            sinceReport.start();
        };
        t.start();
        sinceReport.start();
        if (shape.questions > 0)
            identify::loadFinderKey(key, q1, q2, group, progress);
        else
            identify::loadFinderKey(key, q1, q2, group);
        load.push_back(t.nsecsElapsed() / 1e6);
        gaps.push_back(longestGap);
        if (key.taxonCount() != taxa || key.answerCount != answers) {
            std::fprintf(stderr, "loader produced %d taxa x %d answers\n", key.taxonCount(), key.answerCount);
            std::exit(1);
        }
    }
    const double l = median(load), f = median(floor);
    if (shape.questions > 0)
        std::printf("load %dx%d: %.0f ms, floor %.0f ms, ratio %.2f, longest progress gap %.0f ms\n", taxa, answers, l,
                    f, l / f, *std::max_element(gaps.begin(), gaps.end()));
    else
        std::printf("load %dx%d: %.0f ms, floor %.0f ms, ratio %.2f\n", taxa, answers, l, f, l / f);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Runs on a machine without a display, too: draw offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fb::usePrivateRootBesideProgram();
    // Named on the command line, only those sections run (keybench server matrix); by
    // default, all of them.
    const QStringList only = app.arguments().mid(1);
    auto wanted = [&](const char *name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    try {
        if (wanted("load")) {
            benchLoad({2000, 1000});
            benchLoad({20000, 50});
        }
        // Shaped like a large virus key: a character with 1500 states among 60.
        if (wanted("bigkey"))
            benchLoad({1000, 4000, 60, 1500});
        if (wanted("treefilter"))
            benchTreeFilter(std::cout);
        if (wanted("server"))
            benchServerLoad(std::cout);
        if (wanted("copy"))
            benchCopy();
#ifdef HAVE_BENCH_IDENTIFY
        if (wanted("identify"))
            benchIdentify(std::cout);
#endif
        if (wanted("questions"))
            benchQuestions(std::cout);
        if (wanted("workbook"))
            benchWorkbook(std::cout);
        if (wanted("matrixworkbook"))
            benchMatrixWorkbook(std::cout);
        if (wanted("taxa"))
            benchTaxa(std::cout);
#ifdef HAVE_BENCH_MATRIX
        if (wanted("matrix"))
            benchMatrix(std::cout);
#endif
        if (wanted("keytest"))
            benchKeyTest(std::cout);
        if (wanted("webexport"))
            benchWebExport(std::cout);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "keybench: %s\n", e.what());
        return 1;
    }
    return 0;
}
