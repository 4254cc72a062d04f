/*
 * Times writeWebExport on a generated key, then the picture work alone on the same stored photos,
 * and prints wall-clock and processor times with their ratios. One transaction builds the key: 20
 * inner questions with 10 answers each, 500 taxa with long escaped texts, and two photos per taxon
 * drawn from 8 pre-encoded variants. The tree rows and taxon columns collected during the inserts
 * lay out a MatrixGrid filled with patterned values. The export reads through a read-only
 * transaction. The same transaction then loads the photo blobs, which the floor loop passes
 * through fittedJpeg, fullJpeg and squareJpeg.
 */
#include "tools/bench_webexport.h"

#include "common/jpeg.h"
#include "db/cursor.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "db/utree_dm.h"
#include "editor/exports/webexport.h"
#include "editor/matrix/matrixgrid.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <ctime>
#include <vector>

namespace {

constexpr int kTaxa = 500;
constexpr int kPhotosPerTaxon = 2;
constexpr int kInner = 20;
constexpr int kAnswersPerInner = 10;
constexpr int kPhotoWidth = 1600;
constexpr int kPhotoHeight = 1200;
// Only eight photos are encoded and then reused, so building the key costs 8 encodes instead of
// 1000.
constexpr int kVariants = 8;

// Processor time of the whole process (the embedded database engine included), which a busy
// shared machine disturbs far less than the wall time.
double processMs()
{
    timespec t{};
    // This clock counts the processor time of every thread in the process.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Converts to milliseconds: 2 s plus 500000000 ns gives 2500.0.
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Discards every report, so the timed export does no progress output.
class NoProgress : public exports::CopyProgress {
public:
    void begin(int) override {}
    void moveTo(int) override {}
    void end() override {}
};

// A camera-like photo: smooth gradients with fine texture, so that neither the decoder nor
// the quantizer meets a trivial picture.
QByteArray photo(int variant)
{
    QImage img(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    // The seed depends on the variant, so the eight photos differ in noise as well as in the blue
    // pattern.
    quint32 seed = 12345u + static_cast<quint32>(variant) * 7919u;
    for (int y = 0; y < kPhotoHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kPhotoWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Five bits of the generator minus 16 give noise from -16 to 15.
            const int noise = static_cast<int>((seed >> 16) & 31) - 16;
            line[x] = qRgb(qBound(0, x * 255 / kPhotoWidth + noise, 255), qBound(0, y * 255 / kPhotoHeight + noise, 255),
                           qBound(0, (x + y + variant * 97) % 256 + noise, 255));
        }
    }
    return pictures::encodeJpeg(img, 85);
}

} // namespace

void benchWebExport(std::ostream &out)
{
    QTemporaryDir dir;
    fb::Database db;
    db.params = connectionParams();
    fb::Transaction tra(db, readWriteParams());
    // tra creates the database and is then started again for the inserts.
    schema::createKeyDatabase(db, tra, dir.filePath("web.fdb"));
    db.setForcedWrites(false);

    std::vector<QByteArray> variants;
    for (int v = 0; v < kVariants; ++v)
        variants.push_back(photo(v));

    editor::TreeRows tree;
    std::vector<editor::TaxonColumn> columns;
    tra.start();
    {
        fb::Query q(db, tra);
        q.setSql("insert into tax_group (taxgrp_id,taxgrp_name,taxgrp_lat) values (1,'Szintetikus','Synthetica')");
        q.execute();
        q.setSql("insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_hint,q_tmporder,export) "
                 "values (:id,:p,1,:leaf,:text,:hint,:id,'T')");
        // Questions and answers share one id sequence. Inner question i gets id 11i + 1 and its
        // answers the next ten, so i = 1 has id 12 with answers 13 to 22.
        int id = 0;
        for (int i = 0; i < kInner; ++i) {
            const int parent = ++id;
            q.setInteger("id", parent);
            q.setInteger("p", 0);
            q.setBoolean("leaf", false);
            // Quotes, ampersands and angle brackets make the export's escaping do real work.
            q.setString("text", QString("Kérdés %1 <'&'>").arg(i));
            q.setString("hint", QString("Súgó a(z) %1. kérdéshez: 'idézet' & <b>").arg(i));
            q.execute();
            tree.push_back({parent, 0, QString("Kérdés %1 <'&'>").arg(i), 1, false, true});
            for (int a = 0; a < kAnswersPerInner; ++a) {
                q.setInteger("id", ++id);
                q.setInteger("p", parent);
                q.setBoolean("leaf", true);
                q.setString("text", QString("válasz %1/%2").arg(i).arg(a));
                q.setNull("hint", fb::ParamType::String);
                q.execute();
                tree.push_back({id, parent, QString("válasz %1/%2").arg(i).arg(a), 2, true, a % 7 != 3});
            }
        }
        q.setSql("insert into taxonnames (taxname_id,taxname_lat,taxname_hun,taxname_link,taxname_taxgrp,taxname_desc,export) "
                 "values (:id,:lat,:hun,:link,1,:desc,'T')");
        for (int t = 1; t <= kTaxa; ++t) {
            const QString lat = QString("Genus 'species' %1").arg(t);
            q.setInteger("id", t);
            q.setString("lat", lat);
            q.setString("hun", QString("magyar ''név'' %1 őű").arg(t));
            q.setString("link", QString("https://example.org/taxon?id=%1&x='y'").arg(t));
            // Four copies of a text with markup, a CRLF break and a backslash make each
            // description long and awkward to escape.
            q.setMemo("desc", QString("Leírás <i>%1</i> & 'idézet'\r\nmásodik sor \\ vége.").arg(t).repeated(4));
            q.execute();
            columns.push_back({t, lat, true});
        }
        // Photo ids run from 1 to 1000, and each takes variant photoId % 8. Taxon t gets ids 2t -
        // 1 and 2t, so taxon 1 uses variants 1 and 2.
        q.setSql("insert into photos (photo_id,photo_taxgrp_id,photo_taxname_id,photo_photo,photo_order) values (:id,1,:t,:pic,:ord)");
        int photoId = 0;
        for (int t = 1; t <= kTaxa; ++t)
            for (int k = 0; k < kPhotosPerTaxon; ++k) {
                q.setInteger("id", ++photoId);
                q.setInteger("t", t);
                q.setBlob("pic", variants[static_cast<std::size_t>(photoId % kVariants)]);
                q.setInteger("ord", k);
                q.execute();
            }
    }
    tra.commit();

    editor::MatrixGrid grid;
    grid.setLayout(1, QString(), tree, columns);
    const char values[] = "+-?01ab";
    // On answer rows, a cell stays empty when (31c + 17r) % 5 == 0; otherwise it takes character
    // (c + r) % 7 of values. For c = 1 and r = 1, 48 % 5 is 3, so the cell gets values[2], '?'.
    for (int c = 1; c <= grid.dataCols(); ++c)
        for (int r = 1; r <= grid.dataRows(); ++r)
            if (grid.isAnswerRow(r) && (c * 31 + r * 17) % 5 != 0)
                grid.setCell(c, r, QString(QChar(values[(c + r) % 7])));

    // The placeholder file holds a real JPEG, the first variant.
    const QString placeholder = dir.filePath("empty.jpg");
    {
        QFile f(placeholder);
        f.open(QIODevice::WriteOnly);
        f.write(variants[0]);
    }
    exports::WebExportInput in;
    in.groupId = 1;
    in.groupName = "Szintetikus";
    in.tree = tree;
    in.grid = &grid;
    in.placeholder = placeholder;

    fb::Transaction read(db, readOnlyParams());
    NoProgress progress;
    QElapsedTimer timer;
    timer.start();
    double cpu = processMs();
    const exports::WebExportResult result = exports::writeWebExport(db, read, in, dir.filePath("out/kulcs.sql"), progress);
    const qint64 exportMs = timer.elapsed();
    const double exportCpu = processMs() - cpu;
    // Stops before the floor if the export did not handle every photo.
    if (result.photos != kTaxa * kPhotosPerTaxon)
        throw std::runtime_error("web export bench: wrong photo count");

    // The floor: the same photos' pictures, from bytes already in memory, nothing written.
    std::vector<QByteArray> stored;
    {
        // Ordered by photo_id, so the floor handles the photos in insertion order.
        db::Cursor rows(db, read, "select photo_photo from photos order by photo_id");
        while (rows.next())
            stored.push_back(rows.bytes(0));
    }
    // Commits only if the transaction is still active after the export and the cursor.
    if (read.isActive())
        read.commit();
    // Summing the output sizes gives the loop a result to check; a zero total means no picture was
    // produced.
    qint64 sink = 0;
    timer.restart();
    cpu = processMs();
    for (const QByteArray &bytes : stored) {
        sink += exports::fittedJpeg(bytes, exports::kThumbSide).bytes.size();
        sink += exports::fullJpeg(bytes).bytes.size();
        sink += exports::squareJpeg(bytes).bytes.size();
    }
    const qint64 picturesMs = timer.elapsed();
    const double picturesCpu = processMs() - cpu;
    if (sink == 0)
        throw std::runtime_error("web export bench: no pictures");

    // Each ratio falls back to 0 when the floor measured zero, instead of dividing by it.
    out << "web export " << kTaxa << " taxa, " << kTaxa * kPhotosPerTaxon << " photos " << kPhotoWidth << 'x' << kPhotoHeight
        << ": " << exportMs << " ms, pictures " << picturesMs << " ms, ratio "
        << (picturesMs > 0 ? double(exportMs) / double(picturesMs) : 0.0) << "; processor " << qint64(exportCpu) << " ms, "
        << qint64(picturesCpu) << " ms, ratio " << (picturesCpu > 0 ? exportCpu / picturesCpu : 0.0) << std::endl;
}
