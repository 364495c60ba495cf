/*
 * Passes the recording service's state on to QML: both properties are read from the service on
 * each call and nothing is cached, so one forwarded change signal refreshes them together.
 */
#include "recording_state.h"

#include "core/services/recording_service.h"

#include <QQmlEngine>

namespace velmora {

RecordingState::RecordingState(RecordingService* service, QObject* parent)
    : QObject(parent), m_service(service)
{
    connect(m_service, &RecordingService::recordingsChanged, this, &RecordingState::activeChanged);
}

RecordingState* RecordingState::create(QQmlEngine*, QJSEngine*)
{
    static auto* state = new RecordingState(RecordingService::instance());
    // The static object must outlive any engine; without CppOwnership the QML engine would delete
    // the singleton it was handed.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

bool RecordingState::active() const
{
    return m_service->anyActive();
}

QString RecordingState::activeText() const
{
    const QStringList titles = m_service->activeTitles();
    if (titles.isEmpty())
        return {};
    if (titles.size() == 1)
        return QStringLiteral("\u201c%1\u201d is recording.").arg(titles.front());
    // Three titles give "3 recordings are running."; one title is named instead.
    return QStringLiteral("%1 recordings are running.").arg(titles.size());
}

void RecordingState::stopAll()
{
    m_service->stopAll();
}

} // namespace velmora
