#pragma once
// The key test page "Határozó ellenőrzése": the identification screen on the key being
// edited, unsaved matrix changes included.

#include "identify/testkey.h"

#include <QWidget>

namespace identify {
class IdentifyScreen;
}

namespace editor {

class MatrixModel;
class PageContext;
class QuestionTreeModel;

class KeyTestPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 70;

    explicit KeyTestPage(PageContext &context, QWidget *parent = nullptr);

    // The editor's working copies the test key is built from; set by the main window.
    const QuestionTreeModel *questionTree = nullptr;
    const MatrixModel *matrix = nullptr;

    // Builds the test key from the question tree, the taxon table and the matrix grid,
    // with hints and photos from the database, and shows it. Pictures that cannot be
    // decoded are named in one message; a database error empties the screen and throws.
    void LoadKeyForTest();

    // The message that names the pictures left empty.
    static QString brokenPicturesMessage(const std::vector<identify::BrokenPicture> &broken);

    identify::IdentifyScreen *Screen = nullptr;

signals:
    // The screen's about button: the main window shows the group's about box.
    void aboutRequested();

private:
    PageContext &m_context;
};

} // namespace editor
