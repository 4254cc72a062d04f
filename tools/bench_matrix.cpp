/*
 * Measures the matrix editor on a synthetic key. benchLoadAndSave builds a temporary database of
 * kTaxa taxa and kAnswers answers, times the grid load and the save with no changed cells and with
 * kChanged changed cells, and then checks the saved grid against a fresh load. benchMemoryAndPaint
 * fills a kBigTaxa x kBigRows grid in memory, measures resident memory per cell, and times full
 * repaints of the grid scrolled to the middle. The load and the unchanged save are paired through
 * compare with a floor, a bare cursor read of the same rows, so that both meet the same machine
 * load. Every figure printed is a median in milliseconds.
 */
#include "tools/bench_matrix.h"

#include "db/cursor.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "db/tableview.h"
#include "db/utree_dm.h"
#include "editor/matrix/matrixgridview.h"
#include "editor/matrix/matrixpage.h"
#include "editor/matrix/matrixstore.h"
#include "editor/matrix/questionrows.h"
#include "editor/shell/pagecontext.h"
#include "editor/shell/utree_progressbar.h"
#include "tools/synthkey.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <iomanip>
#include <memory>
#include <ostream>
#include <random>
#include <time.h>
#include <unistd.h>

using namespace editor;

namespace {

// Size of the synthetic key in the database, passed to synth::makeKey: taxa become the grid's
// columns, answers its answer rows.
constexpr int kTaxa = 2000;
constexpr int kAnswers = 2000;
// Number of distinct cells changed before each timed save; each of those saves is expected to
// report exactly this many statements.
constexpr int kChanged = 1000;
// Size of the in-memory grid for the memory and paint measures; 2500 x 8000 is 20 million cells,
// the divisor of the bytes-per-cell figure.
constexpr int kBigTaxa = 2500;
constexpr int kBigRows = 8000;

// Runs work `runs` times and returns the median wall time in milliseconds, taken as the upper
// middle after sorting: for 21 runs, element 10.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One decimal below 10 ms and none from 10 up, so 9.14 prints as "9.1" and 3104.6 as "3105".
// Clearing floatfield afterwards puts later numbers on the stream back in default notation.
std::ostream &ms(std::ostream &out, double v)
{
    out << std::fixed << std::setprecision(v < 10 ? 1 : 0) << v;
    out.unsetf(std::ios::floatfield);
    return out;
}

std::ostream &ratio(std::ostream &out, double v)
{
    out << std::fixed << std::setprecision(2) << v;
    out.unsetf(std::ios::floatfield);
    return out;
}

// Converts the seconds and nanoseconds of the given POSIX clock to milliseconds; for example, 2 s
// and 500000 ns give 2000.5.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor time of the calling thread only. The paint measure uses it because render runs on this
// thread.
double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// Wall time and processor time (all threads of the process, the embedded engine's too) of
// a piece of work. On a busy machine the wall time also counts the waits for a processor.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

// The process clock is read before the wall timer starts and again after the work ends, so both
// spans enclose the same work.
Timing timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    timer.start();
    work();
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu};
}

// Takes the vector by value so that sorting it leaves the caller's copy in run order; for an even
// count it returns the upper middle.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The work and its floor in turns, so that both meet the same load of the machine.
struct Compared {
    Timing work, floor;
};

// Each turn runs the floor first and then the work. Wall and processor medians are taken
// separately, so the work's median wall time and median processor time may come from different
// runs.
Compared compare(int runs, const std::function<void()> &work, const std::function<void()> &floor)
{
    std::vector<double> ww, wc, fw, fc;
    for (int i = 0; i < runs; ++i) {
        const Timing f = timed(floor);
        const Timing w = timed(work);
        fw.push_back(f.wall);
        fc.push_back(f.cpu);
        ww.push_back(w.wall);
        wc.push_back(w.cpu);
    }
    return {{median(ww), median(wc)}, {median(fw), median(fc)}};
}

