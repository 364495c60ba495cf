#include "player_screen.h"

#include "core/playback/immersive_mode.h"
#include "core/services/local_store.h"
#include "core/services/play_queue.h"
#include "core/services/recording_service.h"

#include <cmath>

namespace velmora {

namespace {

const QString kStreamGoneText = QStringLiteral("Playback error. The stream may be offline.");

qint64 wholeSeconds(double seconds)
{
    return qint64(std::trunc(seconds));
}

} // namespace

PlayerScreen::PlayerScreen(QObject* parent) : Screen(parent)
{
    m_hideTimer.setSingleShot(true);
    // Hidden controls hold no focus: the keys go back to the picture.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        showControls(false);
        m_controlRow.leave();
    });
    connect(this, &PlayerScreen::argsChanged, this, &PlayerScreen::refreshControlRow);
    connect(this, &PlayerScreen::tracksChanged, this, &PlayerScreen::refreshControlRow);
    refreshControlRow();
    m_volumeTimer.setSingleShot(true);
    connect(&m_volumeTimer, &QTimer::timeout, this, &PlayerScreen::volumeShownChanged);
    connect(&m_progressTimer, &QTimer::timeout, this, &PlayerScreen::saveProgress);
    m_sleepTimer.setSingleShot(true);
    connect(&m_sleepTimer, &QTimer::timeout, this, [this] {
        if (m_engine)
            m_engine->pause();
        m_sleepMinutes = 0;
        emit sleepMinutesChanged();
    });
    m_openTimer.setSingleShot(true);
    connect(&m_openTimer, &QTimer::timeout, this, [this] {
        if (m_duration == 0 && m_position == 0)
            onStreamError(QStringLiteral("This stream isn't responding."));
    });
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        // Still waiting: the connection is open but brings nothing. (A viewer
        // who paused meanwhile is left paused.)
        if (m_closed || !m_engine || !m_buffering || m_error || !playing())
            return;
        if (!m_reconnect.dropped(false))
            showError(kStreamGoneText);
    });
    connect(&m_reconnect, &StreamReconnect::stateChanged, this,
            &PlayerScreen::reconnectTextChanged);
    connect(&m_reconnect, &StreamReconnect::reopen, this, [this] {
        keepPlaceForReopen();
        if (m_engine)
            m_engine->stop(); // the old connection closes before the new one opens
        openStream();
    });
    connect(&m_reconnect, &StreamReconnect::gaveUp, this, [this] { showError(kStreamGoneText); });
    m_aspectTimer.setSingleShot(true);
    connect(&m_aspectTimer, &QTimer::timeout, this, [this] {
        m_aspectMessage.clear();
        emit aspectMessageChanged();
    });
}

PlayerScreen::~PlayerScreen()
{
    close();
}

void PlayerScreen::setPlayerArgs(const PlayerArgs& args)
{
    m_args = args;
    m_reconnect.reset(); // another title: nothing of it has played
    m_reached = 0;
    m_playedToEnd = false;
    emit argsChanged();
}

// Opening and closing ---------------------------------------------------------

void PlayerScreen::open(QWindow* window)
{
    if (m_opened)
        return;
    m_opened = true;
    enterImmersive(window);

    VideoEngine::Config config = m_engineConfig;
    config.logLevel = QStringLiteral("warn");
    config.demuxerBytes = 32 * 1024 * 1024;
    m_engine = std::make_unique<VideoEngine>(config);
    m_engine->setHolderName(QStringLiteral("the player (%1)").arg(m_args.title));
    if (const auto variant = variantFor(m_services.store->prefs()->preferredQuality()))
        m_engine->setOption("hls-bitrate", *variant);
    emit engineChanged();
    emit playingChanged();
    emit bufferingChanged();

    openStream();
    m_speed = m_services.store->prefs()->playbackSpeed();
    if (m_speed != 1.0)
        m_engine->setRate(m_speed);
    emit speedChanged();
    subscribe();
    resetHideTimer();
    startProgressTracking();
}

std::optional<QString> PlayerScreen::variantFor(const QString& quality)
{
    if (quality == u"High")
        return QStringLiteral("max");
    if (quality == u"Medium")
        return QStringLiteral("3000000"); // the best variant up to 3 Mbit/s
    if (quality == u"Low")
        return QStringLiteral("min");
    return std::nullopt;
}

void PlayerScreen::close()
{
    if (!m_opened || m_closed)
        return;
    m_hideTimer.stop();
    m_progressTimer.stop();
    m_sleepTimer.stop();
    m_reconnect.stop();
    m_openTimer.stop();
    m_stallTimer.stop();
    m_aspectTimer.stop();
    m_volumeTimer.stop();
    if (tracksProgress())
        saveProgress();
    m_closed = true;
    m_engine.reset();
    emit engineChanged();
    emit playingChanged();
    emit bufferingChanged();
    leaveImmersive();
}

