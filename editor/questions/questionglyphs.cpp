/*
 * Draws the button icons of the question page with QPainter code instead of loading image files.
 * Each public function passes a lambda to drawn, which hands it to drawnIcon at size 32, so all
 * coordinates describe a 32 by 32 canvas. Shared pieces (a box with a plus or minus, a thick green
 * bar for a tree row, a framed landscape, a round badge, a lined text page, a block arrow) are
 * combined in a fixed order, so later strokes paint over earlier ones.
 */
#include "editor/questions/questionglyphs.h"

#include "common/drawnicon.h"

#include <QPainter>
#include <QPainterPath>

namespace editor::questionglyphs {

namespace {

QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    // The qreal argument of drawnIcon's callback is not used here.
    return drawnIcon(32, [&draw](QPainter &p, qreal) { draw(p); });
}

const QColor kInk(0x3a, 0x3a, 0x3a);
const QColor kLeaf(0x2e, 0x7d, 0x32);

// A box with a plus or a minus, as a tree shows beside a node.
void box(QPainter &p, QPointF at, bool plus)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at, QSizeF(8, 8)));
    p.setPen(QPen(kInk, 1.4));
    p.drawLine(at + QPointF(2, 4), at + QPointF(6, 4));
    if (plus)
        p.drawLine(at + QPointF(4, 2), at + QPointF(4, 6));
}

// A round-capped bar 3 units thick from x to x + width at height y.
void row(QPainter &p, qreal x, qreal y, qreal width)
{
    p.setPen(QPen(kLeaf, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, y), QPointF(x + width, y));
}

// The framed sky is drawn first; the hills and the sun follow without an outline and cover its
// lower part.
void landscape(QPainter &p)
{
    p.setPen(QPen(kInk, 1.3));
    p.setBrush(QColor(0xd6, 0xec, 0xfa));
    p.drawRoundedRect(QRectF(2.5, 5.5, 22, 18), 2, 2);
    QPainterPath hills;
    hills.moveTo(3.5, 22.5);
    hills.lineTo(10, 13);
    hills.lineTo(14, 18);
    hills.lineTo(18, 14);
    hills.lineTo(23.5, 22.5);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5f, 0x9e, 0x48));
    p.drawPath(hills);
    p.setBrush(QColor(0xf2, 0xc0, 0x3b));
    p.drawEllipse(QPointF(19, 10), 2.4, 2.4);
}

// A 13-unit circle in the lower right corner, painted over the landscape, with a white plus or a
// diagonal cross.
void badge(QPainter &p, const QColor &color, bool plus)
{
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(17, 17, 13, 13));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    if (plus) {
        p.drawLine(QPointF(23.5, 19.8), QPointF(23.5, 27.2));
        p.drawLine(QPointF(19.8, 23.5), QPointF(27.2, 23.5));
    } else {
        p.drawLine(QPointF(20.5, 20.5), QPointF(26.5, 26.5));
        p.drawLine(QPointF(26.5, 20.5), QPointF(20.5, 26.5));
    }
}

void page(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 2.5, 17, 24));
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.6));
    const qreal indents[] = {7, 10, 13, 13, 10, 13};
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(indents[i], 6.5 + i * 3.3), QPointF(19, 6.5 + i * 3.3));
}

// Both arrows use one shape mirrored around x 24: the outgoing one points right to x 30.5, the
// incoming one left to x 17.5, over the page's edge.
void arrow(QPainter &p, bool out)
{
    QPainterPath a;
    if (out) {
        a.moveTo(17, 19);
        a.lineTo(24, 19);
        a.lineTo(24, 15.5);
        a.lineTo(30.5, 22);
        a.lineTo(24, 28.5);
        a.lineTo(24, 25);
        a.lineTo(17, 25);
    } else {
        a.moveTo(31, 19);
        a.lineTo(24, 19);
        a.lineTo(24, 15.5);
        a.lineTo(17.5, 22);
        a.lineTo(24, 28.5);
        a.lineTo(24, 25);
        a.lineTo(31, 25);
    }
    a.closeSubpath();
    p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 1));
    p.setBrush(QColor(0x43, 0xa0, 0x47));
    p.drawPath(a);
}

} // namespace

QIcon expandAll()
{
    // One box with a minus heads a row, and dotted connectors lead from it to two child rows.
    return drawn([](QPainter &p) {
        box(p, QPointF(3.5, 3.5), false);
        row(p, 15, 7.5, 13);
        p.setPen(QPen(kInk, 1, Qt::DotLine));
        p.drawLine(QPointF(7.5, 12), QPointF(7.5, 26));
        p.drawLine(QPointF(7.5, 17), QPointF(11, 17));
        p.drawLine(QPointF(7.5, 26), QPointF(11, 26));
        row(p, 14, 17, 12);
        row(p, 14, 26, 14);
    });
}

QIcon collapseAll()
{
    // Two boxes with a plus, each beside a single row.
    return drawn([](QPainter &p) {
        box(p, QPointF(3.5, 5.5), true);
        row(p, 15, 9.5, 13);
        box(p, QPointF(3.5, 18.5), true);
        row(p, 15, 22.5, 11);
    });
}

QIcon loadPicture()
{
    return drawn([](QPainter &p) {
        landscape(p);
        badge(p, QColor(0x3f, 0xa3, 0x44), true);
    });
}

// The same landscape as loadPicture; only the badge's colour and sign differ.
QIcon removePicture()
{
    return drawn([](QPainter &p) {
        landscape(p);
        badge(p, QColor(0xd3, 0x3b, 0x32), false);
    });
}

QIcon exportTree()
{
    return drawn([](QPainter &p) {
        page(p);
        arrow(p, true);
    });
}

QIcon importTree()
{
    return drawn([](QPainter &p) {
        page(p);
        arrow(p, false);
    });
}

} // namespace editor::questionglyphs
