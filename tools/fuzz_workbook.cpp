// Fuzzes the workbook reader with mutated real workbooks, in memory.
//
//   fuzz_workbook SECONDS OUTDIR SEED.xlsx SEED.ods ...
//
// Each round takes a seed and either mutates the zip bytes (the package layer) or unpacks
// it, mutates one part's XML and packs it again (the XML layer, past the checksums). A read
// may end in workbook::Error; anything else (another exception, a crash, a read that runs
// past 10 seconds) writes the input to OUTDIR and stops. Build it with sanitizers to catch
// memory errors too:
//   cmake -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined" … && cmake --build … --target fuzz_workbook

#include "editor/spreadsheets/workbook.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unzip.h>
#include <zip.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

// Set before each read to the exact bytes handed to the reader, so saveAndDie can write them out
// from a signal handler or after an unexpected exception.
QByteArray g_input;   // the input being read, for the signal handler
// Target file of saveAndDie, refreshed each round; strncpy never writes the last byte, so the zero
// it starts with keeps the path terminated.
char g_crashPath[4096];

// Serves as the handler of fatal signals and of SIGALRM, and is also called directly with 0 on a
// foreign exception. It writes g_input to g_crashPath with plain POSIX calls and leaves through
// _exit with 128 + signal, so a direct call exits with 128.
void saveAndDie(int signal)
{
    const int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const ssize_t written = ::write(fd, g_input.constData(), size_t(g_input.size()));
        (void)written;
        ::close(fd);
    }
    const char message[] = "fuzz_workbook: input saved after a signal\n";
    const ssize_t said = ::write(2, message, sizeof message - 1);
    (void)said;
    ::_exit(128 + signal);
}

// One zip entry with its uncompressed data; stored is true when the seed kept it uncompressed, and
// pack writes it back the same way, so only the mutated data differs from the seed's layout.
struct Part {
    QByteArray name, data;
    bool stored;
};

