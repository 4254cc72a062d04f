// A taxon photo from the author's file to the stored bytes: the 640 fit, the EXIF
// orientation, the 256-colour decode with libjpeg's reduction, and files that are no JPEG.
#include "editor/taxa/photowork.h"
#include "tests/editor/photofiles.h"
#include "tests/support/craftedjpeg.h"

#include "common/jpeg.h"
#include "common/resample.h"

#include <QBuffer>
#include <QTest>

using namespace photofiles;

class TestPhotoWork : public QObject {
    Q_OBJECT
private slots:
    void storedSize_data();
    void storedSize();
    void orientation_data();
    void orientation();
    void cameraPhotoIsTurnedBeforeTheFit();
    void exifBlocks_data();
    void exifBlocks();
    void firstExifBlockCounts();
    void reductionKeepsAtLeastTheTarget_data();
    void reductionKeepsAtLeastTheTarget();
    void bigPhotoMatchesAFullDecode();
    void otherColourSpaces_data();
    void otherColourSpaces();
    void notAJpeg_data();
    void notAJpeg();
};

// The longest side is fitted to 640 and the other side is scaled by the same factor and rounded
// down; files already within 640 keep their size. "almost square": 999 * 640 / 1000 = 639.36,
// stored as 639. "thin": 10 * 640 / 641 ≈ 9.98, stored as 9, not 10.
void TestPhotoWork::storedSize_data()
{
    QTest::addColumn<QSize>("file");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("wide") << QSize(1000, 500) << QSize(640, 320);
    QTest::newRow("tall") << QSize(500, 1000) << QSize(320, 640);
    QTest::newRow("square") << QSize(800, 800) << QSize(640, 640);
    QTest::newRow("almost square") << QSize(999, 1000) << QSize(639, 640);
    QTest::newRow("thin") << QSize(641, 10) << QSize(640, 9);
    QTest::newRow("640x480 unscaled") << QSize(640, 480) << QSize(640, 480);
    QTest::newRow("small unscaled") << QSize(120, 90) << QSize(120, 90);
    QTest::newRow("camera 4000x3000") << QSize(4000, 3000) << QSize(640, 480);
}

void TestPhotoWork::storedSize()
{
    QFETCH(QSize, file);
    QFETCH(QSize, stored);
    const QByteArray source = jpegOf(quadrants(file.width(), file.height()));
    const QByteArray bytes = taxa::photoForStore(source);
    // The stored bytes differ from the file's even where the size stays the same, as for 640 x 480
    // and 120 x 90.
    QVERIFY(bytes != source);
    const QImage back = pictures::decodeJpeg(bytes, pictures::Colours::Full);
    QCOMPARE(back.size(), stored);
    // The picture itself survives: each quadrant keeps its colour.
    if (stored.height() >= 32) {
        const std::vector<QRgb> seen = quadrantColours(back);
        const QRgb want[] = {kRed, kGreen, kBlue, kYellow};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(seen[size_t(i)], want[i]), qPrintable(QString::number(i)));
    }
}

// Every row starts from a 64 x 32 picture with red, green, blue and yellow quadrants at top left,
// top right, bottom left and bottom right. Orientations 5 to 8 swap the axes, hence 32 x 64. For
// 6, a quarter turn right, the old bottom left (blue) becomes the new top left and the old top
// left (red) the new top right, giving blue, red, yellow, green.
void TestPhotoWork::orientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QSize>("size");
    // Colours seen upright at top left, top right, bottom left, bottom right.
    QTest::addColumn<std::vector<QRgb>>("corners");
    const QSize wide(64, 32), tall(32, 64);
    QTest::newRow("1 as stored") << 1 << false << wide << std::vector<QRgb>{kRed, kGreen, kBlue, kYellow};
    QTest::newRow("2 mirrored") << 2 << false << wide << std::vector<QRgb>{kGreen, kRed, kYellow, kBlue};
    QTest::newRow("3 half turn") << 3 << true << wide << std::vector<QRgb>{kYellow, kBlue, kGreen, kRed};
    QTest::newRow("4 flipped") << 4 << false << wide << std::vector<QRgb>{kBlue, kYellow, kRed, kGreen};
    QTest::newRow("5 transposed") << 5 << false << tall << std::vector<QRgb>{kRed, kBlue, kGreen, kYellow};
    QTest::newRow("6 turned right") << 6 << false << tall << std::vector<QRgb>{kBlue, kRed, kYellow, kGreen};
    // The same turn with the EXIF block in Motorola (big-endian) order must give the same corners
    // as in Intel order.
    QTest::newRow("6 turned right, Motorola order") << 6 << true << tall << std::vector<QRgb>{kBlue, kRed, kYellow, kGreen};
    QTest::newRow("7 transversed") << 7 << true << tall << std::vector<QRgb>{kYellow, kGreen, kBlue, kRed};
    QTest::newRow("8 turned left") << 8 << false << tall << std::vector<QRgb>{kGreen, kYellow, kRed, kBlue};
}