// A player pushed over this one (a due reminder's channel) plays on the same
// account, which often allows one stream: this one lets its stream go while
// covered, and comes back where it was (live: at now) when on top again.
void PlayerScreen::rest()
{
    if (!m_opened || m_closed || !m_engine)
        return;
    if (tracksProgress())
        saveProgress();
    m_openTimer.stop();
    m_stallTimer.stop();
    m_progressTimer.stop();
    m_reconnect.reset();
    keepPlaceForReopen();
    m_engine->stop();
}

void PlayerScreen::keepPlaceForReopen()
{
    if (!isLive() && m_reached >= 1) {
        m_resumeAt = wholeSeconds(m_reached);
        m_resumeFloor = std::max(m_resumeFloor.value_or(0), *m_resumeAt);
    }
}

void PlayerScreen::resume()
{
    if (!m_opened || m_closed || !m_engine || m_error)
        return;
    m_retried = false;
    openStream();
    if (tracksProgress() && !m_resumeAt)
        m_progressTimer.start(m_timings.progressInterval);
}

void PlayerScreen::enterImmersive(QWindow* window)
{
    m_window = window;
    m_services.windowMode->enter(window);
}

void PlayerScreen::leaveImmersive()
{
    if (m_window)
        m_services.windowMode->leave(m_window);
}

void PlayerScreen::subscribe()
{
    VideoEngine* engine = m_engine.get();
    connect(engine, &VideoEngine::positionChanged, this, &PlayerScreen::onPosition);
    connect(engine, &VideoEngine::durationChanged, this, &PlayerScreen::onDuration);
    connect(engine, &VideoEngine::completedChanged, this, &PlayerScreen::onCompleted);
    connect(engine, &VideoEngine::errorOccurred, this, [this] {
        // The engine's own text is not shown: it means nothing to a viewer.
        onStreamError(QStringLiteral("Playback error. The stream may be offline."));
    });
    // Every stream the account allows is in use: which ones, not a failure.
    connect(engine, &VideoEngine::streamsInUse, this, [this](const QString& text) {
        m_reconnect.stop();
        showError(text);
    });
    connect(engine, &VideoEngine::volumeChanged, this, [this] {
        m_volume = m_engine->volume() / 100.0;
        emit volumeChanged();
    });
    connect(engine, &VideoEngine::bufferingChanged, this, [this] {
        m_buffering = m_engine->isBuffering();
        // Waiting for data once the stream played: the spinner shows at once,
        // and a wait that does not end is treated as a drop.
        if (m_buffering && m_started)
            m_stallTimer.start(m_timings.stallTimeout);
        else
            m_stallTimer.stop();
        emit bufferingChanged();
    });
    connect(engine, &VideoEngine::playingChanged, this, &PlayerScreen::onPlaying);
    connect(engine, &VideoEngine::tracksChanged, this, &PlayerScreen::onTracks);
    connect(engine, &VideoEngine::currentTracksChanged, this, [this] {
        m_currentAudioId = m_engine->currentAudioId();
        m_currentSubtitleId = m_engine->currentSubtitleId();
        emit currentTracksChanged();
    });
}

// Opening the stream and failures ---------------------------------------------

void PlayerScreen::openStream()
{
    if (!m_engine || m_closed)
        return;
    m_error.reset();
    m_started = false;
    m_behind = 0; // live comes back at now
    m_pausedFor.invalidate();
    emit errorChanged();
    emit bufferingChanged();
    emit playingChanged(); // the badge is at now again
    m_engine->open(m_args.url);
    if (!m_reconnect.active()) // a reopen has its own watch
        m_openTimer.start(m_timings.openTimeout);
}

void PlayerScreen::retry()
{
    m_retried = false;
    m_reconnect.reset();
    openStream();
}

void PlayerScreen::onStreamError(const QString& message)
{
    if (m_closed)
        return;
    const bool refused = m_engine && m_engine->refused();
    if (m_reconnect.dropped(refused)) {
        m_openTimer.stop();
        return;
    }
    if (!m_retried) {
        m_retried = true;
        openStream();
        return;
    }
    showError(message);
}

void PlayerScreen::showError(const QString& message)
{
    m_openTimer.stop();
    m_stallTimer.stop();
    m_reconnect.reset();
    // A hung open would go on loading behind the message, holding one of the
    // account's few connections, and could start sound under it.
    if (m_engine)
        m_engine->stop();
    m_error = message;
    emit errorChanged();
}

// Engine reports --------------------------------------------------------------

void PlayerScreen::onPosition()
{
    if (m_closed)
        return;
    m_position = m_engine->position();
    emit timeChanged();
    if (m_playedToEnd && m_duration > 0 && m_position < m_duration - 5)
        m_playedToEnd = false; // watching again from further back
    if (m_position > 0 && !m_started) {
        m_started = true;
        emit bufferingChanged();
        resetHideTimer();
    }
    if (m_position > 0) {
        m_reconnect.playing();
        if (!m_reconnect.active() && !m_resumeAt)
            m_reached = m_position;
    }
    if (m_args.type != PlaybackKind::Episode || m_duration <= 0)
        return;
    const qint64 remaining = wholeSeconds(m_duration - m_position);
    const bool wanted = remaining >= 1 && remaining <= 25 && nextEpisodeUrl().has_value();
    if (wanted != m_showUpNext) {
        m_showUpNext = wanted;
        emit showUpNextChanged();
        emit timeChanged(); // "Skip Intro" never shows beside the card
    }
}

