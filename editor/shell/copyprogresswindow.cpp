#include "editor/shell/copyprogresswindow.h"

#include "common/gui/waitcursor.h"
#include "editor/shell/utree_progressbar.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace editor {

namespace {
// Often enough for the bar to look alive, seldom enough to cost the copy nothing.
constexpr int kRepaintMs = 100;

// Paints what is pending (the bar, windows uncovered meanwhile) without taking any input:
// no click or key may start another action in the middle of the copy.
void repaintPending()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

CopyProgressWindow::CopyProgressWindow(TProgressForm &form) : m_form(form) {}

CopyProgressWindow::~CopyProgressWindow()
{
    end();
}

void CopyProgressWindow::begin(int maximum)
{
    m_wait = std::make_unique<WaitCursor>();
    m_form.ProgressBar->setRange(0, maximum);
    m_form.ProgressBar->setValue(0);
    m_form.show();
    repaintPending();
    m_sincePaint.start();
}

void CopyProgressWindow::moveTo(int position)
{
    // The photo steps can reach one unit past the scale; the bar then stays full.
    m_form.ProgressBar->setValue(std::min(position, m_form.ProgressBar->maximum()));
    m_form.ProgressBar->repaint();
}

void CopyProgressWindow::alive()
{
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < kRepaintMs)
        return;
    repaintPending();
    m_sincePaint.start();
}

void CopyProgressWindow::end()
{
    m_form.hide();
    m_wait.reset();
    m_sincePaint.invalidate();
}

} // namespace editor