void TestPhotoWork::orientation()
{
    QFETCH(int, orientation);
    QFETCH(bool, bigEndian);
    QFETCH(QSize, size);
    QFETCH(std::vector<QRgb>, corners);
    const QByteArray file = withExifOrientation(jpegOf(quadrants(64, 32)), orientation, bigEndian);
    // readPhotoHeader must report the value written, whichever byte order carried it.
    QCOMPARE(taxa::readPhotoHeader(file).orientation, orientation);
    const QImage stored = pictures::decodeJpeg(taxa::photoForStore(file), pictures::Colours::Full);
    QCOMPARE(stored.size(), size);
    const std::vector<QRgb> seen = quadrantColours(stored);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(near(seen[size_t(i)], corners[size_t(i)]), qPrintable(QString("corner %1").arg(i)));
}

void TestPhotoWork::cameraPhotoIsTurnedBeforeTheFit()
{
    // A camera held upright writes 4000 x 3000 and says "turn right": 480 x 640 is stored,
    // not 640 x 480 turned into 480 x 640 with the fit of the wrong side.
    const QByteArray file = withExifOrientation(jpegOf(quadrants(4000, 3000), 85), 6);
    // The header keeps the size as coded, 4000 x 3000, and upright() swaps it for orientation 6.
    // The fit is taken on the upright 3000 x 4000: the 4000 becomes 640 and the 3000 becomes 480.
    const taxa::PhotoHeader header = taxa::readPhotoHeader(file);
    QCOMPARE(header.stored, QSize(4000, 3000));
    QCOMPARE(header.upright(), QSize(3000, 4000));
    const QImage stored = pictures::decodeJpeg(taxa::photoForStore(file), pictures::Colours::Full);
    QCOMPARE(stored.size(), QSize(480, 640));
    const std::vector<QRgb> seen = quadrantColours(stored);
    // Turned right, blue comes to the top left, red to the top right, yellow to the bottom left
    // and green to the bottom right.
    QVERIFY(near(seen[0], kBlue));
    QVERIFY(near(seen[1], kRed));
    QVERIFY(near(seen[2], kYellow));
    QVERIFY(near(seen[3], kGreen));

    // 1001 x 999 turned: 999 x 1001 upright, whose fit is 638 x 640.
    const QByteArray odd = withExifOrientation(jpegOf(quadrants(1001, 999)), 8);
    // 999 * 640 / 1001 ≈ 638.7, rounded down to 638 as in the plain fit.
    QCOMPARE(pictures::decodeJpeg(taxa::photoForStore(odd), pictures::Colours::Full).size(), QSize(638, 640));
}

