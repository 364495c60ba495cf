/*
 * Drives one loading pass as a coroutine that reports through show() and ends by navigating away
 * or by setting the error text that failed() reads. start() lets the first pass through once, and
 * retry() clears the error and runs another. The screen can be destroyed during a wait, so the
 * guarded pointer is tested before members are used again.
 */
#include "loading_screen.h"

#include "auto_updates.h"
#include "core/services/content_cache.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"

#include <QDateTime>
#include <QPointer>
#include <cmath>
#include <qcorotimer.h>

namespace velmora {

LoadingScreen::LoadingScreen(QObject* parent)
    : Screen(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{}

QString LoadingScreen::percentText() const
{
    return QString::number(std::lround(m_progress * 100)) + u'%';
}

void LoadingScreen::start()
{
    if (m_started)
        return;
    m_started = true;
    // QCoro starts the coroutine at once and lets it run on after the returned task is dropped.
    preload();
}

void LoadingScreen::retry()
{
    m_errorText.clear();
    m_progress = 0;
    emit errorTextChanged();
    emit progressChanged();
    preload();
}

void LoadingScreen::show(const QString& status, double progress)
{
    if (m_closed)
        return;
    m_statusText = status;
    m_progress = progress;
    emit statusChanged();
    emit progressChanged();
}

QCoro::Task<> LoadingScreen::preload()
{
    QPointer<LoadingScreen> self(this);
    QString failure;
    try {
        applyAutoUpdates(m_services, m_clock());
        show(QStringLiteral("Connecting to your server…"), 0.2);
        show(QStringLiteral("Loading channel list…"), 0.5);
        QCoro::Task<QList<Category>> fetching =
            m_services.catalogue->fetchCategories(ContentKind::Channel);
        co_await std::move(fetching);
        if (!self)
            co_return;
        show(QStringLiteral("Ready"), 1.0);
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(m_readyPause);
        co_await pause;
        if (self && !m_closed) {
            emit finished();
            m_services.navigator.go(QStringLiteral("/live"));
        }
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // A fetch can also fail after the screen is gone, so the pointer comes first: reading m_closed
    // through a destroyed screen would be invalid.
    if (!self || m_closed)
        co_return;
    m_errorText = QStringLiteral("Could not load content from your server.\n") + failure;
    emit errorTextChanged();
}

} // namespace velmora
