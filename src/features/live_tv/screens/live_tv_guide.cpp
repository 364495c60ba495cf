// The preview, the guide data and the time window, and full screen.
#include "live_tv_screen.h"

#include "core/services/local_store.h"
#include "core/services/xmltv_service.h"
#include "core/services/xtream_service.h"
#include "shared/widgets/pin_gate.h"

#include <QPointer>

namespace velmora {

// Preview -------------------------------------------------------------------------

void LiveTvScreen::openPreview(const Channel& channel, bool immediate)
{
    if (m_closed)
        return;
    if (store()->isChannelLocked(channel.id)
        && !store()->isCatUnlocked(QStringLiteral("channel"), channel.id)) {
        // A locked channel is never previewed.
        m_previewTimer.stop();
        m_pendingPreview.reset();
        m_previewChannelId.reset();
        if (m_engine)
            m_engine->stop();
        return;
    }
    if (m_previewChannelId == channel.id && !immediate)
        return;
    m_pendingPreview = channel;
    m_previewTimer.start(immediate ? std::chrono::milliseconds(0) : m_timings.previewDelay);
}

void LiveTvScreen::startPreviewOf(const Channel& channel)
{
    if (m_closed)
        return;
    if (!m_engine) {
        m_engine = std::make_unique<VideoEngine>(VideoEngine::defaults());
        emit engineChanged();
    }
    m_previewChannelId = channel.id;
    m_engine->open(channel.streamUrl);
}

// Guide data ----------------------------------------------------------------------

void LiveTvScreen::ensureEpg(const Channel& channel)
{
    if (m_guideByChannel.contains(channel.id) || m_guideInFlight.contains(channel.id))
        return;
    if (std::any_of(m_guideQueue.begin(), m_guideQueue.end(),
                    [&](const Channel& queued) { return queued.id == channel.id; }))
        return;
    m_guideQueue.append(channel);
    pumpEpg();
}

void LiveTvScreen::pumpEpg()
{
    while (m_guideRequests < 4 && !m_guideQueue.isEmpty() && !m_closed) {
        const Channel channel = m_guideQueue.takeFirst();
        // The XMLTV guide wins whenever it knows the channel.
        if (const auto programmes = EpgGuide::instance()->forChannel(channel.epgChannelId, now())) {
            m_guideByChannel.insert(channel.id, programmes->mid(0, 40));
            emit changed();
            continue;
        }
        m_guideInFlight.insert(channel.id);
        ++m_guideRequests;
        [](QPointer<LiveTvScreen> self, QString id, QDateTime at) -> QCoro::Task<> {
            QList<EpgEntry> entries;
            try {
                QCoro::Task<QList<EpgEntry>> asking = XtreamService::instance()->getShortEpg(id, at);
                entries = co_await std::move(asking);
            } catch (const std::exception&) {
                // "No information" for this row; not asked again.
            }
            if (!self)
                co_return;
            self->m_guideByChannel.insert(id, entries);
            self->m_guideInFlight.remove(id);
            --self->m_guideRequests;
            if (!self->m_closed)
                emit self->changed();
            self->pumpEpg();
        }(QPointer<LiveTvScreen>(this), channel.id, now());
    }
}

QList<EpgEntry> LiveTvScreen::progsFor(const Channel& channel) const
{
    return m_guideByChannel.value(channel.id);
}

std::optional<EpgEntry> LiveTvScreen::focusedProgram() const
{
    const std::optional<Channel> channel = focusedChannel();
    if (!channel)
        return std::nullopt;
    const QList<EpgEntry> programmes = progsFor(*channel);
    if (programmes.isEmpty())
        return std::nullopt;
    return programmes[std::clamp(m_programIndex, 0, int(programmes.size()) - 1)];
}

void LiveTvScreen::moveProgram(int step)
{
    const std::optional<Channel> channel = focusedChannel();
    if (!channel)
        return;
    const QList<EpgEntry> programmes = progsFor(*channel);
    if (programmes.isEmpty())
        return;
    m_programIndex = std::clamp(m_programIndex + step, 0, int(programmes.size()) - 1);
    const QDateTime start = programmes[m_programIndex].start;
    if (start < m_windowStart || m_windowStart.secsTo(start) > 7200)
        m_windowStart = floor30(start);
    emit changed();
}

// Full screen -----------------------------------------------------------------------

QCoro::Task<> LiveTvScreen::enterFullscreen(std::optional<Channel> channel)
{
    if (!channel)
        channel = focusedChannel();
    if (!channel)
        co_return;
    QPointer<LiveTvScreen> self(this);
    QCoro::Task<bool> unlocking = gate()->ensureUnlocked(QStringLiteral("channel"), channel->id);
    const bool allowed = co_await std::move(unlocking);
    if (!self || !allowed)
        co_return;
    store()->addRecentChannel({channel->id, QStringLiteral("channel"), channel->name, channel->logoUrl});
    if (m_previewChannelId != channel->id)
        openPreview(*channel, true);
    if (m_closed)
        co_return;
    m_fullscreen = true;
    emit changed();
}

void LiveTvScreen::exitFullscreen()
{
    if (!m_fullscreen)
        return;
    m_fullscreen = false;
    if (!m_closed)
        emit changed();
}

} // namespace velmora
