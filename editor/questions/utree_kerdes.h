#pragma once
// The question dialog "Kérdés szerkesztése": the text of a question or answer, its hint text
// and its optional hint picture.

#include <QDialog>
#include <QImage>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace editor {

// The hint picture: stretched to fit with its proportions kept, centred on black; a
// double-click asks for a picture.
class HintPictureView : public QWidget {
    Q_OBJECT
public:
    explicit HintPictureView(QWidget *parent = nullptr);
    void setPicture(const QImage &image);
    const QImage &picture() const { return m_image; }
    bool hasPicture() const { return !m_image.isNull(); }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};

class TEditKerdesForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 40;
    static constexpr int kMaxHint = 255;
    static constexpr int kPictureQuality = 75;

    explicit TEditKerdesForm(QWidget *parent = nullptr);

    QLineEdit *E_kerdes = nullptr;
    QPlainTextEdit *M_hint = nullptr;
    HintPictureView *jpg_hint = nullptr;
    QToolButton *RxSpeedButton3 = nullptr; // load a picture
    QToolButton *RxSpeedButton4 = nullptr; // remove the picture
    QPushButton *btnOK = nullptr;
    QPushButton *btncancel = nullptr;

    // The picture was loaded or removed since Initialize.
    bool HintPicChanged = false;

    // Empty text and hint, no picture, HintPicChanged false, the focus in the text box.
    void Initialize();
    // Shows stored picture bytes (empty bytes: no picture). False when the bytes are not a
    // JPEG picture; nothing is shown then.
    bool setPictureBytes(const QByteArray &bytes);
    // The picture as it is stored: the decoded picture encoded afresh at quality 75; empty
    // when the dialog shows none.
    QByteArray pictureBytes() const;

    static QString removePictureQuestion();
    static QString unreadablePictureMessage();
    static QString pictureFileFilter();

public slots:
    void btnOKClick();
    void btnCancelClick();
    void RxSpeedButton3Click();
    void RxSpeedButton4Click();
    void reject() override;

private:
    void limitHint();
};

} // namespace editor
