// The preview, the guide data and the time window, and full screen.
#include "core/diagnostics/frame_log.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/theme/guide_metrics.h"
#include "live_tv_screen.h"
#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"

#include <QPointer>

namespace velmora {

// Preview -------------------------------------------------------------------------

void LiveTvScreen::openPreview(const Channel& channel, bool immediate)
{
    if (m_closed)
        return;
    if (m_services.store->isChannelLocked(channel.id) &&
        !m_services.store->isCatUnlocked(LockKind::Channel, channel.id)) {
        stopPreview(); // a locked channel is never previewed
        return;
    }
    if (covered())
        return; // uncovering previews the focused channel
    if (m_previewChannelId == channel.id && !immediate)
        return;
    m_pendingPreview = channel;
    m_previewTimer.start(immediate ? std::chrono::milliseconds(0) : m_timings.previewDelay);
}

void LiveTvScreen::stopPreview()
{
    clearPlayError();
    m_openWatch.stop();
    m_previewTimer.stop();
    m_pendingPreview.reset();
    m_previewChannelId.reset();
    m_reconnect.stop();
    if (m_engine)
        m_engine->stop();
}

void LiveTvScreen::startPreviewOf(const Channel& channel)
{
    if (m_closed || covered())
        return;
    if (!m_engine) {
        m_engine = std::make_unique<VideoEngine>(VideoEngine::defaults());
        watchForDrops();
        emit engineChanged();
    }
    m_previewChannelId = channel.id;
    m_previewUrl = channel.streamUrl;
    clearPlayError();
    m_reconnect.reset();
    m_engine->setHolderName(QStringLiteral("live TV (%1)").arg(channel.name));
    m_engine->open(channel.streamUrl);
    m_openWatch.start(m_timings.openTimeout);
}

void LiveTvScreen::retryPlay()
{
    if (!m_engine || m_closed || covered() || m_playError.isEmpty())
        return;
    clearPlayError();
    m_reconnect.reset();
    m_engine->open(m_previewUrl);
    m_openWatch.start(m_timings.openTimeout);
}

void LiveTvScreen::clearPlayError()
{
    if (!m_playError.isEmpty()) {
        m_playError.clear();
        emit reconnectChanged();
    }
}

void LiveTvScreen::showPlayError(const QString& text)
{
    m_openWatch.stop();
    if (m_engine)
        m_engine->stop(); // never the last channel's picture under this one's name
    m_playError = text;
    emit reconnectChanged();
}

// A channel that played and then ended or failed (a provider restart, a
// network blink) comes back by itself; the picture keeps its last frame.
void LiveTvScreen::watchForDrops()
{
    VideoEngine* engine = m_engine.get();
    connect(engine, &VideoEngine::positionChanged, this, [this, engine] {
        if (engine->position() > 0) {
            m_openWatch.stop();
            m_reconnect.playing();
        }
    });
    connect(engine, &VideoEngine::completedChanged, this, [this, engine] {
        if (engine->isCompleted() && !m_reconnect.dropped(false))
            showPlayError(QStringLiteral("This channel has stopped. It may be offline."));
    });
    // Told wherever the channel shows: in full screen over the picture, and
    // over the guide as a message, as the small picture stays black.
    connect(engine, &VideoEngine::streamsInUse, this, [this](const QString& text) {
        m_openWatch.stop();
        m_reconnect.stop();
        showPlayError(text);
        if (!m_fullscreen)
            m_services.notices->post(text, std::chrono::seconds(6));
    });
    connect(engine, &VideoEngine::errorOccurred, this, [this, engine] {
        const bool refused = engine->refused();
        if (m_reconnect.dropped(refused))
            return; // it played: brought back
        showPlayError(refused ? QStringLiteral("The provider refused this channel.")
                              : QStringLiteral("Playback error. The stream may be offline."));
    });
}

// Guide data ----------------------------------------------------------------------

void LiveTvScreen::ensureEpg(const Channel& channel)
{
    if (m_guideByChannel.contains(channel.id) || m_guideInFlight.contains(channel.id))
        return;
    if (std::any_of(m_guideQueue.begin(), m_guideQueue.end(),
                    [&](const Channel& queued) { return queued.id == channel.id; }))
        return;
    // The XMLTV guide wins whenever it knows the channel, and costs no request.
    if (std::optional<QList<EpgEntry>> programmes = fromXmltv(channel)) {
        guideArrived(channel.id, std::move(*programmes));
        return;
    }
    m_guideQueue.append(channel);
    pumpEpg();
}

std::optional<QList<EpgEntry>> LiveTvScreen::fromXmltv(const Channel& channel) const
{
    const QDateTime at = now();
    // A channel with catch-up keeps its ended programmes as far back as its archive reaches.
    const std::optional<QDateTime> archiveStart = channel.archiveStart(at);
    const auto programmes = m_services.guide->forChannel(channel.epgChannelId, at, archiveStart,
                                                         channel.guideShiftMinutes);
    if (!programmes)
        return std::nullopt;
    return programmesForRow(*programmes, at, archiveStart.value_or(at), 40);
}

void LiveTvScreen::pumpEpg()
{
    // Nothing is asked while the list moves: a held key passes rows by the
    // thousand, and the provider hears only of the rows where it stops.
    if (m_viewMoving.isActive())
        return;
    while (m_guideRequests < 4 && !m_guideQueue.isEmpty() && !m_closed) {
        const Channel channel = m_guideQueue.takeFirst();
        if (!nearView(channel))
            continue; // scrolled away; asked again if it comes back
        // A guide loaded since the row was queued.
        if (std::optional<QList<EpgEntry>> programmes = fromXmltv(channel)) {
            guideArrived(channel.id, std::move(*programmes));
            continue;
        }
        // Deleted when the row scrolls away, which aborts the request.
        auto* ticket = new QObject(this);
        m_guideInFlight.insert(channel.id, ticket);
        ++m_guideRequests;
        const QDateTime at = now();
        [](QPointer<LiveTvScreen> self, XtreamService* catalogue, Channel channel, QDateTime at,
           std::optional<QDateTime> archiveStart,
           QPointer<QObject> ticket) -> QCoro::Task<> {
            QList<EpgEntry> entries;
            try {
                QCoro::Task<QList<EpgEntry>> asking =
                    catalogue->getShortEpg(channel.id, at, archiveStart, ticket);
                entries = co_await std::move(asking);
            } catch (const std::exception&) {
                // "No information" for this row; not asked again.
            }
            if (!self)
                co_return;
            --self->m_guideRequests;
            if (!ticket) { // abandoned: asked again if the row comes back
                self->pumpEpg();
                co_return;
            }
            delete self->m_guideInFlight.take(channel.id);
            // The XMLTV guide may have loaded while the panel answered.
            if (std::optional<QList<EpgEntry>> programmes = self->fromXmltv(channel)) {
                self->guideArrived(channel.id, std::move(*programmes));
            } else {
                self->m_fromPanel.insert(channel.id);
                self->guideArrived(channel.id, entries);
            }
            self->pumpEpg();
        }(QPointer<LiveTvScreen>(this), m_services.catalogue, channel, at, channel.archiveStart(at),
                                     QPointer<QObject>(ticket));
    }
}

void LiveTvScreen::guideArrived(const QString& channelId, QList<EpgEntry> programmes)
{
    m_guideByChannel.insert(channelId, std::move(programmes));
    if (m_closed)
        return;
    // Only a row near the view has something drawn to update.
    if (const std::optional<int> row = rowNearView(channelId))
        m_rows.refreshRow(*row, {GuideRowModel::GuideLoadingRole, GuideRowModel::ProgrammesRole});
    if (const std::optional<Channel> focused = focusedChannel();
        focused && focused->id == channelId)
        emit detailChanged();
    markWhenViewFilled();
}

void LiveTvScreen::showRows(int first, int last)
{
    const QList<Channel>& rows = channels();
    first = std::max(0, first);
    last = std::min(last, int(rows.size()) - 1);
    if (last < first)
        return;
    if (m_viewRows && *m_viewRows != std::make_pair(first, last))
        m_viewMoving.start();
    m_viewRows = std::make_pair(first, last);
    m_guideQueue.removeIf([this](const Channel& queued) { return !nearView(queued); });
    // Answers on their way for rows gone from view are not waited for. An
    // abort may finish its request at once, which changes the map.
    QList<QString> gone;
    for (auto it = m_guideInFlight.cbegin(); it != m_guideInFlight.cend(); ++it)
        if (!rowNearView(it.key()))
            gone.append(it.key());
    for (const QString& id : gone)
        delete m_guideInFlight.take(id);
    for (int row = first; row <= last; ++row)
        ensureEpg(rows[row]);
    markWhenViewFilled();
}

bool LiveTvScreen::nearView(const Channel& channel) const
{
    return !m_viewRows || rowNearView(channel.id);
}

std::pair<int, int> LiveTvScreen::nearRows() const
{
    const int last = int(channels().size()) - 1;
    if (!m_viewRows)
        return {0, last};
    return {std::max(0, m_viewRows->first - kGuideMargin),
            std::min(last, m_viewRows->second + kGuideMargin)};
}

std::optional<int> LiveTvScreen::rowNearView(const QString& channelId) const
{
    const QList<Channel>& rows = channels();
    const auto [from, to] = nearRows();
    for (int row = from; row <= to; ++row)
        if (rows[row].id == channelId)
            return row;
    return std::nullopt;
}

void LiveTvScreen::takeLoadedGuide()
{
    if (m_closed || !m_services.guide->loaded() || m_fromPanel.isEmpty())
        return;
    // Rows near the view take the guide now; the others forget what the
    // panel said and take the guide when they are shown again.
    QSet<QString> unknownToTheGuide;
    const QList<Channel>& rows = channels();
    if (m_viewRows) {
        const auto [from, to] = nearRows();
        for (int row = from; row <= to; ++row) {
            const Channel& channel = rows[row];
            if (!m_fromPanel.contains(channel.id))
                continue;
            if (std::optional<QList<EpgEntry>> programmes = fromXmltv(channel)) {
                m_fromPanel.remove(channel.id);
                guideArrived(channel.id, std::move(*programmes));
            } else {
                unknownToTheGuide.insert(channel.id);
            }
        }
    }
    for (const QString& id : std::as_const(m_fromPanel))
        if (!unknownToTheGuide.contains(id))
            m_guideByChannel.remove(id);
    m_fromPanel = std::move(unknownToTheGuide);
    markWhenViewFilled();
}

// A benchmark waits for the rows in view to be filled from the guide: each
// has the guide's programmes, or the panel's where the guide does not know it.
void LiveTvScreen::markWhenViewFilled()
{
    if (m_viewFilledMarked || !m_viewRows || !m_services.guide->loaded())
        return;
    const QList<Channel>& rows = channels();
    for (int row = m_viewRows->first; row <= m_viewRows->second && row < rows.size(); ++row) {
        const Channel& channel = rows[row];
        if (!m_guideByChannel.contains(channel.id) ||
            (m_fromPanel.contains(channel.id) && fromXmltv(channel)))
            return;
    }
    m_viewFilledMarked = true;
    markFrameLog("guide-rows");
}

QList<EpgEntry> LiveTvScreen::programmesFor(const Channel& channel) const
{
    return m_guideByChannel.value(channel.id);
}

// The programme on now is the first that has not ended (the first of all in
// a guide that has run out). A row of an archive channel starts with ended
// programmes, so that is not the first of the list.
int LiveTvScreen::programmeIndexIn(const QList<EpgEntry>& programmes) const
{
    if (programmes.isEmpty())
        return 0;
    if (m_programmeIndex != kProgrammeOnNow)
        return std::clamp(m_programmeIndex, 0, int(programmes.size()) - 1);
    const QDateTime at = now();
    const auto onNow = std::find_if(programmes.begin(), programmes.end(),
                                    [&](const EpgEntry& programme) { return programme.stop > at; });
    return onNow == programmes.end() ? 0 : int(onNow - programmes.begin());
}

int LiveTvScreen::programmeIndex() const
{
    const std::optional<Channel> channel = focusedChannel();
    return channel ? programmeIndexIn(programmesFor(*channel)) : 0;
}

std::optional<EpgEntry> LiveTvScreen::focusedProgramme() const
{
    const std::optional<Channel> channel = focusedChannel();
    if (!channel)
        return std::nullopt;
    const QList<EpgEntry> programmes = programmesFor(*channel);
    if (programmes.isEmpty())
        return std::nullopt;
    return programmes[programmeIndexIn(programmes)];
}

void LiveTvScreen::moveProgramme(int step)
{
    const std::optional<Channel> channel = focusedChannel();
    if (!channel)
        return;
    const QList<EpgEntry> programmes = programmesFor(*channel);
    if (programmes.isEmpty())
        return;
    const int target =
        std::clamp(programmeIndexIn(programmes) + step, 0, int(programmes.size()) - 1);
    const QDateTime start = programmes[target].start;
    if (start < m_windowStart || m_windowStart.secsTo(start) > guide::kWindowMinutes * 60)
        setWindowStart(floor30(start));
    setFocus(m_focusedIndex, target);
}

void LiveTvScreen::shiftWindow(int halfHours)
{
    const QDateTime now30 = floor30(now());
    const QDateTime wanted = m_windowStart.addSecs(qint64(halfHours) * 30 * 60);
    setWindowStart(std::clamp(wanted, now30.addDays(-7), now30.addDays(7)));
}

// Full screen -----------------------------------------------------------------------

QCoro::Task<> LiveTvScreen::enterFullscreen(std::optional<Channel> channel)
{
    if (!channel)
        channel = focusedChannel();
    if (!channel)
        co_return;
    QPointer<LiveTvScreen> self(this);
    QCoro::Task<bool> unlocking = m_services.pins->ensureUnlocked(LockKind::Channel, channel->id);
    const bool allowed = co_await std::move(unlocking);
    if (!self || !allowed)
        co_return;
    emit detailChanged(); // unlocked for this run: the preview is no longer "Locked"
    m_services.store->addRecentChannel(
        {channel->id, ContentKind::Channel, channel->name, channel->logoUrl});
    if (m_previewChannelId != channel->id)
        openPreview(*channel, true);
    if (m_closed)
        co_return;
    if (!m_fullscreen) {
        m_fullscreen = true;
        emit fullscreenChanged();
    }
}

void LiveTvScreen::exitFullscreen()
{
    if (!m_fullscreen)
        return;
    m_fullscreen = false;
    setRecordFocused(false);
    if (!m_closed)
        emit fullscreenChanged();
}

} // namespace velmora