// Resident memory of the process in bytes.
long long residentBytes()
{
    // The second field of statm is the resident page count, multiplied here by the page size. The
    // function returns 0 if the file cannot be opened or has fewer than two fields.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The taxon view of group 1, ordered by Latin name. Its table, fields, filter and order match the
// second query of bareRead, so the floor reads the same taxon rows the page's load reads.
class TaxonTable {
public:
    db::TableView view;
    TaxonTable(fb::Database &db, fb::Transaction &tra)
        : view(db, tra, QStringLiteral("TAXONNAMES"),
               {QStringLiteral("TAXNAME_ID"), QStringLiteral("TAXNAME_LAT"), QStringLiteral("EXPORT")}, QStringLiteral("TAXNAME_ID"))
    {
        view.setOrderBy(QStringLiteral("TAXNAME_LAT, TAXNAME_TAXGRP"));
        view.setFilter(QStringLiteral("taxname_taxgrp=1"));
        view.setFiltered(true);
    }
};

// Everything the page's load reads: the question tree, the taxon table, the stored values.
void loadGrid(MatrixModel &model, fb::Database &db, fb::Transaction &ro, TaxonTable &taxa)
{
    // The whole read happens inside the model's load callback: the question rows of group 1, a
    // refresh of the taxon view, the layout built from both, then the stored values of group 1.
    model.load([&](MatrixGrid &g) {
        const TreeRows rows = readQuestionRows(db, ro, 1);
        taxa.view.refresh();
        g.setLayout(1, QStringLiteral("Szintetikus"), rows, taxonColumns(taxa.view));
        readStoredValues(g, db, ro, 1);
    });
}

// The same rows through the same cursor, each field touched, nothing built.
long long bareRead(fb::Database &db, fb::Transaction &ro, const QString &valuesSql, int valueColumn, bool withTree)
{
    // Each id and each text or raw size is added to the sum so that every field is fetched. The
    // sum is returned so the caller can keep it in a volatile.
    long long sink = 0;
    if (withTree) {
        db::Cursor q(db, ro,
                     QStringLiteral("select q_id,q_parentid,q_leafnode,q_question,q_order,q_tmporder, export from questions "
                                    "where q_taxgrp_id=:grp\norder by q_tmporder,q_order,q_parentid,q_id;"));
        q.bind(QStringLiteral("grp"), 1);
        while (q.next())
            sink += q.integer(0) + q.integer(1) + q.text(3).size() + q.text(6).size();
        db::Cursor t(db, ro,
                     QStringLiteral("select TAXNAME_ID, TAXNAME_LAT, EXPORT from TAXONNAMES where taxname_taxgrp=1 "
                                    "order by TAXNAME_LAT, TAXNAME_TAXGRP"));
        while (t.next())
            sink += t.integer(0) + t.text(1).size() + t.text(2).size();
    }
    db::Cursor v(db, ro, valuesSql);
    v.bind(QStringLiteral("ataxgrpid"), 1);
    // valueColumn says which column holds the value, and the other two are the ids. The values
    // query puts the value first (value 0, ids 1 and 2); the snapshot query puts it last (value 2,
    // ids 0 and 1).
    const int a = valueColumn == 0 ? 1 : 0;
    const int b = valueColumn == 0 ? 2 : 1;
    while (v.next())
        sink += v.integer(a) + v.integer(b) + static_cast<long long>(v.raw(valueColumn).size());
    return sink;
}

void benchLoadAndSave(std::ostream &out)
{
    QTemporaryDir dir;
    fb::Database db;
    db.params = connectionParams();
    fb::Transaction ddl(db, readWriteParams());
    schema::createKeyDatabase(db, ddl, dir.filePath(QStringLiteral("matrix.fdb")));
    // Forced writes are off so that write timings are not dominated by synchronous disk flushes.
    db.setForcedWrites(false);
    synth::makeKey(db, {kTaxa, kAnswers});
    fb::Transaction ro(db, readOnlyParams());
    fb::Transaction rw(db, readWriteParams());
    ro.start();
    TaxonTable taxa(db, ro);
    taxa.view.open();

    const QString valuesSql = QStringLiteral(
        "select a_ertek, a_kerdes_id, a_taxon_id from attrs where a_taxgrp_id=:ataxgrpid order by attr_id;");
    const QString snapshotSql = QStringLiteral(
        "select a_kerdes_id,a_taxon_id,a_ertek from attrs where a_taxgrp_id=:ataxgrpid order by attr_id;");
    // Volatile, so the floors' sums count as used.
    volatile long long sink = 0;

    MatrixModel model;
    // One bare read and one load before anything is timed, so that no timed run pays for a cold
    // cache.
    sink = sink + bareRead(db, ro, valuesSql, 0, true); // warm the page cache
    loadGrid(model, db, ro, taxa);
    const Compared load = compare(
        5, [&] { loadGrid(model, db, ro, taxa); }, [&] { sink = sink + bareRead(db, ro, valuesSql, 0, true); });
    const MatrixGrid &g = model.grid();
    out << "matrix load " << kTaxa << 'x' << kAnswers << ": ";
    ms(out, load.work.wall) << " ms, floor ";
    ms(out, load.floor.wall) << " ms, ratio ";
    ratio(out, load.work.wall / load.floor.wall) << "  (processor ";
    ms(out, load.work.cpu) << " ms, floor ";
    ms(out, load.floor.cpu) << " ms, ratio ";
    ratio(out, load.work.cpu / load.floor.cpu) << "; " << g.dataCols() << " taxa x " << g.dataRows() << " rows)\n" << std::flush;

    // Starts at -1, so a save that never ran shows as -1 statements in the printed line.
    int statements = -1;
    // The grid equals the database here, so this save has nothing to write; its floor reads ATTRS
    // through the snapshot query with the value last.
    const Compared save = compare(
        5, [&] { statements = saveMatrix(g, db, ro, rw).statements(); },
        [&] { sink = sink + bareRead(db, ro, snapshotSql, 2, false); });
    out << "matrix save " << kTaxa << 'x' << kAnswers << ", 0 changed: ";
    ms(out, save.work.wall) << " ms, " << statements << " statements, floor ";
    ms(out, save.floor.wall) << " ms, ratio ";
    ratio(out, save.work.wall / save.floor.wall) << "  (processor ";
    ms(out, save.work.cpu) << " ms, floor ";
    ms(out, save.floor.cpu) << " ms, ratio ";
    ratio(out, save.work.cpu / save.floor.cpu) << ")\n" << std::flush;

    // Different cells each run, each given a value it does not hold.
    std::vector<int> answerRows;
    // Only rows whose Kerdeskodok is above zero are candidates for changed cells; row 0 is never
    // taken.
    for (int r = 1; r < g.RowCount(); ++r)
        if (g.Kerdeskodok(r) > 0)
            answerRows.push_back(r);
    // A fixed seed, so every run of the benchmark changes the same sequence of cells.
    std::mt19937 random(7);
    bool allCounted = true;
    int changedStatements = 0;
    std::vector<double> wall, cpu;
    for (int run = 0; run < 5; ++run) {
        CellEdits edits;
        // A cell's key is (column - 1) * answer-row count + row index; with 1800 answer rows,
        // column 3 at row index 5 gives 3605. The table is fresh each run, so it only keeps cells
        // within one run distinct.
        std::vector<bool> taken(static_cast<size_t>(g.dataCols()) * answerRows.size(), false);
        // Draws until kChanged distinct cells are collected; a repeated draw is skipped and does
        // not count.
        while (static_cast<int>(edits.size()) < kChanged) {
            const int c = 1 + static_cast<int>(random() % static_cast<unsigned>(g.dataCols()));
            const size_t ri = random() % answerRows.size();
            const size_t key = static_cast<size_t>(c - 1) * answerRows.size() + ri;
            if (taken[key])
                continue;
            taken[key] = true;
            const int r = answerRows[ri];
            // A cell holding "*" becomes "+" and any other value becomes "*", so the new value
            // always differs from the current one.
            edits.push_back({c, r, g.cell(c, r) == QStringLiteral("*") ? QStringLiteral("+") : QStringLiteral("*")});
        }
        // The edits are applied outside the timed lambda, so only the save is measured.
        model.setCells(edits);
        const Timing t = timed([&] { changedStatements = saveMatrix(g, db, ro, rw).statements(); });
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
        // Turns false if any run's statement count differs from kChanged; only the last run's
        // count is printed.
        allCounted = allCounted && changedStatements == kChanged;
    }
    out << "matrix save " << kTaxa << 'x' << kAnswers << ", " << kChanged << " changed: ";
    ms(out, median(wall)) << " ms, " << changedStatements << " statements" << (allCounted ? "" : " (NOT every run!)")
                          << "  (processor ";
    ms(out, median(cpu)) << " ms)\n";

    // What was saved is what a fresh load reads.
    MatrixModel again;
    // A second model loads what was saved, and the two grids are compared cell by cell, stopping
    // at the first difference.
    loadGrid(again, db, ro, taxa);
    bool same = true;
    for (int c = 1; c < g.ColCount() && same; ++c)
        for (int r = 1; r < g.RowCount() && same; ++r)
            same = g.cell(c, r) == again.grid().cell(c, r);
    if (!same)
        out << "matrix save: the reloaded grid differs from the saved one!\n";
    out << std::flush;
    (void)sink;
}

// A grid of kBigTaxa taxa and kBigRows rows (every tenth an inner question), every answer
// cell filled, one in ten thousand with a two-character value.
void fillBig(MatrixGrid &g)
{
    // Row ids run from 1. Rows 0, 10, 20 and so on are inner questions, and every row except
    // multiples of 7 is marked exported.
    TreeRows rows;
    rows.reserve(kBigRows);
    for (int r = 0; r < kBigRows; ++r) {
        TreeRow row;
        row.leaf = r % 10 != 0;
        row.id = r + 1;
        row.text = row.leaf ? QStringLiteral("válasz %1").arg(r) : QStringLiteral("Kérdés %1").arg(r / 10);
        row.exported = r % 7 != 0;
        rows.push_back(std::move(row));
    }
    std::vector<TaxonColumn> columns;
    columns.reserve(kBigTaxa);
    // Column ids start at 100000, names carry the column number padded to five digits, and every
    // column except multiples of 11 is exported.
    for (int c = 0; c < kBigTaxa; ++c)
        columns.push_back({100000 + c, QStringLiteral("Taxon synthetica %1").arg(c, 5, 10, QLatin1Char('0')), c % 11 != 0});
    g.setLayout(1, QStringLiteral("Szintetikus"), rows, columns);
    // A one-character value is picked by index % 6, so index 13 gives '-'. The array's closing
    // zero at position 6 is never picked.
    const char values[] = "+-?+-a";
    for (int c = 1; c < g.ColCount(); ++c)
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.isAnswerRow(r)) {
                const std::size_t i = g.index(c, r);
                // Indexes ending in 5 on a multiple of 10000 get the two-character value through
                // setCell; all other answer cells take the one-character stored path.
                if (i % 10000 == 5)
                    g.setCell(c, r, QStringLiteral("+-"));
                else
                    g.setStoredLatin2(c, r, std::string_view(values + (i % 6), 1));
            }
}

