#pragma once
// A taxon's photos at full size in a window of their own, stepped with the buttons or the
// arrow keys, with the place in the series ("2 / 3") beside the buttons.

#include <QByteArray>
#include <QDialog>

#include <algorithm>

#include <vector>

class QLabel;
class QToolButton;

namespace identify {

class PictureBox;

class PhotoWindow : public QDialog {
    Q_OBJECT
public:
    explicit PhotoWindow(QWidget *parent = nullptr);

    // Shows photo `index` of `photos`; the window takes the size of that photo, as far
    // as the screen allows.
    void setPhotos(std::vector<QByteArray> photos, int index, const QString &title);
    int current() const { return m_index; }
    int count() const { return static_cast<int>(m_photos.size()); }
    QString counterText() const;
    // The decoded photo shown (null when it cannot be read).
    QImage image() const;

public slots:
    void nextPhoto();
    void previousPhoto();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showPhoto();

    std::vector<QByteArray> m_photos;
    int m_index = -1;
    PictureBox *m_picture = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_unreadable = nullptr;
    QToolButton *m_prev = nullptr;
    QToolButton *m_next = nullptr;
};

} // namespace identify
