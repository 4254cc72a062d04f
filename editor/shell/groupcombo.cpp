/*
 * Emits dropDown each time, just before QComboBox opens the list.
 */
#include "editor/shell/groupcombo.h"

namespace editor {

void GroupCombo::showPopup()
{
    emit dropDown();
    QComboBox::showPopup();
}

} // namespace editor
