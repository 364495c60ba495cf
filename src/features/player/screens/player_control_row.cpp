/*
 * Keeps the focus on a control that is shown, or on none: setShown, enter and move pick the
 * target, and setFocused signals only a real change.
 */
#include "player_control_row.h"

#include <algorithm>

namespace velmora {

void PlayerControlRow::setShown(QList<Control> controls)
{
    // Looked up before the list is replaced: if Audio at index 2 goes away, index 2 is then
    // Aspect, which takes the focus.
    const qsizetype was = m_shown.indexOf(m_focused);
    m_shown = std::move(controls);
    if (!active() || m_shown.contains(m_focused))
        return;
    if (m_shown.isEmpty())
        setFocused(Control::None);
    else
        setFocused(m_shown[std::clamp<qsizetype>(was, 0, m_shown.size() - 1)]);
}

void PlayerControlRow::enter()
{
    if (m_shown.isEmpty())
        return;
    setFocused(m_shown.size() > 1 && m_shown.first() == Control::Back ? m_shown[1]
                                                                      : m_shown.first());
}

void PlayerControlRow::move(int step)
{
    const qsizetype at = m_shown.indexOf(m_focused);
    if (at < 0)
        return;
    setFocused(m_shown[std::clamp<qsizetype>(at + step, 0, m_shown.size() - 1)]);
}

void PlayerControlRow::setFocused(Control control)
{
    if (control == m_focused)
        return;
    m_focused = control;
    emit focusedChanged();
}

} // namespace velmora
