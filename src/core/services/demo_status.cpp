/*
 * Holds the demo's preparation state for QML; the tell methods pass each report to the thread this
 * object lives in, where set() stores it and signals a change.
 */
#include "demo_status.h"

#include <QMetaObject>
#include <QQmlEngine>

namespace velmora {

DemoStatus* DemoStatus::instance()
{
    static DemoStatus* status = new DemoStatus;
    return status;
}

DemoStatus* DemoStatus::create(QQmlEngine*, QJSEngine*)
{
    DemoStatus* status = instance();
    // Without this the QML engine could own the singleton and delete it, leaving instance() with a
    // dangling pointer.
    QQmlEngine::setObjectOwnership(status, QQmlEngine::CppOwnership);
    return status;
}

void DemoStatus::tellProgress(int done, int total)
{
    // Captured by value, since the call may run after tellProgress() has returned.
    QMetaObject::invokeMethod(this, [this, done, total] {
        set(true, QStringLiteral("Preparing the demo… %1 of %2").arg(done).arg(total));
    });
}

void DemoStatus::tellDone()
{
    QMetaObject::invokeMethod(this, [this] { set(false, QString()); });
}

void DemoStatus::tellFailed(const QString& why)
{
    QMetaObject::invokeMethod(this, [this, why] {
        set(false, QStringLiteral("The demo's videos could not be made: ") + why);
    });
}

void DemoStatus::set(bool preparing, QString text)
{
    if (preparing == m_preparing && text == m_text)
        return;
    m_preparing = preparing;
    m_text = std::move(text);
    emit statusChanged();
}

} // namespace velmora
