#include "editor/taxa/photowork.h"

#include "common/jpeg.h"
#include "common/resample.h"

#include <QTransform>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace taxa {

namespace {

// libjpeg's fatal errors must not return: jump back to the guarded call with the message.
struct ErrorManager {
    jpeg_error_mgr pub; // first member: libjpeg hands us a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jumpOnError(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void dropMessage(j_common_ptr) {}

// Everything a longjmp may cross lives here, outside the frames it unwinds.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager err;
    const QByteArray *bytes = nullptr;

    explicit Decompressor(const QByteArray &b) : bytes(&b)
    {
        jpeg_std_error(&err.pub);
        err.pub.error_exit = jumpOnError;
        err.pub.output_message = dropMessage;
        info.err = &err.pub;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;
};

// Only trivially destructible locals: a libjpeg error longjmps out of this.
void runHeader(Decompressor &d)
{
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char *>(d.bytes->constData()),
                 static_cast<unsigned long>(d.bytes->size()));
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
}

bool readHeaderGuarded(Decompressor &d)
{
    if (setjmp(d.err.jump))
        return false;
    runHeader(d);
    return true;
}

quint32 readUnsigned(const uchar *p, int bytes, bool bigEndian)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(p[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return v;
}

} // namespace

int exifOrientation(const QByteArray &app1)
{
    static const char exifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (app1.size() < 6 || !app1.startsWith(QByteArray::fromRawData(exifId, 6)))
        return 1;
    // A TIFF structure follows: byte order, 42, offset of the first directory; each entry of
    // a directory is 12 bytes (tag, type, count, value). Every offset is checked against the
    // block's end, since the block comes from whatever file the author picked.
    const auto *tiff = reinterpret_cast<const uchar *>(app1.constData()) + 6;
    const qint64 size = app1.size() - 6;
    if (size < 8)
        return 1;
    bool big;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        big = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else
        return 1;
    if (readUnsigned(tiff + 2, 2, big) != 42)
        return 1;
    const qint64 ifd = readUnsigned(tiff + 4, 4, big);
    if (ifd < 8 || ifd + 2 > size)
        return 1;
    const qint64 entries = readUnsigned(tiff + ifd, 2, big);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 at = ifd + 2 + 12 * i;
        if (at + 12 > size)
            break;
        const uchar *e = tiff + at;
        if (readUnsigned(e, 2, big) != 0x0112)
            continue;
        constexpr quint32 kShort = 3;
        if (readUnsigned(e + 2, 2, big) != kShort || readUnsigned(e + 4, 4, big) < 1)
            return 1;
        const quint32 value = readUnsigned(e + 8, 2, big);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

PhotoHeader readPhotoHeader(const QByteArray &bytes)
{
    Decompressor d(bytes);
    if (!readHeaderGuarded(d))
        throw pictures::JpegError(d.err.message);
    PhotoHeader h;
    h.stored = QSize(static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height));
    for (jpeg_saved_marker_ptr m = d.info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1)
            continue;
        const QByteArray block = QByteArray::fromRawData(reinterpret_cast<const char *>(m->data),
                                                         static_cast<qsizetype>(m->data_length));
        if (block.startsWith(QByteArray("Exif\0\0", 6))) {
            h.orientation = exifOrientation(block);
            break; // the first EXIF block speaks for the camera; XMP blocks are APP1 too
        }
    }
    return h;
}

QImage turnUpright(const QImage &image, int orientation)
{
    const auto turned = [&image](qreal degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return turned(90).mirrored(true, false);
    case 6: return turned(90);
    case 7: return turned(90).mirrored(false, true);
    case 8: return turned(270);
    default: return image;
    }
}

QImage decodePalette(const QByteArray &bytes, QSize atLeast)
{
    if (atLeast.isEmpty())
        return pictures::decodeJpeg(bytes, pictures::Colours::Palette256);
    // Covering the size: both sides at least as large, whatever the rounding of the fit.
    return pictures::decodeJpeg(bytes, pictures::Colours::Palette256, atLeast, pictures::Fit::Cover);
}

QImage preparePhoto(const QByteArray &fileBytes)
{
    const PhotoHeader header = readPhotoHeader(fileBytes);
    const QSize upright = header.upright();
    const QSize target = storedPhotoSize(upright);
    if (target == upright)
        return turnUpright(decodePalette(fileBytes), header.orientation);
    // Decoded no smaller than the target, in the file's own orientation.
    const QSize atLeast = header.orientation >= 5 ? target.transposed() : target;
    const QImage decoded = turnUpright(decodePalette(fileBytes, atLeast), header.orientation);
    return pictures::lanczosResize(decoded, target.width(), target.height());
}

QByteArray photoForStore(const QByteArray &fileBytes)
{
    return pictures::encodeJpeg(preparePhoto(fileBytes), kPhotoQuality);
}

} // namespace taxa
