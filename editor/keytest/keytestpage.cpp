#include "editor/keytest/keytestpage.h"

#include "common/gui/helpviewer.h"
#include "identify/screen/identifyscreen.h"
#include "editor/shell/pagecontext.h"

#include <QVBoxLayout>

namespace editor {

KeyTestPage::KeyTestPage(PageContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabSheet3"));
    help::setHelpContext(this, kHelpContext);

    Screen = new identify::IdentifyScreen(identify::IdentifyScreen::Arrangement::Editor, this);
    Screen->setObjectName(QStringLiteral("IdentifyScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Screen);

    connect(Screen, &identify::IdentifyScreen::aboutRequested, this, &KeyTestPage::aboutRequested);
}

void KeyTestPage::LoadKeyForTest()
{
    // The test key loader comes with the key test.
}

} // namespace editor
