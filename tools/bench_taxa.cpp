/*
 * Measures two costs of the taxon page, each against a floor timed in the same process. The first
 * is adding a camera photo through the app's pipeline, compared with libjpeg's plain decode plus
 * one encode. The second is switching the page from a three-taxon group to a large one. benchTaxa
 * builds a temporary key with fillKey, opens it through a TDM and runs benchPhoto, then runs
 * benchPage only when a QApplication exists. Each result is the median of repeated runs.
 * cameraPicture supplies the same pixels on every call, and BenchContext hands the page the data
 * module and a group id that switchTo changes before each reload.
 */
#include "tools/bench_taxa.h"

#include "common/jpeg.h"
#include "db/schema.h"
#include "db/utree_dm.h"
#include "editor/shell/pagecontext.h"
#include "editor/shell/utree_progressbar.h"
#include "editor/taxa/photoview.h"
#include "editor/taxa/photowork.h"
#include "editor/taxa/taxonpage.h"
#include "editor/taxa/taxonstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <iomanip>
#include <memory>
#include <ostream>
#include <vector>

#include <jpeglib.h>

namespace {

// Size of group 1. fillKey inserts kPageTaxa + 3 taxa, so the last three form group 2, and
// benchPage checks that the filtered view holds exactly this many rows.
constexpr int kPageTaxa = 10000;

// Takes the vector by value, so sorting leaves the caller's order alone. Nine runs give index 4
// and five runs give index 2, the middle element. An empty vector would index out of range, but
// every caller pushes at least one time.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Prints one decimal below 10 ms and none above, so 3.456 becomes "3.5" and 123.4 becomes "123".
// Fixed notation is dropped afterwards; the precision stays as set.
std::ostream &ms(std::ostream &out, double value)
{
    out << std::fixed << std::setprecision(value < 10 ? 1 : 0) << value;
    out.unsetf(std::ios::floatfield);
    return out;
}

// A camera-like picture: smooth light, leaf-sized shapes and sensor noise, so that the file
// has the size and the decoding cost of a real 12-megapixel photo.
QImage cameraPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A fixed seed makes every call draw the identical picture, so the file size and decode cost
    // match from run to run.
    quint32 seed = 20240601;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top five bits of the generator minus 16 give noise from -16 to 15.
            const int n = int(seed >> 27) - 16;
            // Tiles are 90 by 70 pixels, and tile (bx, by) is leaf when (7bx + 3by) % 5 < 2. For
            // example, tile (0,0) gives 0, so it is leaf; tile (1,0) gives 2, so it is not.
            const bool leaf = ((x / 90) * 7 + (y / 70) * 3) % 5 < 2;
            const int r = (leaf ? 60 : 140) + x * 60 / w + n;
            const int g = (leaf ? 150 : 120) + y * 50 / h + n;
            const int b = (leaf ? 50 : 90) + n;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

// Everything a longjmp may cross lives here, outside the frame it unwinds.
struct PlainDecode {
    // Zero-initialised so that both libjpeg structures start from a known state before
    // jpeg_std_error and jpeg_create_decompress fill them.
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    std::jmp_buf jump;
    QImage image;
};

[[noreturn]] void benchJpegError(j_common_ptr cinfo)
{
    // client_data points at the PlainDecode that plainDecode set up. The jump returns 1 from its
    // setjmp and takes the error branch.
    std::longjmp(reinterpret_cast<PlainDecode *>(cinfo->client_data)->jump, 1);
}

// libjpeg's plain decode (full colour, integer DCT) at the reduction n/8 that leaves the
// picture at least atLeast: the least any pipeline must do to read the photo.
QImage plainDecode(const QByteArray &bytes, QSize atLeast)
{
    PlainDecode d;
    // The error manager is replaced before the decompressor is created, so any libjpeg error comes
    // back through benchJpegError instead of ending the process.
    d.info.err = jpeg_std_error(&d.err);
    d.err.error_exit = benchJpegError;
    d.info.client_data = &d;
    // On an error this returns a null QImage. benchPhoto then crops and encodes nothing and
    // reports it on standard error.
    if (setjmp(d.jump)) {
        jpeg_destroy_decompress(&d.info);
        return {};
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = JCS_EXT_BGRX; // QImage's RGB32 byte order, no conversion afterwards
    d.info.dct_method = JDCT_ISLOW;
    // Tries 1/8, 2/8 and so on up to 8/8 and keeps the first scale that covers atLeast; if none
    // does, the loop ends at full size. For a 4000x3000 file and a 640x480 target, 1/8 gives
    // 500x375, which is too small, and 2/8 gives 1000x750, which stops the loop.
    for (unsigned n = 1; n <= 8; ++n) {
        d.info.scale_num = n;
        d.info.scale_denom = 8;
        jpeg_calc_output_dimensions(&d.info);
        if (int(d.info.output_width) >= atLeast.width() && int(d.info.output_height) >= atLeast.height())
            break;
    }
    jpeg_start_decompress(&d.info);
    d.image = QImage(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32);
    // Each call decodes one row straight into the QImage's scanline and advances output_scanline,
    // so the BGRX output needs no second copy.
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.image.scanLine(int(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return std::move(d.image);
}

// A page context on the benchmark's own data module.
class BenchContext : public editor::PageContext {
public:
    // group is public so switchTo can set it before the page reloads. m_progress is mutable
    // because progress() is const.
    explicit BenchContext(TDM &dm) : m_dm(dm) {}
    qint64 group = 0;
    qint64 groupId() const override { return group; }
    QString groupName() const override { return QString(); }
    TDM &dm() const override { return m_dm; }
    editor::TProgressForm &progress() const override { return m_progress; }

private:
    TDM &m_dm;
    mutable editor::TProgressForm m_progress;
};

// Group 1 with kPageTaxa taxa (names, link, a short description; the first one with a
// photo), group 2 with three taxa.
void fillKey(fb::Database &db, const QByteArray &photo)
{
    // All inserts share one transaction, committed once after the photo.
    fb::Transaction tr(db, readWriteParams());
    tr.start();
    fb::Query q(db, tr);
    q.setSql("insert into tax_group (taxgrp_id, taxgrp_name) values (1, 'Nagy csoport')");
    q.execute();
    q.setSql("insert into tax_group (taxgrp_id, taxgrp_name) values (2, 'Kis csoport')");
    q.execute();
    q.setSql("insert into taxonnames (taxname_id, taxname_lat, taxname_hun, taxname_link, taxname_taxgrp, taxname_desc) "
             "values (:id, :lat, :hun, :link, :grp, :descr)");
    for (int t = 1; t <= kPageTaxa + 3; ++t) {
        q.setInteger("id", t);
        // Zero-padded to five digits, so 42 becomes "00042" and Latin names sort in id order.
        q.setString("lat", QStringLiteral("Taxon synthetica %1").arg(t, 5, 10, QLatin1Char('0')));
        q.setString("hun", QStringLiteral("szintetikus faj %1").arg(t));
        q.setString("link", QStringLiteral("https://example.org/taxon/%1").arg(t));
        q.setInteger("grp", t <= kPageTaxa ? 1 : 2);
        q.setMemo("descr", QStringLiteral("Rövid leírás a(z) %1. fajról: termete, levele, virága.").arg(t));
        q.execute();
    }
    // The key's only photo belongs to taxon 1 of group 1; benchPage checks that a photo is shown
    // after switching to group 1.
    q.setSql("insert into photos (photo_taxgrp_id, photo_taxname_id, photo_photo) values (1, 1, :p)");
    q.setBlob("p", photo);
    q.execute();
    tr.commit();
}

void benchPhoto(std::ostream &out, TDM &dm)
{
    // Encoded once, outside the loop, so each timed run starts from the same file bytes.
    const QByteArray file = pictures::encodeJpeg(cameraPicture(4000, 3000), 92);
    taxa::TaxonStore store(dm);
    QSize stored;
    // Pipeline and floor take turns, so that both meet the same load of the machine.
    std::vector<double> pipeline, floor;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QImage photo = taxa::preparePhoto(file);
        // Adds to taxon kPageTaxa + 1 in group 2, so group 1's photo set stays as fillKey left it.
        store.addPhoto(2, kPageTaxa + 1, pictures::encodeJpeg(photo, taxa::kPhotoQuality));
        pipeline.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // The pipeline's result size becomes the target of the floor's decode, so both sides
        // produce the same output size.
        stored = photo.size();

        timer.start();
        // Because the DCT scales come in eighths, this image can be larger than stored; the copy
        // below crops it to stored before encoding.
        const QImage decoded = plainDecode(file, stored);
        // The encode of the result alone, at the stored size.
        const QByteArray encoded = pictures::encodeJpeg(decoded.copy(0, 0, stored.width(), stored.height()), taxa::kPhotoQuality);
        floor.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (encoded.isEmpty())
            std::fprintf(stderr, "the floor encoded nothing\n");
    }
    // The ratio is printed to two decimals; a pipeline of 120 ms against a floor of 80 ms gives
    // 1.50.
    const double p = median(pipeline), f = median(floor);
    out << "photo 4000x3000 -> " << stored.width() << 'x' << stored.height() << ": ";
    ms(out, p) << " ms, floor ";
    ms(out, f) << " ms, ratio " << std::fixed << std::setprecision(2) << p / f << '\n';
    out.unsetf(std::ios::floatfield);
}

void benchPage(std::ostream &out, TDM &dm)
{
    BenchContext context(dm);
    editor::TaxonPage page(context);
    // The page is shown at a fixed size so that grab lays it out and paints it as it would appear
    // on screen.
    page.resize(838, 500);
    page.show();
    db::TableView &taxa = dm.t_ro_taxon;
    // The group switch's work on the taxon view, then the page entered and drawn.
    auto switchTo = [&](qint64 group) {
        context.group = group;
        // Filtering is turned off while the filter text changes, then turned on again, and refresh
        // reloads the rows under the new filter.
        taxa.setFiltered(false);
        taxa.setFilter(QStringLiteral("taxname_taxgrp=") + QString::number(group));
        taxa.setFiltered(true);
        taxa.refresh();
        taxa.first();
        page.dbe_helperChange();
        // grab forces the page to paint, so the timing covers drawing and not only loading.
        const QPixmap drawn = page.grab();
        if (drawn.isNull())
            std::fprintf(stderr, "the page was not drawn\n");
    };
    // An untimed warm-up switch before the measured runs.
    switchTo(2);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        // Each run first returns to the small group untimed, so every timed switch goes from three
        // taxa to kPageTaxa.
        switchTo(2);
        QElapsedTimer timer;
        timer.start();
        switchTo(1);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (taxa.rowCount() != kPageTaxa || page.jpg_fajfoto->image().isNull())
            std::fprintf(stderr, "taxon page shows %d taxa%s\n", taxa.rowCount(),
                         page.jpg_fajfoto->image().isNull() ? " and no photo" : "");
    }
    out << "taxon page " << kPageTaxa << " taxa: ";
    ms(out, median(times)) << " ms\n";
}

} // namespace

void benchTaxa(std::ostream &out)
{
    std::unique_ptr<QApplication> ownApp;
    // Makes its own application only when the caller has none, and picks the offscreen platform
    // only when no platform is already chosen.
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because QApplication keeps references to argc and argv for its whole lifetime.
        static int argc = 1;
        static char name[] = "bench_taxa";
        static char *argv[] = {name, nullptr};
        ownApp = std::make_unique<QApplication>(argc, argv);
    }
    QTemporaryDir dir;
    {
        fb::Database db;
        db.params = connectionParams();
        fb::Transaction ddl(db, readWriteParams());
        schema::createKeyDatabase(db, ddl, dir.filePath("taxa.fdb"));
        db.setForcedWrites(false);
        // Group 1's photo is passed through photoForStore first, so it is stored in the same form
        // the app stores.
        fillKey(db, taxa::photoForStore(pictures::encodeJpeg(cameraPicture(1600, 1200), 90)));
        db.close();
    }
    TDM dm;
    dm.DB_Zuderirav.databaseName = dir.filePath("taxa.fdb");
    dm.DataModuleCreate(QString(), QString());
    benchPhoto(out, dm);
    out.flush();
    // A plain QCoreApplication is enough for benchPhoto but not for the widget page, so that line
    // reports it as not measured.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        out << "taxon page " << kPageTaxa << " taxa: not measured (needs a QApplication)\n";
        return;
    }
    benchPage(out, dm);
    out.flush();
}
