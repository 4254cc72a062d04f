#pragma once
// Real JPEG pictures that lie about their size: a small, valid picture whose frame header
// is patched to declare another width and height (20000 x 20000, 65000 x 65000), as a
// damaged or hostile key file may hold. And the peak memory of the test process, to show
// what loading such a picture costs.

#include "common/jpeg.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtGlobal>

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>

#include <jpeglib.h>
#include <sys/resource.h>

namespace crafted {

inline QImage stripes(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (x / 8 + y / 8) % 2 ? qRgb(200, 40, 40) : qRgb(30, 90, 200));
    return img;
}

// A small progressive picture, written by libjpeg itself.
inline QByteArray progressive(int w, int h)
{
    const QImage rgb = stripes(w, h).convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE *>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// The picture with its frame header (SOF0, SOF1 or SOF2) declaring w x h instead.
inline QByteArray declaring(QByteArray jpeg, int w, int h)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
            // length (2), precision (1), height (2), width (2)
            jpeg[i + 5] = char(h >> 8);
            jpeg[i + 6] = char(h & 0xFF);
            jpeg[i + 7] = char(w >> 8);
            jpeg[i + 8] = char(w & 0xFF);
            return jpeg;
        }
    }
    return {};
}

// A baseline picture of 64 x 48 that declares w x h.
inline QByteArray baselineDeclaring(int w, int h)
{
    return declaring(pictures::encodeJpeg(stripes(64, 48), 90), w, h);
}

// The largest resident size the process has had so far, in bytes.
inline qint64 peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace crafted
