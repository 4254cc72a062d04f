#pragma once
// The progress window driven by the group copy: the scale, the position, the hourglass, and
// a repaint now and then while the copy holds the window thread.

#include "editor/exports/groupcopy.h"

#include <QElapsedTimer>

#include <memory>

class WaitCursor;

namespace editor {

class TProgressForm;

class CopyProgressWindow : public exports::CopyProgress {
public:
    explicit CopyProgressWindow(TProgressForm &form);
    ~CopyProgressWindow() override;

    void begin(int maximum) override;
    void moveTo(int position) override;
    void alive() override;
    void end() override;

private:
    TProgressForm &m_form;
    std::unique_ptr<WaitCursor> m_wait;
    QElapsedTimer m_sincePaint;
};

} // namespace editor
