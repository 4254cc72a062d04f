#pragma once
// The photo views of the taxon page and the taxon dialog: the picture fitted into the box
// with its proportions kept, centred on black. A double-click is reported.

#include "identify/screen/picturebox.h"

namespace taxa {

class PhotoView : public identify::PictureBox {
    Q_OBJECT
public:
    explicit PhotoView(QWidget *parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace taxa