// Unzips every entry of a seed into memory in archive order; a file that minizip cannot open
// yields an empty list, which makes main fall back to byte mutation for that seed.
QList<Part> unpack(const QString &file)
{
    QList<Part> parts;
    unzFile zip = unzOpen64(QFile::encodeName(file).constData());
    if (!zip)
        return parts;
    for (int s = unzGoToFirstFile(zip); s == UNZ_OK; s = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[512];
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        QByteArray data(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        unzOpenCurrentFile(zip);
        unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
        unzCloseCurrentFile(zip);
        parts.append({name, data, info.compression_method == 0});
    }
    unzClose(zip);
    return parts;
}

// Writes the parts as a new zip at scratch, stored entries with method 0 and the rest deflated at
// level 1, then returns the whole file, so the zip checksums match the mutated XML and the reader
// gets past the package layer.
QByteArray pack(const QList<Part> &parts, const QString &scratch)
{
    zipFile zip = zipOpen64(QFile::encodeName(scratch).constData(), APPEND_STATUS_CREATE);
    for (const Part &p : parts) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, p.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, p.stored ? 0 : Z_DEFLATED,
                              p.stored ? 0 : 1, 0);
        zipWriteInFileInZip(zip, p.data.constData(), unsigned(p.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile f(scratch);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

const char *const kTokens[] = {
    "<", ">", "/>", "</", "\"", "'", "&", "&amp;", "&#0;", "&#x10FFFF;", "&#xD800;", "]]>", "<![CDATA[", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>",
    "=", ":", "xmlns=\"\"", "xmlns:x=\"y\"", "0", "-1", "1048576", "16384", "99999999999999999999", "1e308", "nan",
    " r=\"XFD1048576\"", " r=\"A0\"", " r=\"ZZZZ1\"", " t=\"s\"", " t=\"inlineStr\"", " t=\"str\"", " t=\"b\"", " t=\"d\"", " t=\"e\"",
    " s=\"99\"", "<c>", "<v>", "</v>", "<row>", "<is><t>", "_x0000_", "_xD800_",
    " table:number-columns-repeated=\"16384\"", " table:number-rows-repeated=\"1048576\"", " table:number-columns-repeated=\"-5\"",
    " office:value-type=\"float\"", " office:value-type=\"date\"", " office:date-value=\"-99999-13-40T25:61:61\"",
    " office:value-type=\"time\"", " office:time-value=\"PT99999999999999H\"", " office:value-type=\"boolean\"",
    "<text:s text:c=\"100000\"/>", "<text:p>", "</text:p>", "<table:table-cell>", "</table:table-cell>",
    "<table:table-row>", "</table:table-row>", "<table:table>", "<office:annotation>", "\xff\xfe", "\xc3", "\xf4\x90\x80\x80",
};

// Applies one to eight random edits to its own copy, stopping early once it is empty: flip one
// bit, overwrite a byte, delete up to 64 bytes, insert a token from kTokens, copy up to 256 bytes
// from elsewhere in the data, or cut everything from a point on; for 100 bytes and at = 40 the
// last case leaves 40.
QByteArray mutateBytes(QByteArray data, std::mt19937_64 &rng)
{
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits && !data.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng() % quint64(data.size()));
        switch (rng() % 6) {
        case 0:
            data[at] = char(data[at] ^ (1 << (rng() % 8)));
            break;
        case 1:
            data[at] = char(rng());
            break;
        case 2:
            data.remove(at, qsizetype(1 + rng() % 64));
            break;
        case 3:
            data.insert(at, kTokens[rng() % (sizeof kTokens / sizeof *kTokens)]);
            break;
        case 4: {
            const qsizetype from = qsizetype(rng() % quint64(data.size()));
            data.insert(at, data.mid(from, qsizetype(1 + rng() % 256)));
            break;
        }
        default:
            data.truncate(at);
            break;
        }
    }
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: fuzz_workbook SECONDS OUTDIR SEED...\n");
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    struct Seed {
        QByteArray bytes;
        QList<Part> parts;
        workbook::Format format;
    };
    // Unreadable seeds are skipped; each kept one holds its raw bytes for package mutations, its
    // unpacked parts for XML mutations and the format formatOf gives its file name, which decides
    // how every mutant of it is read.
    QList<Seed> seeds;
    for (int i = 3; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        seeds.append({f.readAll(), unpack(file), workbook::formatOf(file)});
    }
    QTemporaryDir scratchDir;
    const QString scratch = scratchDir.filePath(QStringLiteral("scratch.zip"));
    // Seeded from random_device, so each run tries different inputs; a failure is reproduced from
    // the saved file, not from the seed.
    std::mt19937_64 rng(std::random_device{}());
    // SIGALRM shares the handler, so a read still running when alarm(10) expires is saved just
    // like a crash.
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM})
        std::signal(s, saveAndDie);

    QElapsedTimer clock;
    clock.start();
    long long rounds = 0, errors = 0;
    while (clock.elapsed() < seconds * 1000ll) {
        const Seed &seed = seeds[int(rng() % quint64(seeds.size()))];
        // About one round in three, and every round for a seed with no parts, mutates the zip
        // itself; the others copy the parts, mutate one, and in one round in eight also swap two
        // entries (possibly the same one) before repacking.
        if (rng() % 3 == 0 || seed.parts.isEmpty()) {
            g_input = mutateBytes(seed.bytes, rng);
        } else {
            QList<Part> parts = seed.parts;
            Part &p = parts[int(rng() % quint64(parts.size()))];
            p.data = mutateBytes(p.data, rng);
            if (rng() % 8 == 0)
                std::swap(parts[int(rng() % quint64(parts.size()))], parts[int(rng() % quint64(parts.size()))]);
            // Removed first so each round's archive is built into an absent file.
            QFile::remove(scratch);
            g_input = pack(parts, scratch);
        }
        // Named from the process id, the round number and the seed's extension, so each round and
        // each process sharing OUTDIR gets its own file, e.g. crash-4242-17.ods.
        const QByteArray path = QFile::encodeName(outDir + QStringLiteral("/crash-%1-%2%3")
                                                      .arg(QCoreApplication::applicationPid())
                                                      .arg(rounds)
                                                      .arg(seed.format == workbook::Format::Ods ? ".ods" : ".xlsx"));
        std::strncpy(g_crashPath, path.constData(), sizeof g_crashPath - 1);
        QBuffer buffer(&g_input);
        buffer.open(QIODevice::ReadOnly);
        ::alarm(10);
        try {
            // Only workbook::Error counts as a correct refusal; any other std::exception is saved
            // and ends the run, and the alarm is cleared only after the read returns.
            workbook::readWorkbook(&buffer, seed.format);
        } catch (const workbook::Error &) {
            ++errors;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "fuzz_workbook: not a workbook::Error: %s\n", e.what());
            saveAndDie(0);
        }
        ::alarm(0);
        ++rounds;
    }
    // Reached only when nothing was saved, since every save ends the process.
    std::printf("fuzz_workbook: %lld inputs in %d s, %lld refused with an error, no crash\n", rounds, seconds, errors);
    return 0;
}
