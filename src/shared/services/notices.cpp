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
    QQmlEngine::setObjectOwnership(notices, QQmlEngine::CppOwnership);
    return notices;
}

int Notices::post(const QString& text, std::chrono::milliseconds time, const QString& actionLabel,
                  std::function<void()> action, Keys keys)
{
    const int id = m_nextId++;
    const bool withAction = bool(action);
    if (withAction)
        m_actions.insert(id, std::move(action));
    emit posted(id, text, int(time.count()), withAction ? actionLabel : QString(),
                withAction && keys == Keys::ToAction, withAction && keys == Keys::PlayKey);
    return id;
}

void Notices::choose(int id)
{
    if (std::function<void()> action = m_actions.take(id))
        action();
}

void Notices::dismiss(int id)
{
    m_actions.remove(id);
}

} // namespace velmora
