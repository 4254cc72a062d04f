/*
 * Draws the finder's button and window icons in code: each public function hands drawnIcon a pixel
 * size and a lambda that paints on a square of side s, so every coordinate is a fraction of s and
 * the picture scales with the icon. help alone reuses a shared icon; tools puts a gear, drawn by
 * the file's private helper, over a drum.
 */
#include "finder/buttonpictures.h"

#include "common/drawnicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace finder::pictures {

namespace {

// Traces 16 straight steps of π/8 radians, alternating between the full radius and three quarters
// of it, so 8 teeth result: step 0 runs from 0° to 22.5° outside, step 1 from 22.5° to 45° inside.
// The line from one step's end to the next step's start lies at one angle across both radii and
// forms a tooth's side.
void gear(QPainter &p, QPointF c, qreal radius, const QColor &colour)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i * M_PI) / teeth;
        const qreal a1 = ((i + 1) * M_PI) / teeth;
        const qreal r = (i % 2 == 0) ? radius : radius * 0.75;
        const QPointF p0(c.x() + r * qCos(a0), c.y() + r * qSin(a0));
        const QPointF p1(c.x() + r * qCos(a1), c.y() + r * qSin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    // The hole is a separate ellipse subpath; odd-even filling leaves the inside of that ellipse
    // unpainted, so the gear shows a hole at its centre.
    path.addEllipse(c, radius * 0.32, radius * 0.32);
    path.setFillRule(Qt::OddEvenFill);
    // The outline is a tenth of the radius wide and a darker shade of the fill.
    p.setPen(QPen(colour.darker(160), radius / 10.0));
    p.setBrush(colour);
    p.drawPath(path);
}

} // namespace

QIcon help()
{
    return icons::help();
}

QIcon tools()
{
    return drawnIcon(32, [](QPainter &p, qreal s) {
        // A database drum: two ellipses joined by sides.
        const QColor body(70, 130, 180);
        // The top ellipse starts at (0.08s, 0.10s) and spans 62% of the width and 20% of the
        // height; the body's sides drop to 0.78s.
        const QRectF top(s * 0.08, s * 0.10, s * 0.62, s * 0.20);
        const qreal bottomY = s * 0.78;
        QPainterPath drum;
        drum.moveTo(top.left(), top.center().y());
        drum.lineTo(top.left(), bottomY);
        // The lower rim is the bottom half of an ellipse of the top's size centred on bottomY,
        // swept 180° from the left side; at s = 32 its centre lies near y = 25.
        drum.arcTo(QRectF(top.left(), bottomY - top.height() / 2, top.width(), top.height()), 180, 180);
        drum.lineTo(top.right(), top.center().y());
        drum.closeSubpath();
        QLinearGradient g(top.left(), 0, top.right(), 0);
        g.setColorAt(0, body.lighter(140));
        g.setColorAt(1, body.darker(120));
        p.setPen(QPen(body.darker(160), s / 32.0));
        p.setBrush(g);
        p.drawPath(drum);
        p.setBrush(body.lighter(170));
        p.drawEllipse(top);
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree, so 180 * 16 from the left side draws the lower
        // half of each band line at 0.38s and 0.58s.
        for (qreal y : {0.38, 0.58})
            p.drawArc(QRectF(top.left(), s * y - top.height() / 2, top.width(), top.height()), 180 * 16, 180 * 16);
        // Drawn last and centred at (0.70s, 0.70s), the gear covers the drum's lower right corner.
        gear(p, QPointF(s * 0.70, s * 0.70), s * 0.27, QColor(235, 170, 40));
    });
}

QIcon exit()
{
    return drawnIcon(32, [](QPainter &p, qreal s) {
        // The door frame and the open door leaf.
        p.setPen(QPen(QColor(90, 60, 30), s / 20.0));
        p.setBrush(QColor(250, 245, 230));
        // The frame is drawn first and the leaf over its left side; the leaf's lower corner at
        // 0.98s reaches below the frame's bottom at 0.92s, so the door reads as swung open.
        p.drawRect(QRectF(s * 0.10, s * 0.08, s * 0.46, s * 0.84));
        QPolygonF leaf;
        leaf << QPointF(s * 0.10, s * 0.08) << QPointF(s * 0.36, s * 0.18) << QPointF(s * 0.36, s * 0.98)
             << QPointF(s * 0.10, s * 0.92);
        p.setBrush(QColor(170, 110, 50));
        p.drawPolygon(leaf);
        // The arrow leaving through it.
        const QColor red(200, 30, 30);
        QPainterPath arrow;
        // The shaft, 0.16s thick, starts at 0.42s inside the frame and the head's point ends at
        // 0.94s, past the frame's right side at 0.56s.
        arrow.moveTo(s * 0.42, s * 0.44);
        arrow.lineTo(s * 0.70, s * 0.44);
        arrow.lineTo(s * 0.70, s * 0.32);
        arrow.lineTo(s * 0.94, s * 0.52);
        arrow.lineTo(s * 0.70, s * 0.72);
        arrow.lineTo(s * 0.70, s * 0.60);
        arrow.lineTo(s * 0.42, s * 0.60);
        arrow.closeSubpath();
        p.setPen(QPen(red.darker(150), s / 32.0));
        p.setBrush(red);
        p.drawPath(arrow);
    });
}

QIcon program()
{
    return drawnIcon(64, [](QPainter &p, qreal s) {
        // A leaf with its midrib and veins.
        QPainterPath leaf;
        leaf.moveTo(s * 0.12, s * 0.88);
        leaf.cubicTo(s * 0.05, s * 0.40, s * 0.40, s * 0.08, s * 0.88, s * 0.10);
        leaf.cubicTo(s * 0.86, s * 0.55, s * 0.55, s * 0.90, s * 0.12, s * 0.88);
        QLinearGradient g(0, 0, s, s);
        g.setColorAt(0, QColor(120, 190, 70));
        g.setColorAt(1, QColor(30, 110, 40));
        p.setPen(QPen(QColor(20, 80, 30), s / 32.0));
        p.setBrush(g);
        p.drawPath(leaf);
        p.setPen(QPen(QColor(220, 240, 200), s / 40.0));
        p.drawLine(QPointF(s * 0.14, s * 0.86), QPointF(s * 0.80, s * 0.18));
        for (qreal t : {0.35, 0.5, 0.65}) {
            // Each vein base lies on the midrib from (0.14s, 0.86s) to (0.80s, 0.18s): t = 0.5
            // gives (0.47s, 0.52s); from there one vein runs down and right, the other left.
            const QPointF base(s * (0.14 + 0.66 * t), s * (0.86 - 0.68 * t));
            p.drawLine(base, base + QPointF(s * 0.02, s * 0.16));
            p.drawLine(base, base + QPointF(-s * 0.14, -s * 0.02));
        }
        // The magnifying glass over its corner.
        p.setPen(QPen(QColor(60, 60, 60), s / 14.0, Qt::SolidLine, Qt::RoundCap));
        // The handle is drawn before the lens, so the lens's translucent fill lies over the
        // handle's inner end.
        p.drawLine(QPointF(s * 0.78, s * 0.78), QPointF(s * 0.94, s * 0.94));
        p.setPen(QPen(QColor(60, 60, 60), s / 22.0));
        p.setBrush(QColor(210, 230, 255, 150));
        p.drawEllipse(QPointF(s * 0.68, s * 0.68), s * 0.15, s * 0.15);
    });
}

} // namespace finder::pictures
