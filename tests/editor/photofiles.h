#pragma once
// Real JPEG files for the photo tests: pictures with four coloured quadrants, camera files
// with an EXIF orientation, and CMYK and grey files written through libjpeg itself.

#include "common/jpeg.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace photofiles {

inline const QRgb kRed = qRgb(220, 30, 30);
inline const QRgb kGreen = qRgb(30, 200, 40);
inline const QRgb kBlue = qRgb(30, 40, 220);
inline const QRgb kYellow = qRgb(240, 220, 20);

// Top left red, top right green, bottom left blue, bottom right yellow.
inline QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kYellow);
    }
    return img;
}

inline QByteArray jpegOf(const QImage &image, int quality = 92)
{
    return pictures::encodeJpeg(image, quality);
}

// The EXIF block of a camera: "Exif\0\0", a TIFF header and one directory holding the
// orientation tag (0x0112, SHORT, count 1).
inline QByteArray exifBlock(int orientation, bool bigEndian)
{
    QByteArray b("Exif\0\0", 6);
    auto u16 = [&b, bigEndian](int v) {
        if (bigEndian) {
            b.append(char((v >> 8) & 0xff));
            b.append(char(v & 0xff));
        } else {
            b.append(char(v & 0xff));
            b.append(char((v >> 8) & 0xff));
        }
    };
    auto u32 = [&u16, bigEndian](quint32 v) {
        if (bigEndian) {
            u16(int(v >> 16));
            u16(int(v & 0xffff));
        } else {
            u16(int(v & 0xffff));
            u16(int(v >> 16));
        }
    };
    b.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);     // first directory right after the header
    u16(2);     // two entries: an unrelated one first, then the orientation
    u16(0x010f); // Make, ASCII, 4 bytes inline
    u16(2);
    u32(4);
    b.append("Cam", 4);
    u16(0x0112);
    u16(3);
    u32(1);
    u16(orientation);
    u16(0);
    u32(0); // no next directory
    return b;
}

// The JPEG with an APP1 segment holding the block inserted right after its start marker.
inline QByteArray withApp1(const QByteArray &jpeg, const QByteArray &block)
{
    QByteArray segment;
    segment.append(char(0xff));
    segment.append(char(0xe1));
    const int length = static_cast<int>(block.size()) + 2;
    segment.append(char((length >> 8) & 0xff));
    segment.append(char(length & 0xff));
    segment.append(block);
    QByteArray out = jpeg.left(2);
    out.append(segment);
    out.append(jpeg.mid(2));
    return out;
}

inline QByteArray withExifOrientation(const QByteArray &jpeg, int orientation, bool bigEndian = false)
{
    return withApp1(jpeg, exifBlock(orientation, bigEndian));
}

// A JPEG written by libjpeg from raw samples: components per pixel in the given colour
// space, each pixel filled by fill(x, y, samples).
inline QByteArray rawJpeg(int w, int h, J_COLOR_SPACE space, int components,
                          const std::function<void(int, int, unsigned char *)> &fill, bool adobeCmyk = false)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    info.write_Adobe_marker = adobeCmyk ? TRUE : info.write_Adobe_marker;
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w * components));
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < w; ++x)
            fill(x, y, row.data() + x * components);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The mean colour of a rectangle.
inline QRgb meanColour(const QImage &image, const QRect &r)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 sr = 0, sg = 0, sb = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            sr += qRed(p);
            sg += qGreen(p);
            sb += qBlue(p);
            ++n;
        }
    return n ? qRgb(int(sr / n), int(sg / n), int(sb / n)) : 0;
}

inline bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The colour found well inside each quadrant: top left, top right, bottom left, bottom right.
inline std::vector<QRgb> quadrantColours(const QImage &image)
{
    const int w = image.width(), h = image.height();
    const int mw = w / 8, mh = h / 8;
    return {meanColour(image, QRect(mw, mh, w / 4, h / 4)), meanColour(image, QRect(w / 2 + mw, mh, w / 4, h / 4)),
            meanColour(image, QRect(mw, h / 2 + mh, w / 4, h / 4)),
            meanColour(image, QRect(w / 2 + mw, h / 2 + mh, w / 4, h / 4))};
}

} // namespace photofiles
