// Draws the placeholder picture "empty.jpg" that the web export puts in place of a taxon's
// missing photos: a pale card with a framed landscape sign, so that a page without photos
// shows a picture that plainly means "no photo yet".
//   emptyjpeg <output.jpg>
#include "common/jpeg.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: emptyjpeg <output.jpg>\n");
        return 2;
    }
    QImage img(240, 180, QImage::Format_RGB32);
    img.fill(QColor(0xF2, 0xF2, 0xEE));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(0xA8, 0xAC, 0xA4);
        p.setPen(QPen(ink, 4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(60, 40, 120, 100), 10, 10);
        // Sun and two hills inside the frame.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0xC8, 0x70));
        p.drawEllipse(QPointF(145, 70), 12, 12);
        QPainterPath hills;
        hills.moveTo(64, 136);
        hills.lineTo(100, 88);
        hills.lineTo(124, 116);
        hills.lineTo(140, 100);
        hills.lineTo(176, 136);
        hills.closeSubpath();
        p.setBrush(QColor(0x8F, 0xB0, 0x88));
        p.drawPath(hills);
        // The slash that says "none".
        p.setPen(QPen(QColor(0xC0, 0x60, 0x50), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(70, 150), QPointF(170, 30));
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = pictures::encodeJpeg(img, 90);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "emptyjpeg: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