void PlayerScreen::onDuration()
{
    if (m_closed)
        return;
    m_duration = m_engine->duration();
    emit timeChanged();
    if (m_duration <= 0)
        return;
    m_openTimer.stop();
    m_retried = false;
    if (const std::optional<qint64> resume = std::exchange(m_resumeAt, std::nullopt)) {
        m_engine->seek(double(*resume));
        m_progressTimer.start(m_timings.progressInterval);
    }
}

void PlayerScreen::onCompleted()
{
    if (m_closed || !m_engine->isCompleted())
        return;
    // Live never ends by itself, and a title that stops well before its end
    // lost its connection: both are brought back.
    const bool cutShort = isLive() || (m_duration > 0 && m_position < m_duration - 5);
    if (cutShort) {
        // Brought back, or gone too long (it kept dropping): then it is an
        // error, not an end, and no next episode follows.
        if (!m_reconnect.dropped(false))
            showError(kStreamGoneText);
        return;
    }
    // Watched to the end: the last periodic save can be a second short of
    // it (19 of 20 s is not past the watched share), and the title would
    // start there next time.
    m_playedToEnd = true;
    saveProgress();
    if (m_args.type == PlaybackKind::Episode)
        goNextEpisode();
}

// Progress --------------------------------------------------------------------

bool PlayerScreen::tracksProgress() const
{
    return !isLive() && m_args.contentId.has_value();
}

QString PlayerScreen::progressKey() const
{
    return m_args.key.value_or(playbackText(m_args.type) + u':' +
                               m_args.contentId.value_or(QString()));
}

void PlayerScreen::startProgressTracking()
{
    if (!tracksProgress())
        return;
    const std::optional<qint64> saved =
        m_args.type == PlaybackKind::Recording
            ? m_services.recordings->resumeSeconds(*m_args.contentId)
            : m_services.store->resumeSeconds(*m_args.contentId);
    if (saved && *saved > 10) {
        m_resumeAt = *saved; // the seek waits for the first duration report
        m_resumeFloor = *saved;
        return;
    }
    m_progressTimer.start(m_timings.progressInterval);
}

void PlayerScreen::saveProgress()
{
    if (!tracksProgress() || m_duration == 0)
        return;
    // Until the resume seek has landed, the position is the stream's start:
    // saving it would lose the place the user stopped at.
    if (m_resumeFloor) {
        if (wholeSeconds(m_position) + 1 < *m_resumeFloor)
            return;
        m_resumeFloor.reset();
    }
    if (m_args.type == PlaybackKind::Recording) {
        // A recording keeps its place with itself, out of the titles to
        // continue (and out of the cloud library: its file is on this machine).
        const qint64 at = wholeSeconds(m_position);
        m_services.recordings->setResumeSeconds(
            *m_args.contentId, m_playedToEnd || at + 5 >= wholeSeconds(m_duration) ? 0 : at);
        return;
    }
    LocalStore::ProgressReport report;
    report.contentId = *m_args.contentId;
    report.durationSecs = wholeSeconds(m_duration);
    report.positionSecs = m_playedToEnd ? report.durationSecs : wholeSeconds(m_position);
    report.key = progressKey();
    report.kind = m_args.type == PlaybackKind::Episode ? ContentKind::Series : ContentKind::Movie;
    report.title = m_args.ctitle.value_or(m_args.title);
    report.subtitle = m_args.sub.value_or(QString());
    report.imageUrl = m_args.poster;
    report.streamUrl = m_args.url;
    m_services.store->saveProgress(report);
}

// Next episode and intro ------------------------------------------------------

std::optional<QString> PlayerScreen::nextEpisodeUrl() const
{
    if (m_args.type != PlaybackKind::Episode || !m_args.contentId)
        return std::nullopt;
    const PlayQueue* queue = m_services.queue;
    const std::optional<PlayItem> item = queue->nextAfter(*m_args.contentId);
    if (!item)
        return std::nullopt;
    PlayerArgs next;
    next.url = item->url;
    next.title = item->title;
    next.type = PlaybackKind::Episode;
    next.contentId = item->contentId;
    next.poster = queue->poster();
    next.key = queue->key();
    next.ctitle = queue->ctitle();
    next.sub = item->sub;
    next.season = item->season;
    next.episode = item->episode;
    return next.toLocation();
}

void PlayerScreen::goNextEpisode()
{
    const std::optional<QString> next = nextEpisodeUrl();
    if (!next || m_navigatedNext)
        return;
    m_navigatedNext = true;
    m_services.navigator.replace(*next);
}

bool PlayerScreen::canSkipIntro() const
{
    const qint64 position = wholeSeconds(m_position);
    return !isLive() && m_args.type != PlaybackKind::Recording && wholeSeconds(m_duration) > 300 &&
           position > 3 && position < 120 && !m_showUpNext;
}

void PlayerScreen::skipIntro()
{
    if (m_engine)
        m_engine->seek(m_position + 85);
}

} // namespace velmora