// After the block's 6-byte header the TIFF layout follows. Byte 6 starts the byte-order mark,
// bytes 8..9 hold 42, bytes 10..13 the directory offset counted from byte 6, and bytes 14..15 the
// entry count, followed by 12-byte entries. Any block that cannot be read, or whose value lies
// outside 1..8, yields 1.
void TestPhotoWork::exifBlocks_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("orientation");
    const QByteArray good = exifBlock(6, false);
    QTest::newRow("intact, Intel order") << good << 6;
    QTest::newRow("intact, Motorola order") << exifBlock(3, true) << 3;
    QTest::newRow("empty") << QByteArray() << 1;
    QTest::newRow("XMP, not EXIF") << QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33) << 1;
    QTest::newRow("header only") << good.left(6) << 1;
    QTest::newRow("cut inside the TIFF header") << good.left(11) << 1;
    // 6 + 8 + 2 + 12 + 5 keeps the header, the TIFF header, the entry count and the first entry
    // whole, but only 5 bytes of the second entry, the one holding the orientation.
    QTest::newRow("cut inside the directory") << good.left(6 + 8 + 2 + 12 + 5) << 1;
    QByteArray order = good;
    order[6] = 'X';
    QTest::newRow("unknown byte order") << order << 1;
    QByteArray magic = good;
    magic[8] = 41;
    QTest::newRow("not 42") << magic << 1;
    QByteArray far = good;
    far[10] = char(0xf0); // directory offset 0xf0 beyond the block
    QTest::newRow("directory beyond the end") << far << 1;
    QByteArray inside = good;
    inside[10] = 2; // directory offset inside the TIFF header
    QTest::newRow("directory inside the header") << inside << 1;
    QByteArray many = good;
    many[14] = char(0xff);
    many[15] = char(0xff); // 65535 entries announced, two present
    // Entries are read only while they lie inside the block. The count claims 65535, yet the
    // orientation entry is wholly present, so 6 still comes back after the last 4 bytes are cut.
    QTest::newRow("entry count beyond the end") << many.left(many.size() - 4) << 6;
    QByteArray type = good;
    // Byte 2 of the second entry is its type; with LONG there, the value is not taken.
    type[6 + 8 + 2 + 12 + 2] = 4; // LONG instead of SHORT
    QTest::newRow("wrong type") << type << 1;
    // 0 and 9 lie outside the eight defined orientations and fall back to 1.
    QTest::newRow("value 0") << exifBlock(0, false) << 1;
    QTest::newRow("value 9") << exifBlock(9, true) << 1;
}

void TestPhotoWork::exifBlocks()
{
    QFETCH(QByteArray, block);
    QFETCH(int, orientation);
    QCOMPARE(taxa::exifOrientation(block), orientation);
    // The same block inside a real file: read from the APP1 marker, never a crash.
    const QByteArray file = withApp1(jpegOf(quadrants(32, 16)), block);
    QCOMPARE(taxa::readPhotoHeader(file).orientation, orientation);
    QVERIFY(!taxa::preparePhoto(file).isNull());
}

void TestPhotoWork::firstExifBlockCounts()
{
    // Behind an XMP block (also APP1) the EXIF block still counts; a second EXIF block not.
    const QByteArray xmp("http://ns.adobe.com/xap/1.0/\0<x/>", 33);
    // For 6 to come back, the file must hold the XMP block first, then the EXIF block with 6, then
    // the one with 3; each withApp1 call puts its segment ahead of those added before.
    QByteArray file = withApp1(withApp1(jpegOf(quadrants(64, 32)), exifBlock(3, false)), exifBlock(6, false));
    file = withApp1(file, xmp);
    QCOMPARE(taxa::readPhotoHeader(file).orientation, 6);
}

// The decode scales by n/8 and takes the smallest n whose result is not smaller than the target.
// For 4000 x 3000 against 640 x 480, 1/8 gives 500 x 375, which is too small, and 2/8 gives 1000 x
// 750. For 1000 x 500, 5/8 gives 625, below 640, so 6/8 is taken. For 700 x 300, 7/8 gives 612, so
// the full size is decoded.
void TestPhotoWork::reductionKeepsAtLeastTheTarget_data()
{
    QTest::addColumn<QSize>("file");
    QTest::addColumn<QSize>("atLeast");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("camera, quarter") << QSize(4000, 3000) << QSize(640, 480) << QSize(1000, 750);
    QTest::newRow("1400 wide: 4/8") << QSize(1400, 700) << QSize(640, 320) << QSize(700, 350);
    QTest::newRow("1000 wide: 6/8") << QSize(1000, 500) << QSize(640, 320) << QSize(750, 375);
    QTest::newRow("just above: full size") << QSize(700, 300) << QSize(640, 274) << QSize(700, 300);
    // An empty target size sets no limit, so the picture is decoded whole.
    QTest::newRow("no limit: full size") << QSize(800, 600) << QSize() << QSize(800, 600);
}

