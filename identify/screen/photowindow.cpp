/*
 * Shows a series of JPEG photos at full size in a dialog. setPhotos stores the bytes, clamps the
 * start index and sizes the window from the largest readable photo. showPhoto decodes only the
 * current photo, each time it is shown, and sets the counter and the enabled state of both
 * buttons. The buttons and the arrow keys move the index, always within the series. m_index is -1
 * exactly when the series is empty.
 */
#include "identify/screen/photowindow.h"

#include "common/jpeg.h"
#include "identify/screen/glyphs.h"
#include "identify/screen/picturebox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace identify {

PhotoWindow::PhotoWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PhotoWindow"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_picture = new PictureBox(this);
    m_picture->setObjectName(QStringLiteral("FullPhoto"));
    m_picture->setMinimumSize(160, 120);
    m_picture->setEnlarge(false);
    m_unreadable = new QLabel(QStringLiteral("A kép nem olvasható"), m_picture);
    m_unreadable->setObjectName(QStringLiteral("UnreadablePhoto"));
    m_unreadable->hide();

    m_prev = new QToolButton(this);
    m_prev->setObjectName(QStringLiteral("PhotoPrevBtn"));
    m_prev->setIcon(glyphs::previousPhoto());
    m_prev->setToolTip(QStringLiteral("Előző kép (balra nyíl)"));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("PhotoNextBtn"));
    m_next->setIcon(glyphs::nextPhoto());
    m_next->setToolTip(QStringLiteral("Következő kép (jobbra nyíl)"));
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("PhotoCounter"));
    connect(m_prev, &QToolButton::clicked, this, &PhotoWindow::previousPhoto);
    connect(m_next, &QToolButton::clicked, this, &PhotoWindow::nextPhoto);

    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(m_prev);
    bar->addWidget(m_counter);
    bar->addWidget(m_next);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_picture, 1);
    layout->addLayout(bar);
}

void PhotoWindow::setPhotos(std::vector<QByteArray> photos, int index, const QString &title)
{
    m_photos = std::move(photos);
    // The empty check comes first because the clamp needs count() - 1 >= 0. For example, with 3
    // photos an index of 7 becomes 2 and -4 becomes 0.
    m_index = m_photos.empty() ? -1 : std::clamp(index, 0, count() - 1);
    setWindowTitle(title);
    showPhoto();

    // Room for the largest photo of the series at its own size, within most of the screen.
    QSize wanted;
    for (const QByteArray &bytes : m_photos) {
        try {
            wanted = wanted.expandedTo(pictures::jpegSize(bytes));
        } catch (const std::exception &) {
            // An unreadable photo needs no room.
        }
    }
    // When no photo could be sized, for instance when all are unreadable, the picture gets a
    // 480×360 default.
    if (wanted.isEmpty())
        wanted = QSize(480, 360);
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Example: an available area of 1920×1080 gives 1728×972 minus 8×48, so 1720×924. A
        // 3000×2000 photo is then scaled to 1386×924, keeping its proportions.
        const QSize room = screen->availableGeometry().size() * 9 / 10 - QSize(8, 48);
        if (wanted.width() > room.width() || wanted.height() > room.height())
            wanted.scale(room, Qt::KeepAspectRatio);
    }
    // The raised minimum makes sizeHint include the wanted picture size. It is lowered again
    // straight after the resize, so the user can still shrink the window.
    m_picture->setMinimumSize(wanted.expandedTo(QSize(160, 120)));
    resize(sizeHint());
    m_picture->setMinimumSize(160, 120);
}

QString PhotoWindow::counterText() const
{
    return m_counter->text();
}

QImage PhotoWindow::image() const
{
    return m_picture->image();
}

void PhotoWindow::showPhoto()
{
    m_picture->clear();
    m_unreadable->hide();
    if (m_index >= 0) {
        const QByteArray &bytes = m_photos[static_cast<size_t>(m_index)];
        try {
            if (!bytes.isEmpty())
                m_picture->setImage(pictures::decodeJpeg(bytes, pictures::Colours::Full));
        } catch (const std::exception &) {
            // Shown as unreadable; the other photos of the series can still be stepped to.
        }
        // A null image covers both empty bytes and a failed decode. The label sits in the
        // picture's top-left corner.
        if (m_picture->image().isNull()) {
            m_unreadable->adjustSize();
            m_unreadable->move(8, 8);
            m_unreadable->show();
        }
    }
    // Index 1 of 3 photos reads "2 / 3". With no photos the counter is blank and both buttons are
    // disabled.
    m_counter->setText(m_index < 0 ? QString() : QStringLiteral("%1 / %2").arg(m_index + 1).arg(count()));
    m_prev->setEnabled(m_index > 0);
    m_next->setEnabled(m_index >= 0 && m_index + 1 < count());
}

void PhotoWindow::nextPhoto()
{
    if (m_index >= 0 && m_index + 1 < count()) {
        ++m_index;
        showPhoto();
    }
}

void PhotoWindow::previousPhoto()
{
    if (m_index > 0) {
        --m_index;
        showPhoto();
    }
}

void PhotoWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right) {
        nextPhoto();
        return;
    }
    if (event->key() == Qt::Key_Left) {
        previousPhoto();
        return;
    }
    // Other keys keep the dialog's own handling, such as Escape closing it.
    QDialog::keyPressEvent(event);
}

} // namespace identify
