// The player's controls, keys and display helpers.
#include "player_screen.h"
#include "shared/speed_text.h"
#include "shared/widgets/remote_keys.h"

#include <QKeyEvent>
#include <cmath>

namespace velmora {

namespace {

// Drops the entries with id "auto" and "no", which are choices and not tracks of the stream.
// refreshControlRow() counts what is left, so the audio control appears only when there is a real
// second track.
QVariantList withoutPseudoTracks(const QVariantList& tracks)
{
    QVariantList real;
    for (const QVariant& track : tracks) {
        const QString id = track.toMap().value(QStringLiteral("id")).toString();
        if (id != u"auto" && id != u"no")
            real.append(track);
    }
    return real;
}

} // namespace

void PlayerScreen::resetHideTimer()
{
    if (m_closed)
        return;
    // Stopped before the conditions below are checked: a countdown already running would otherwise
    // hide an overlay that is now held or whose stream is opening again.
    m_hideTimer.stop();
    showControls(true);
    // The overlay stays while a stream opens; it fades from its first picture.
    // A remote user on the control row gets longer to read it.
    if (!m_overlayHeld && m_started)
        m_hideTimer.start(m_controlRow.active() ? 2 * m_timings.hideDelay : m_timings.hideDelay);
}

void PlayerScreen::setOverlayHeld(bool held)
{
    if (held == m_overlayHeld)
        return;
    m_overlayHeld = held;
    emit overlayHeldChanged();
    // Holding stops the countdown, and letting go starts a full new one if the stream has started.
    resetHideTimer();
}

void PlayerScreen::showControls(bool visible)
{
    if (visible == m_controlsVisible)
        return;
    m_controlsVisible = visible;
    placeSubtitles();
    emit controlsVisibleChanged();
}

// Subtitles move up while the controls show, so that neither hides the other.
void PlayerScreen::placeSubtitles()
{
    if (m_engine)
        m_engine->setOption("sub-pos",
                            m_controlsVisible ? QStringLiteral("80") : QStringLiteral("100"));
}

void PlayerScreen::onPlaying()
{
    // A live stream keeps its place while paused and plays on from there: it
    // is then behind the broadcast by the time it was paused.
    if (isLive() && m_engine) {
        // A valid m_pausedFor marks a pause in progress, so repeated reports of not playing do not
        // restart the clock. A pause of 42 seconds adds 42 to m_behind, and further pauses add up
        // until openStream() sets it back to 0.
        if (!m_engine->isPlaying() && !m_pausedFor.isValid())
            m_pausedFor.start();
        else if (m_engine->isPlaying() && m_pausedFor.isValid()) {
            m_behind += double(m_pausedFor.elapsed()) / 1000.0;
            m_pausedFor.invalidate();
        }
    }
    emit playingChanged();
}

QString PlayerScreen::liveBadge() const
{
    if (m_pausedFor.isValid())
        return QStringLiteral("Paused");
    // Whole seconds only: 0.9 behind still counts as live.
    const qint64 behind = qint64(std::trunc(m_behind));
    if (behind < 1)
        return QStringLiteral("● LIVE");
    // 42 seconds come as "00:42", five characters with a leading zero, and lose that zero; 754
    // come as "12:34" and stay whole.
    const QString clock = formatDuration(double(behind));
    // "-0:42" rather than "-00:42".
    return u'-' + (clock.startsWith(u'0') && clock.size() == 5 ? clock.mid(1) : clock);
}

void PlayerScreen::seekRelative(double seconds)
{
    if (!m_engine)
        return;
    // Counts from the last reported position and is limited only at 0; a target past the end goes
    // to the engine as it is.
    m_engine->seek(std::max(0.0, m_position + seconds));
    resetHideTimer();
}

void PlayerScreen::seekTo(qint64 milliseconds)
{
    if (m_engine)
        m_engine->seek(double(std::max<qint64>(0, milliseconds)) / 1000.0);
}

void PlayerScreen::togglePlayPause()
{
    if (!m_engine)
        return;
    if (m_engine->isPlaying()) {
        m_engine->pause();
    } else {
        // Play at the end of a movie or a recording starts it again.
        if (!isLive() && m_engine->isCompleted())
            m_engine->seek(0);
        m_engine->play();
    }
    resetHideTimer();
}

void PlayerScreen::setSpeed(double rate)
{
    // Changes this player alone: open() reads the stored speed, and nothing is written back to it
    // here.
    m_speed = rate;
    emit speedChanged();
    if (m_engine)
        m_engine->setRate(rate);
    resetHideTimer();
}

void PlayerScreen::setSleep(int minutes)
{
    // The running countdown ends first, so 0 switches the sleep timer off and a new choice counts
    // from now. When it runs out, the engine is paused and m_sleepMinutes returns to 0.
    m_sleepTimer.stop();
    m_sleepMinutes = minutes;
    emit sleepMinutesChanged();
    if (minutes > 0)
        m_sleepTimer.start(m_timings.sleepMinute * minutes);
    resetHideTimer();
}

void PlayerScreen::cycleAspect()
{
    m_fit = m_fit == u"contain" ? QStringLiteral("cover")
            : m_fit == u"cover" ? QStringLiteral("fill")
                                : QStringLiteral("contain");
    m_aspectMessage = QStringLiteral("Aspect: ") + fitLabel(m_fit);
    emit fitChanged();
    emit aspectMessageChanged();
    // Starting a running timer restarts it, so quick presses keep the latest message up for its
    // full time.
    m_aspectTimer.start(m_timings.aspectMessage);
    resetHideTimer();
}

void PlayerScreen::toggleMute()
{
    if (!m_engine)
        return;
    if (!m_muted) {
        // Mute is volume 0, with the old level kept here for the way back. changeVolume() relies
        // on this to restore the level before it applies its step.
        m_volumeBeforeMute = m_engine->volume();
        m_engine->setVolume(0);
    } else {
        m_engine->setVolume(m_volumeBeforeMute);
    }
    m_muted = !m_muted;
    emit mutedChanged();
}

void PlayerScreen::openSubtitleMenu()
{
    resetHideTimer();
    emit subtitleMenuRequested();
}

void PlayerScreen::leave()
{
    m_services.navigator.back(QString());
}

QVariantList PlayerScreen::streamAudioTracks() const
{
    return withoutPseudoTracks(m_audioTracks);
}

QVariantList PlayerScreen::streamSubtitleTracks() const
{
    return withoutPseudoTracks(m_subtitleTracks);
}

// Display helpers -------------------------------------------------------------

QString PlayerScreen::formatDuration(double seconds)
{
    // Fractions are cut and negatives become 0. For 3725 seconds this gives 1 hour, 62 - 60 = 2
    // minutes and 5 seconds, so "1:02:05"; under an hour the hour part is left out.
    const qint64 total = std::max<qint64>(0, qint64(std::trunc(seconds)));
    const qint64 hours = total / 3600;
    const QString minutes = QStringLiteral("%1").arg(total / 60 - hours * 60, 2, 10, QChar(u'0'));
    const QString secs = QStringLiteral("%1").arg(total % 60, 2, 10, QChar(u'0'));
    if (hours == 0)
        return minutes + u':' + secs;
    return QString::number(hours) + u':' + minutes + u':' + secs;
}

QString PlayerScreen::audioLabel(const QVariantMap& track)
{
    const QString id = track.value(QStringLiteral("id")).toString();
    if (id == u"auto")
        return QStringLiteral("Auto");
    QStringList parts;
    for (const char* key : {"title", "lang"}) {
        const QString part = track.value(QString::fromLatin1(key)).toString();
        if (!part.isEmpty())
            parts.append(part);
    }
    // A track with neither title nor language is named by its id, such as "Audio 2".
    return parts.isEmpty() ? QStringLiteral("Audio ") + id : parts.join(QStringLiteral(" · "));
}

QString PlayerScreen::speedText(double rate)
{
    return velmora::speedText(rate);
}

QString PlayerScreen::sleepLabel(int minutes)
{
    return minutes == 0 ? QStringLiteral("Off") : QString::number(minutes) + QStringLiteral(" min");
}

QString PlayerScreen::fitLabel(const QString& fit)
{
    if (fit == u"cover")
        return QStringLiteral("Zoom");
    if (fit == u"fill")
        return QStringLiteral("Stretch");
    return QStringLiteral("Fit");
}

QVariantList PlayerScreen::speeds()
{
    return {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

QVariantList PlayerScreen::sleepTimes()
{
    // 0 means no timer: setSleep() starts none for it and sleepLabel() calls it "Off".
    return {0, 15, 30, 60, 90};
}

} // namespace velmora