void TestPhotoWork::reductionKeepsAtLeastTheTarget()
{
    QFETCH(QSize, file);
    QFETCH(QSize, atLeast);
    QFETCH(QSize, decoded);
    const QImage image = taxa::decodePalette(jpegOf(quadrants(file.width(), file.height())), atLeast);
    QCOMPARE(image.size(), decoded);
    // libjpeg's quantizer: at most 256 colours with a palette.
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QVERIFY(image.colorCount() <= 256);
}

void TestPhotoWork::bigPhotoMatchesAFullDecode()
{
    // The reduced decode must give the photo the author would get from the whole picture:
    // compared with a full-size decode resampled straight to 640 x 480.
    QImage source(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < 3000; ++y) {
        auto *line = reinterpret_cast<QRgb *>(source.scanLine(y));
        for (int x = 0; x < 4000; ++x)
            line[x] = qRgb(x * 255 / 3999, y * 255 / 2999, ((x / 250 + y / 250) % 2) ? 200 : 40);
    }
    const QByteArray file = jpegOf(source, 90);
    const QImage ours = taxa::preparePhoto(file);
    // The literal way: the whole picture in 256 colours, then resampled.
    const QImage reference = pictures::lanczosResize(pictures::decodeJpeg(file, pictures::Colours::Palette256), 640, 480);
    QCOMPARE(ours.size(), QSize(640, 480));
    // The mean absolute difference over all 640 x 480 x 3 = 921 600 channel values must stay below
    // 4 out of 255.
    qint64 total = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    const double mean = double(total) / (640.0 * 480.0 * 3.0);
    QVERIFY2(mean < 4.0, qPrintable(QString::number(mean)));
}

void TestPhotoWork::otherColourSpaces_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QRgb>("topLeft");
    // Grey scanner files take the reduced decode; CMYK files the general decoder.
    QTest::newRow("grey 1600x1200") << rawJpeg(1600, 1200, JCS_GRAYSCALE, 1, [](int x, int, unsigned char *p) {
        p[0] = x < 800 ? 30 : 220;
    }) << QSize(640, 480) << qRgb(30, 30, 30);
    QTest::newRow("CMYK 800x600") << rawJpeg(800, 600, JCS_CMYK, 4, [](int, int, unsigned char *p) {
        // Adobe's inverted CMYK: 255 is no ink. Full magenta and yellow: red.
        p[0] = 255;
        p[1] = 0;
        p[2] = 0;
        p[3] = 255;
    }, true) << QSize(640, 480) << qRgb(255, 0, 0);
}

void TestPhotoWork::otherColourSpaces()
{
    QFETCH(QByteArray, file);
    QFETCH(QSize, stored);
    QFETCH(QRgb, topLeft);
    const QImage back = pictures::decodeJpeg(taxa::photoForStore(file), pictures::Colours::Full);
    QCOMPARE(back.size(), stored);
    // The mean of the 100 x 100 square at (20, 20) lies in the left half of the stored picture and
    // must come within 30 of the expected colour.
    QVERIFY(near(meanColour(back, QRect(20, 20, 100, 100)), topLeft, 30));
}

void TestPhotoWork::notAJpeg_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every row must end in pictures::JpegError from photoForStore: no bytes, plain text, a valid
    // PNG, the first 20 bytes of a JPEG, and a baseline header declaring 65000 x 65000.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("Quercus robur, kocsányos tölgy\n");
    QImage png(10, 10, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    QTest::newRow("PNG") << pngBytes;
    QTest::newRow("start of a JPEG only") << jpegOf(quadrants(64, 32)).left(20);
    // Refused from the header, before anything of its size is allocated, also when the
    // camera says it is turned.
    QTest::newRow("declares 65000x65000") << crafted::baselineDeclaring(65000, 65000);
    QTest::newRow("declares 65000x65000, turned") << withExifOrientation(crafted::baselineDeclaring(65000, 65000), 6);
}

void TestPhotoWork::notAJpeg()
{
    QFETCH(QByteArray, bytes);
    // The macro fails the row when photoForStore returns normally or throws another type.
    QVERIFY_THROWS_EXCEPTION(pictures::JpegError, taxa::photoForStore(bytes));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication; no widget is created in these tests.
QTEST_GUILESS_MAIN(TestPhotoWork)
#include "tst_photowork.moc"
