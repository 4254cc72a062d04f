/*
 * Builds one 2000x2000 matrix-like workbook in memory and times the workbook library's xlsx and
 * ods writes against libxlsxwriter writing the same strings. It then times the library's reads of
 * both files against a bare unzip-and-parse pass, and converts each file once with soffice when
 * that program exists. Write runs go in turn, floor then xlsx then ods, so all three meet the same
 * machine load. Every read is checked against the built sheet, and line prints medians with their
 * ratio.
 */
#include "tools/bench_workbook.h"

#include "editor/spreadsheets/workbook.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kSize = 2000;
// With three runs, median takes index 1, the middle time.
constexpr int kRuns = 3;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// The matrix export's shape: group name and taxon names across the top, question texts down
// the first column (answers with three leading spaces), one-character values between,
// silver on the heading row and column and on the inner questions' rows.
workbook::Workbook matrixWorkbook()
{
    workbook::Workbook book;
    workbook::Sheet &s = book.sheet;
    s.reserve(kSize, std::int64_t(kSize) * kSize, std::int64_t(kSize) * kSize);
    const QColor silver(0xC0, 0xC0, 0xC0);
    const workbook::CellStyle heading{true, silver}, shaded{false, silver};
    s.addCell(QStringLiteral("Hazai fák"), heading, 300);
    for (int c = 1; c < kSize; ++c)
        s.addCell(QStringLiteral("Taxon latinus %1").arg(c), shaded, 35);
    // A cell takes values[(31r + 17c) % 8], so one in eight answer cells is empty. For r = 2 and c
    // = 1, 79 % 8 is 7, which gives "+".
    const char *values[] = {"+", "-", "?", "0", "+", "-", "", "+"};
    for (int r = 1; r < kSize; ++r) {
        s.addRow();
        // Inner questions fall on rows 1, 8, 15 and so on. Their row is shaded and holds empty
        // cells.
        const bool inner = r % 7 == 1;
        s.addCell(inner ? QStringLiteral("Kérdés %1").arg(r) : QStringLiteral("   válasz %1").arg(r), heading);
        for (int c = 1; c < kSize; ++c)
            s.addCell(std::string_view(inner ? "" : values[(r * 31 + c * 17) % 8]), inner ? shaded : workbook::CellStyle{});
    }
    return book;
}

// Unzips every part; gives the named one.
QByteArray unzipAll(const QString &file, const char *wanted)
{
    unzFile zip = unzOpen64(QFile::encodeName(file).constData());
    if (!zip)
        throw std::runtime_error("cannot open the zip");
    QByteArray result, data;
    // Every entry is inflated, not only the wanted one, so the floor pays for the whole archive as
    // a full reader would.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[512];
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // The buffer is sized from the entry's stated uncompressed size. Reading stops when the
        // buffer is full or when a read returns zero or an error.
        data.resize(qsizetype(info.uncompressed_size));
        unzOpenCurrentFile(zip);
        qint64 got = 0;
        int n;
        while (got < data.size() && (n = unzReadCurrentFile(zip, data.data() + got, unsigned(data.size() - got))) > 0)
            got += n;
        unzCloseCurrentFile(zip);
        // An archive without the wanted entry returns an empty array.
        if (qstrcmp(name, wanted) == 0)
            result = data;
    }
    unzClose(zip);
    return result;
}

void floorRead(const QString &file, const char *sheetPart)
{
    const QByteArray xml = unzipAll(file, sheetPart);
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        throw std::runtime_error("the floor's XML pass failed");
}

void floorWrite(const workbook::Sheet &sheet, const QString &file)
{
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes rows in order as they come, which the row-major
    // loops below keep.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    std::string text;
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c = 0; c < sheet.cellCount(r); ++c) {
            const std::string_view cell = sheet.cellUtf8(r, c);
            // Empty cells are skipped, so the floor writes only the cells that hold text.
            if (cell.empty())
                continue;
            // Copied into a std::string because worksheet_write_string needs a NUL-terminated
            // string and the view may not end in one.
            text.assign(cell);
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.c_str(), nullptr);
        }
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw std::runtime_error("the floor's workbook was not written");
}

double soffice(const QString &file, const QString &profile, const QString &outDir)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // -1 means soffice is not installed; the caller prints "not available".
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    // The user profile points into the temporary directory, so the conversion uses a fresh profile
    // each time.
    process.start(program, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                            QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                            QStringLiteral("--outdir"), outDir, file});
    // The process gets up to 600000 ms, ten minutes; a timeout or a nonzero exit code also gives
    // -1.
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

void line(std::ostream &out, const char *what, double ours, double floor)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "workbook %s %dx%d: %.0f ms, floor %.0f ms, ratio %.2f\n", what, kSize, kSize,
                  ours, floor, ours / floor);
    out << buffer << std::flush;
}

} // namespace

void benchWorkbook(std::ostream &out)
{
    QTemporaryDir dir;
    const workbook::Workbook book = matrixWorkbook();
    const QString xlsx = dir.filePath(QStringLiteral("matrix.xlsx")), ods = dir.filePath(QStringLiteral("matrix.ods")),
                  floorFile = dir.filePath(QStringLiteral("floor.xlsx"));

    std::vector<double> writeXlsx, writeOds, writeFloor;
    for (int run = 0; run < kRuns; ++run) {
        writeFloor.push_back(timed([&] { floorWrite(book.sheet, floorFile); }));
        writeXlsx.push_back(timed([&] { workbook::writeWorkbook(book, xlsx); }));
        writeOds.push_back(timed([&] { workbook::writeWorkbook(book, ods); }));
    }

    for (const auto &[file, part, name] : {std::tuple{xlsx, "xl/worksheets/sheet1.xml", "xlsx"},
                                           std::tuple{ods, "content.xml", "ods"}}) {
        std::vector<double> ours, floor;
        // An untimed pass first, so the floor and the library both read the file from cache.
        floorRead(file, part);   // warm the page cache for both
        for (int run = 0; run < kRuns; ++run) {
            floor.push_back(timed([&] { floorRead(file, part); }));
            ours.push_back(timed([&] {
                const workbook::Workbook read = workbook::readWorkbook(file);
                // The row count and the first cell of the last row must match the built sheet, or
                // the read counts as wrong.
                if (read.sheet.rowCount() != kSize || read.sheet.cell(kSize - 1, 0) != book.sheet.cell(kSize - 1, 0))
                    throw std::runtime_error("the workbook read back wrong");
            }));
        }
        line(out, (std::string("read ") + name).c_str(), median(ours), median(floor));
        // soffice runs once per format, so its time is a single measurement, not a median.
        const double lo = soffice(file, dir.filePath(QStringLiteral("profile")), dir.filePath(QStringLiteral("csv")));
        char buffer[200];
        if (lo < 0)
            std::snprintf(buffer, sizeof buffer, "soffice %s %dx%d: not available\n", name, kSize, kSize);
        else
            std::snprintf(buffer, sizeof buffer, "soffice %s %dx%d: %.0f ms\n", name, kSize, kSize, lo);
        out << buffer << std::flush;
    }
    line(out, "write xlsx", median(writeXlsx), median(writeFloor));
    line(out, "write ods", median(writeOds), median(writeFloor));
}
