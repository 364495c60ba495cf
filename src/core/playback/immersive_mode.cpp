/*
 * Counts the players using each window and remembers the visibility it had before the first one.
 * The last leave() queues a check that restores the window only if nobody has entered again.
 */
#include "immersive_mode.h"

#include <QTimer>

namespace velmora {

ImmersiveMode* ImmersiveMode::instance()
{
    static ImmersiveMode* mode = new ImmersiveMode;
    return mode;
}

void ImmersiveMode::enter(QWindow* window)
{
    if (!window)
        return;
    auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        it = m_windows.insert(window, State{0, window->visibility()});
        // The entry goes with its window, so a later window at the same address does not inherit
        // it.
        connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
    }
    ++it->users;
    if (window->visibility() != QWindow::FullScreen)
        window->showFullScreen();
}

void ImmersiveMode::leave(QWindow* window)
{
    auto it = m_windows.find(window);
    if (!window || it == m_windows.end() || it->users == 0)
        return;
    // The entry stays at 0 users until the queued check, so an enter() in between keeps the
    // original visibility instead of recording full screen.
    if (--it->users == 0) {
        QPointer<QWindow> guard(window);
        QTimer::singleShot(0, this, [this, guard] {
            if (guard)
                restoreIfUnused(guard);
        });
    }
}

bool ImmersiveMode::isImmersive(QWindow* window) const
{
    return m_windows.value(window).users > 0;
}

void ImmersiveMode::restoreIfUnused(QWindow* window)
{
    const auto it = m_windows.find(window);
    // Either a player entered again, or an earlier queued check already restored the window.
    if (it == m_windows.end() || it->users > 0)
        return;
    const QWindow::Visibility before = it->before;
    m_windows.erase(it);
    disconnect(window, &QObject::destroyed, this, nullptr);
    if (before == QWindow::FullScreen)
        return;
    if (before == QWindow::Maximized)
        window->showMaximized();
    else
        window->showNormal();
}

} // namespace velmora
