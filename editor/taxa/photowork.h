#pragma once
// A taxon photo from the author's file to the bytes stored in PHOTOS: decoded as the taxon
// dialog's photo view decodes (256 colours, Floyd-Steinberg, integer DCT), turned upright as
// the camera's EXIF orientation says, fitted into 640 pixels on its longer side with the
// Lanczos resampler, and encoded afresh at quality 90. No widgets, no database.

#include "common/fitting.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace taxa {

inline constexpr int kPhotoLimit = 640;
inline constexpr int kPhotoQuality = 90;

// What libjpeg's header tells of a file: its size as stored and the EXIF orientation (1..8;
// 1 when there is none or it cannot be read).
struct PhotoHeader {
    QSize stored;
    int orientation = 1;
    // The size the photo has once turned upright (orientations 5 to 8 swap the sides).
    QSize upright() const { return orientation >= 5 ? stored.transposed() : stored; }
};

// Reads the header only. Throws pictures::JpegError when the bytes are not a JPEG picture.
PhotoHeader readPhotoHeader(const QByteArray &bytes);

// The orientation value of an EXIF block as libjpeg keeps an APP1 marker ("Exif\0\0" and a
// TIFF structure); 1 for anything else, a damaged block included.
int exifOrientation(const QByteArray &app1);

// The picture as the camera showed it: mirrored and turned by the EXIF orientation value.
QImage turnUpright(const QImage &image, int orientation);

// The size a photo of that upright size is stored at.
inline QSize storedPhotoSize(QSize upright)
{
    return pictures::fitLongSide(upright, kPhotoLimit);
}

// Decodes to 256 colours with Floyd-Steinberg dithering and integer DCT. When atLeast is
// given, libjpeg's DCT scaling reduces the picture by the largest factor n/8 that still
// leaves both sides at least that large (as stored, before turning), which saves most of
// the work for a camera photo that is shrunk to 640 anyway. Throws pictures::JpegError,
// also for a header that declares a picture beyond pictures::maxDecodedPixels.
QImage decodePalette(const QByteArray &bytes, QSize atLeast = {});

// The photo as the taxon dialog shows and stores it: decoded, upright, fitted into
// kPhotoLimit. Throws pictures::JpegError when the bytes are not a readable JPEG.
QImage preparePhoto(const QByteArray &fileBytes);

// preparePhoto encoded at kPhotoQuality: the bytes of PHOTO_PHOTO.
QByteArray photoForStore(const QByteArray &fileBytes);

} // namespace taxa

