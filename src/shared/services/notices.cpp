/*
 * Gives each message a number, announces it through the posted signal and keeps its callbacks in
 * maps under that number. The host ends a message with choose() or dismiss(), which empty the maps
 * for it and run at most one callback.
 */
#include "notices.h"

#include <QQmlEngine>

namespace velmora {

Notices::Notices(QObject* parent) : QObject(parent) {}

Notices* Notices::instance()
{
    static Notices* notices = new Notices(nullptr);
    return notices;
}

Notices* Notices::create(QQmlEngine*, QJSEngine*)
{
    Notices* notices = instance();
    // The QML engine would otherwise own what create() returns and delete the instance C++ code
    // still uses.
    QQmlEngine::setObjectOwnership(notices, QQmlEngine::CppOwnership);
    return notices;
}

int Notices::post(const QString& text, std::chrono::milliseconds time, const QString& actionLabel,
                  std::function<void()> action, Keys keys)
{
    const int id = m_nextId++;
    const bool withAction = bool(action);
    // pendingActions() counts this map, so a message without an action gets no entry.
    if (withAction)
        m_actions.insert(id, std::move(action));
    emit posted(id, text, int(time.count()), withAction ? actionLabel : QString(),
                withAction && keys == Keys::ToAction, withAction && keys == Keys::PlayKey,
                QString());
    return id;
}

int Notices::postChoice(const QString& text, std::chrono::milliseconds time,
                        const QString& firstLabel, std::function<void()> first,
                        const QString& secondLabel, std::function<void()> second)
{
    const int id = m_nextId++;
    m_actions.insert(id, std::move(first));
    m_seconds.insert(id, std::move(second));
    emit posted(id, text, int(time.count()), firstLabel, true, false, secondLabel);
    return id;
}

void Notices::whenDismissed(int id, std::function<void()> gone)
{
    m_dismissals.insert(id, std::move(gone));
}

void Notices::choose(int id, int which)
{
    // Choosing cancels the dismissal callback: after "Undo" the deletion must not run. Everything
    // is taken out before the call, so a second answer for the same id finds only empty functions
    // and does nothing.
    m_dismissals.remove(id);
    std::function<void()> first = m_actions.take(id);
    std::function<void()> second = m_seconds.take(id);
    if (std::function<void()>& action = which == 1 ? second : first)
        action();
}

void Notices::dismiss(int id)
{
    m_actions.remove(id);
    m_seconds.remove(id);
    if (std::function<void()> gone = m_dismissals.take(id))
        gone();
}

} // namespace velmora
