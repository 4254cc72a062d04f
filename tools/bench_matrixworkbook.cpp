/*
 * Times the matrix workbook flows on a kSize x kSize grid built in memory, first for XLSX and then
 * for ODS. The export (building the sheet from the grid and writing it) is compared with the
 * library writing a sheet built beforehand. The import preview (reading the file, staging it and
 * comparing it with the grid) is compared with the library reading the file alone. Every figure is
 * the median of kRuns runs, and all files go to one temporary folder.
 */
#include "tools/bench_matrixworkbook.h"

#include "editor/matrix/matrixgrid.h"
#include "editor/spreadsheets/matrixworkbook.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kSize = 2000;
constexpr int kRuns = 3;

// With kRuns of 3, the median is the middle element of the three sorted times.
double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Every tenth row an inner question; answers hold one-character values, a few cells empty.
void fill(editor::MatrixGrid &g)
{
    editor::TreeRows rows;
    // kSize - 1 tree rows and kSize - 1 taxon columns; row 0, 10, 20 and so on are inner
    // questions, all other rows answers.
    for (int r = 0; r < kSize - 1; ++r) {
        editor::TreeRow row;
        row.id = r + 1;
        row.leaf = r % 10 != 0;
        row.text = row.leaf ? QStringLiteral("válasz %1").arg(r) : QStringLiteral("Kérdés %1").arg(r / 10);
        rows.push_back(std::move(row));
    }
    std::vector<editor::TaxonColumn> columns;
    for (int c = 0; c < kSize - 1; ++c)
        columns.push_back({100000 + c, QStringLiteral("Taxon synthetica %1").arg(c, 5, 10, QLatin1Char('0')), true});
    g.setLayout(1, QStringLiteral("Szintetikus"), rows, columns);
    const char values[] = "+-?+-a ";
    for (int c = 1; c < g.ColCount(); ++c)
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.isAnswerRow(r)) {
                // The value is picked by index % 7; a space leaves the cell empty, so index 6 or
                // 13 stays blank and about one answer cell in seven is empty.
                const char v = values[g.index(c, r) % 7];
                if (v != ' ')
                    g.setStoredLatin2(c, r, std::string_view(&v, 1));
            }
}

const char *name(workbook::Format f)
{
    // Empty for XLSX, so its lines read "matrix export 2000x2000" with no format name.
    return f == workbook::Format::Xlsx ? "" : " ods";
}

} // namespace

void benchMatrixWorkbook(std::ostream &out)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    editor::MatrixGrid grid;
    fill(grid);
    for (const workbook::Format format : {workbook::Format::Xlsx, workbook::Format::Ods}) {
        const QString file = dir.filePath(format == workbook::Format::Xlsx ? QStringLiteral("m.xlsx") : QStringLiteral("m.ods"));
        const QString floorFile = dir.filePath(format == workbook::Format::Xlsx ? QStringLiteral("f.xlsx") : QStringLiteral("f.ods"));
        const double exportMs = medianMs([&] {
            workbook::writeWorkbook(matrixxls::matrixWorkbook(grid, QStringLiteral("Szintetikus")), file, format);
        });
        const workbook::Workbook book = matrixxls::matrixWorkbook(grid, QStringLiteral("Szintetikus"));
        const double writeMs = medianMs([&] { workbook::writeWorkbook(book, floorFile, format); });
        // Adding 0.5 before the int cast rounds to the nearest millisecond.
        out << "matrix export" << name(format) << ' ' << kSize << 'x' << kSize << ": " << int(exportMs + 0.5)
            << " ms, library write " << int(writeMs + 0.5) << " ms, ratio " << std::fixed;
        // Fixed notation with two digits gives two-decimal ratios. Fixed is cleared at the end of
        // each format, but the precision stays at 2.
        out.precision(2);
        out << exportMs / writeMs << '\n' << std::flush;

        int marked = 0;
        const double previewMs = medianMs([&] {
            // Reads the file the export just wrote, so the preview compares the grid with its own
            // round trip.
            matrixxls::Staging staging(workbook::readWorkbook(file, format).sheet);
            const matrixxls::Comparison cmp = matrixxls::compare(grid, staging);
            marked = cmp.newCells + cmp.modifiedCells + cmp.removedCells + cmp.badCount;
        });
        // A round trip of the same grid must mark nothing; any new, modified, removed or bad cell
        // aborts the benchmark.
        if (marked != 0)
            throw std::runtime_error("the round trip of the benchmark grid marked cells");
        const double readMs = medianMs([&] { (void)workbook::readWorkbook(file, format); });
        out << "matrix import preview" << name(format) << ' ' << kSize << 'x' << kSize << ": " << int(previewMs + 0.5)
            << " ms, library read " << int(readMs + 0.5) << " ms, ratio " << previewMs / readMs << '\n'
            << std::flush;
        out.unsetf(std::ios::fixed);
    }
}
