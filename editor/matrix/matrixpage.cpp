#include "editor/matrix/matrixpage.h"

#include "common/gui/helpviewer.h"

namespace editor {

MatrixPage::MatrixPage(PageContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabSheet2"));
    help::setHelpContext(this, kHelpContext);
}

void MatrixPage::LoadMatrixDataFromDB()
{
    // The grid, its loading and saving come with the matrix editing.
    (void)m_context;
}

} // namespace editor
