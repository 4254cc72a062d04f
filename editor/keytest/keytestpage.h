#pragma once
// The key test page "Határozó ellenőrzése": the identification screen on the key being
// edited, unsaved matrix changes included.

#include <QWidget>

namespace identify {
class IdentifyScreen;
}

namespace editor {

class PageContext;

class KeyTestPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 70;

    explicit KeyTestPage(PageContext &context, QWidget *parent = nullptr);

    // Builds the test key from the question tree and the matrix grid.
    void LoadKeyForTest();

    identify::IdentifyScreen *Screen = nullptr;

signals:
    // The screen's about button: the main window shows the group's about box.
    void aboutRequested();

private:
    PageContext &m_context;
};

} // namespace editor
