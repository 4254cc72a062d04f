/*
 * Builds the question dialog and the hint picture view inside it. The view holds one decoded image
 * and paints it scaled into its fixed box, or a prompt when it has none, and it signals a left
 * double-click. The dialog sends that signal and the load button to one loader. Stored bytes come
 * in through setPictureBytes and go out through pictureBytes, encoded afresh. HintPicChanged
 * records a load or a removal, and Initialize clears it. OK accepts only a non-empty text that
 * Latin-2 can hold, and every reject path clears the flag again.
 */
#include "editor/questions/utree_kerdes.h"

#include "common/dialogs.h"
#include "common/gui/helpviewer.h"
#include "common/jpeg.h"
#include "db/latin2.h"
#include "editor/questions/questionglyphs.h"
#include "editor/shell/editorglyphs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor {

// ---------------------------------------------------------------- HintPictureView

HintPictureView::HintPictureView(QWidget *parent) : QWidget(parent)
{
    // The scaling in paintEvent fits the picture to this box, and the layout never stretches it.
    setFixedSize(193, 185);
    // paintEvent covers the whole rectangle with black first, so Qt can skip erasing the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HintPictureView::setPicture(const QImage &image)
{
    m_image = image;
    // Without this the old picture stays on screen until something else repaints the view.
    update();
}

void HintPictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_image.isNull()) {
        p.setPen(QColor(0x9a, 0x9a, 0x9a));
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Nincs kép.\nDupla kattintással\nbetölthető."));
        return;
    }
    // Fitted to the box without distortion, centred.
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    // Example: a 400 x 200 image scales to 193 x 96. Its target is then x 0, y (185 - 96) / 2 =
    // 44.
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    // Smooth filtering, because most pictures are scaled down to fit the box.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

void HintPictureView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double-clicks with the other buttons are ignored.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

// ---------------------------------------------------------------- TEditKerdesForm

