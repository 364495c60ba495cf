/*
 * Classifies Qt key codes by plain comparison, keeping no state between calls.
 */
#include "remote_keys.h"

namespace velmora {

bool RemoteKeys::isOk(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           key == Qt::Key_Select;
}

bool RemoteKeys::isBack(int key, bool editingText)
{
    // Backspace has to delete characters in a text field, so editing withdraws it alone; Escape
    // still goes back.
    return key == Qt::Key_Escape || key == Qt::Key_Back ||
           (key == Qt::Key_Backspace && !editingText);
}

} // namespace velmora
