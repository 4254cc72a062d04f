#pragma once
// A picture drawn centred in its box, scaled to fit with its proportions kept.

#include <QImage>
#include <QWidget>

namespace identify {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    void clear() { setImage(QImage()); }
    const QImage &image() const { return m_image; }
    // Off: a picture smaller than the box is drawn at its own size, not enlarged.
    void setEnlarge(bool on) { m_enlarge = on; update(); }
    // Where the picture is drawn inside the box (empty without a picture).
    QRect pictureRect() const;

signals:
    // A left click on the box.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    bool m_enlarge = true;
};

} // namespace identify
