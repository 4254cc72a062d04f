/*
 * Shows a picture box on a black background and emits doubleClicked for a left-button
 * double-click, then passes the event to PictureBox.
 */
#include "editor/taxa/photoview.h"

#include <QMouseEvent>
#include <QPalette>

namespace taxa {

PhotoView::PhotoView(QWidget *parent) : identify::PictureBox(parent)
{
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
}

void PhotoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    identify::PictureBox::mouseDoubleClickEvent(event);
}

} // namespace taxa
