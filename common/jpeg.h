#pragma once
// JPEG decoding and encoding through libjpeg.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <stdexcept>

namespace pictures {

class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Colours {
    Palette256, // libjpeg's own quantizer: 256 colours, Floyd-Steinberg dithering, integer DCT
    Full        // plain decode, 24-bit colour
};

// How a picture will be used: drawn or stored fitted into a box with its proportions kept
// (Inside), or cut so that it fills the box (Cover, as a centred square thumbnail is).
enum class Fit { Inside, Cover };

// No decode gives a picture of more pixels than this. A header declares whatever size its
// writer put there: a picture of a few bytes can claim 65000 x 65000 pixels.
inline constexpr qint64 maxDecodedPixels = 50'000'000;

// Throws JpegError with libjpeg's message when the bytes are not a JPEG picture.
// At full size; a picture of more than maxDecodedPixels is decoded at the largest of
// libjpeg's scales 1/8 .. 7/8 that stays within it, and refused when even 1/8 does not.
QImage decodeJpeg(const QByteArray &bytes, Colours colours = Colours::Palette256);
QImage decodeJpegFile(const QString &path, Colours colours = Colours::Palette256);

// Decodes for a box of the given size (the place the picture is drawn at, or the size it
// is stored at: 640 for a new photo, 120 for a web thumbnail): at the smallest of libjpeg's
// DCT scales 1/8, 2/8 .. 8/8 that still gives at least the size the picture takes in the
// box, so that a large picture costs about what is drawn of it. The caller fits or
// resamples the result as it would the full picture, with the sizes from jpegSize() where
// its arithmetic must not move by a pixel. Never enlarged; an empty box asks for full size.
// A header whose picture stays above maxDecodedPixels even at 1/8 is refused with a
// JpegError before the picture is allocated.
QImage decodeJpeg(const QByteArray &bytes, Colours colours, QSize box, Fit fit = Fit::Inside);
QImage decodeJpegFile(const QString &path, Colours colours, QSize box, Fit fit = Fit::Inside);

// The size the picture's header declares, without decoding it. Throws JpegError when the
// bytes do not start a JPEG picture.
QSize jpegSize(const QByteArray &bytes);

// The DCT scale, in eighths (1 .. 8), that decodeJpeg uses for a picture of the declared
// size in the box, before the maxDecodedPixels limit.
int dctScaleEighths(QSize declared, QSize box, Fit fit);

// Encodes at the given quality (libjpeg's jpeg_set_quality, 0..100).
QByteArray encodeJpeg(const QImage &image, int quality);

} // namespace pictures