// The page's context for group 1. The TDM and progress form are owned here and mutable because the
// const accessors hand out non-const references.
class BenchContext : public PageContext {
public:
    qint64 groupId() const override { return 1; }
    QString groupName() const override { return QStringLiteral("Szintetikus"); }
    TDM &dm() const override { return m_dm; }
    TProgressForm &progress() const override { return m_progress; }

private:
    mutable TDM m_dm;
    mutable TProgressForm m_progress;
};

void benchMemoryAndPaint(std::ostream &out)
{
    std::unique_ptr<QApplication> ownApp;
    // An application is made only when none exists. The platform falls back to offscreen unless
    // the environment names one, and argc and argv are static because QApplication requires them
    // to stay valid for its lifetime.
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_matrix";
        static char *argv[] = {name, nullptr};
        ownApp = std::make_unique<QApplication>(argc, argv);
    }

    BenchContext context;
    MatrixPage page(context);
    // Resident memory before and after the load; for example, 20 MB of growth over 20 million
    // cells prints 1.00 bytes per cell.
    const long long before = residentBytes();
    page.model().load(fillBig);
    const long long after = residentBytes();
    const double cells = static_cast<double>(kBigTaxa) * kBigRows;
    out << "matrix memory " << kBigTaxa << 'x' << kBigRows << ": " << std::fixed << std::setprecision(2)
        << static_cast<double>(after - before) / cells << " bytes/cell\n";
    out.unsetf(std::ios::floatfield);
    out << std::flush;

    // The existing instance may be a QCoreApplication, which cannot show widgets, so paint is then
    // reported as not measured.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        out << "matrix paint " << kBigTaxa << 'x' << kBigRows << ": not measured (needs a QApplication)\n";
        return;
    }
    // The data area 1280 x 800, the headings around it; scrolled to the middle.
    MatrixGridView &grid = *page.SuperGrid1;
    // The first size guesses room for the headings. After the layout applies, the page is
    // corrected by the viewport's shortfall: a 1180 x 760 viewport grows the page by 100 x 40,
    // giving exactly 1280 x 800.
    page.resize(1280 + 200 + 200, 800 + 200 + 40);
    page.show();
    QCoreApplication::processEvents();
    const QSize viewport = grid.viewport()->size();
    page.resize(page.width() + 1280 - viewport.width(), page.height() + 800 - viewport.height());
    QCoreApplication::processEvents();
    // Half of each scroll range, so the repaint covers cells from the middle of the grid.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum() / 2);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    // Every cell painted is counted, so that a repaint that paints nothing cannot pass.
    long painted = 0;
    const auto draw = grid.drawCell;
    // The wrapper counts each call and then delegates to the original drawer; total calls divided
    // by runs gives cells per repaint.
    grid.drawCell = [&painted, draw](QPainter &canvas, int col, int row, const QRect &rect, QStyle::State state) {
        ++painted;
        draw(canvas, col, row, rect, state);
    };
    const int runs = 21;
    // The whole control with its headings and corner, painted into an image as the screen
    // would get it (repaint() of the control alone would not repaint its viewport).
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // The processor time of the thread beside the wall time: on a busy machine the wall
    // time also counts the waits for a processor.
    std::vector<double> cpu;
    // The thread's processor times are gathered inside the timed work and sorted on their own;
    // element 10 of 21 is their median.
    const double paint = medianMs(runs, [&] {
        const double start = threadCpuMs();
        grid.render(&image);
        cpu.push_back(threadCpuMs() - start);
    });
    std::sort(cpu.begin(), cpu.end());
    out << "matrix paint " << kBigTaxa << 'x' << kBigRows << ": ";
    ms(out, paint) << " ms  (processor ";
    ms(out, cpu[cpu.size() / 2]) << " ms; viewport " << grid.viewport()->width() << 'x' << grid.viewport()->height() << ", "
                                << painted / runs << " cells a repaint)\n" << std::flush;
}

} // namespace

void benchMatrix(std::ostream &out)
{
    // Load and save run first on the database, then memory and paint on the in-memory grid.
    benchLoadAndSave(out);
    benchMemoryAndPaint(out);
}
