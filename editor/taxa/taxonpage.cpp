#include "editor/taxa/taxonpage.h"

#include "common/gui/helpviewer.h"

namespace editor {

TaxonPage::TaxonPage(PageContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabSheet4"));
    help::setHelpContext(this, kHelpContext);
}

void TaxonPage::dbe_helperChange()
{
    // The taxon list, its photo view and description come with the taxon editing.
    (void)m_context;
}

} // namespace editor
