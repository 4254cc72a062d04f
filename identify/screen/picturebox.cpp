/*
 * Keeps one image and paints it into the rectangle that pictureRect computes, centred and scaled
 * with its aspect ratio kept. A left-button release inside the box emits clicked.
 */
#include "identify/screen/picturebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace identify {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {}

void PictureBox::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QRect PictureBox::pictureRect() const
{
    if (m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0)
        return {};
    // Example: a 200×100 image in a 400×400 box fits as 400×200. With enlarging off it stays
    // 200×100, drawn at (100, 150).
    QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    if (!m_enlarge && fitted.width() > m_image.width())
        fitted = m_image.size();
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PictureBox::paintEvent(QPaintEvent *)
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a release still inside the box counts, so dragging off the box before releasing emits
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace identify