TEditKerdesForm::TEditKerdesForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditKerdesForm"));
    setWindowTitle(QStringLiteral("Kérdés szerkesztése"));
    help::setHelpContext(this, kHelpContext);
    setModal(true);

    auto *textLabel = new QLabel(QStringLiteral("Kérdés szövege"), this);
    E_kerdes = new QLineEdit(this);
    E_kerdes->setObjectName(QStringLiteral("E_kerdes"));
    // The database column holds 255 characters: longer text never gets into the box.
    E_kerdes->setMaxLength(255);
    textLabel->setBuddy(E_kerdes);

    auto *hintLabel = new QLabel(QStringLiteral("Kérdés magyarázata"), this);
    M_hint = new QPlainTextEdit(this);
    M_hint->setObjectName(QStringLiteral("M_hint"));
    M_hint->setToolTip(QStringLiteral(
        "Ez a magyarázat jelenik meg, ha a felhasználó a határozóban a kérdés fölé húzza az egeret"));
    // Tab moves the focus on instead of typing a tab into the hint.
    M_hint->setTabChangesFocus(true);
    hintLabel->setBuddy(M_hint);
    // QPlainTextEdit has no maximum length, so limitHint enforces kMaxHint after every change.
    connect(M_hint, &QPlainTextEdit::textChanged, this, &TEditKerdesForm::limitHint);

    auto *pictureLabel = new QLabel(QStringLiteral("Opcionális kép a magyarázathoz"), this);
    jpg_hint = new HintPictureView(this);
    jpg_hint->setObjectName(QStringLiteral("jpg_hint"));
    // A double-click on the picture runs the same loader as the load button.
    connect(jpg_hint, &HintPictureView::doubleClicked, this, &TEditKerdesForm::RxSpeedButton3Click);

    auto pictureButton = [this](const char *name, const QIcon &icon, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(icon);
        b->setIconSize(QSize(24, 24));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    RxSpeedButton3 = pictureButton("RxSpeedButton3", questionglyphs::loadPicture(), QStringLiteral("Kép betöltése"));
    RxSpeedButton4 = pictureButton("RxSpeedButton4", questionglyphs::removePicture(), QStringLiteral("Kép törlése"));
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TEditKerdesForm::RxSpeedButton3Click);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &TEditKerdesForm::RxSpeedButton4Click);

    btnOK = new QPushButton(glyphs::accept(), QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK is pressed by Enter in the text box.
    btnOK->setDefault(true);
    btncancel = new QPushButton(glyphs::cancel(), QStringLiteral("Mégse"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    connect(btnOK, &QPushButton::clicked, this, &TEditKerdesForm::btnOKClick);
    connect(btncancel, &QPushButton::clicked, this, &TEditKerdesForm::btnCancelClick);

    auto *left = new QVBoxLayout;
    left->addWidget(textLabel);
    left->addWidget(E_kerdes);
    left->addSpacing(6);
    left->addWidget(hintLabel);
    // The stretch factor gives the hint box the extra height.
    left->addWidget(M_hint, 1);

    auto *pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(RxSpeedButton3);
    pictureButtons->addWidget(RxSpeedButton4);
    pictureButtons->addStretch(1);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(jpg_hint);
    pictureRow->addLayout(pictureButtons);
    auto *right = new QVBoxLayout;
    right->addWidget(pictureLabel);
    right->addLayout(pictureRow);
    right->addStretch(1);

    auto *fields = new QHBoxLayout;
    fields->addLayout(left, 1);
    fields->addSpacing(8);
    fields->addLayout(right);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btncancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    resize(554, 279);
}

QString TEditKerdesForm::removePictureQuestion()
{
    return QStringLiteral("Valóban törli a súgó-kép tartalmát?");
}

QString TEditKerdesForm::unreadablePictureMessage()
{
    return QStringLiteral("A kiválasztott file nem olvasható JPEG képként, ezért a kép nem változott.");
}

QString TEditKerdesForm::pictureFileFilter()
{
    // Every spelling a camera or another system may give the extension: the file dialog
    // matches letter case.
    return QStringLiteral("Jpg file-ok (*.jpg *.JPG *.jpeg *.JPEG *.Jpg *.Jpeg)");
}

void TEditKerdesForm::Initialize()
{
    E_kerdes->clear();
    M_hint->clear();
    jpg_hint->setPicture({});
    // Cleared so that a change from an earlier use of the dialog is not reported again.
    HintPicChanged = false;
    E_kerdes->setFocus(Qt::OtherFocusReason);
}

bool TEditKerdesForm::setPictureBytes(const QByteArray &bytes)
{
    // Empty bytes count as success, and the view shows no picture.
    if (bytes.isEmpty()) {
        jpg_hint->setPicture({});
        return true;
    }
    try {
        // This uses the same Palette256 decoding as a picture loaded from a file.
        jpg_hint->setPicture(pictures::decodeJpeg(bytes, pictures::Colours::Palette256));
        return true;
    } catch (const pictures::JpegError &) {
        // Cleared so that an earlier picture does not stay on show; false lets the caller report
        // the bad bytes.
        jpg_hint->setPicture({});
        return false;
    }
}

QByteArray TEditKerdesForm::pictureBytes() const
{
    if (!jpg_hint->hasPicture())
        return {};
    // JPEG encoding is lossy, so the result need not equal the bytes given to setPictureBytes,
    // even for an unchanged picture.
    return pictures::encodeJpeg(jpg_hint->picture(), kPictureQuality);
}

void TEditKerdesForm::limitHint()
{
    const QString text = M_hint->toPlainText();
    // Example: 300 characters pasted in are cut to the first kMaxHint, which is 255.
    if (text.size() <= kMaxHint)
        return;
    // Pasted or typed past the limit: the box keeps the first 255 characters.
    const QSignalBlocker blocker(M_hint);
    M_hint->setPlainText(text.left(kMaxHint));
    // setPlainText puts the cursor at the start, so it is moved back to the end, where typing goes
    // on.
    M_hint->moveCursor(QTextCursor::End);
}

void TEditKerdesForm::btnOKClick()
{
    // Empty or blank text leaves the dialog open without a message.
    if (E_kerdes->text().trimmed().isEmpty())
        return;
    // A character the database cannot hold is named now, while the text can still be changed.
    for (const QString &text : {E_kerdes->text(), M_hint->toPlainText()}) {
        try {
            // The result is discarded; only the exception matters. The first failure shows its
            // error and keeps the dialog open.
            latin2::fromUnicode(text);
        } catch (const latin2::EncodingError &e) {
            dialogs().error(QString::fromStdString(e.what()));
            return;
        }
    }
    accept();
}

void TEditKerdesForm::btnCancelClick()
{
    reject();
}

void TEditKerdesForm::reject()
{
    // Runs for Mégse, Escape and the close button alike, so a cancelled session never reports a
    // picture change.
    HintPicChanged = false;
    QDialog::reject();
}

void TEditKerdesForm::RxSpeedButton3Click()
{
    FileQuestion q;
    q.title = QStringLiteral("Kép betöltése");
    q.filter = pictureFileFilter();
    q.defaultExtension = QStringLiteral("jpg");
    const QString path = dialogs().openFile(q);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // A file that is not a picture changes nothing: the picture shown stays, and so does
    // whether it will be stored.
    QImage image;
    try {
        image = pictures::decodeJpegFile(path, pictures::Colours::Palette256);
    } catch (const pictures::JpegError &) {
    }
    // Covers both a thrown JpegError and a decoder that returns a null image.
    if (image.isNull()) {
        dialogs().error(unreadablePictureMessage());
        return;
    }
    jpg_hint->setPicture(image);
    // Set only after a successful decode.
    HintPicChanged = true;
}

void TEditKerdesForm::RxSpeedButton4Click()
{
    // If the removal is declined, the picture and the flag stay as they were.
    if (!dialogs().confirm(removePictureQuestion()))
        return;
    jpg_hint->setPicture({});
    // This is set to true even when no picture was shown.
    HintPicChanged = true;
}

} // namespace editor
