#include "editor/questions/questionpage.h"

#include "common/gui/helpviewer.h"

namespace editor {

QuestionPage::QuestionPage(PageContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabSheet1"));
    help::setHelpContext(this, kHelpContext);
}

void QuestionPage::LoadQuestionTree()
{
    // The question tree control and its loading come with the question editing.
    (void)m_context;
}

void QuestionPage::FullExpand() {}

} // namespace editor
