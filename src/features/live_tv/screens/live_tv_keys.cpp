// The remote's keys, in the order their rules are tried.
#include "live_tv_screen.h"
#include "shared/widgets/remote_keys.h"

namespace velmora {

// OK on the guide: a short press acts on the focused programme (see
// activateFocused); held for the long-press time from its first key-down,
// it opens the channel menu at once, and the rest of that hold (repeats, its
// release) does nothing more. X11's auto-repeat sometimes sends a release and
// a press not flagged as repeat in the middle of a hold: a release counts only
// when no press follows within the stray gap.
bool LiveTvScreen::handleOk(KeyPhase phase)
{
    switch (phase) {
    case KeyPhase::Down:
        if (m_okReleaseTimer.isActive()) {
            m_okReleaseTimer.stop(); // a stray pair: the hold goes on
            if (!m_okLongTimer.isActive())
                okHoldReachedLongPress(); // it got there while the release was in doubt
        } else if (!m_okHeld) {
            m_okHeld = true;
            m_okHoldDone = false;
            m_okLongTimer.start(m_timings.longPress);
            emit okHeldChanged();
        }
        return true;
    case KeyPhase::Repeat:
        return true;
    case KeyPhase::Up:
        // A release whose press was taken by another rule (leaving full
        // screen, closing the sidebar) is ignored: it must not reopen what
        // OK just left.
        if (m_okHeld)
            m_okReleaseTimer.start(m_timings.strayGap);
        return true;
    }
    return true;
}

void LiveTvScreen::okHoldReachedLongPress()
{
    // A release that came before the long-press time counts from when it came.
    if (!m_okHeld || m_okHoldDone || m_okReleaseTimer.isActive())
        return;
    if (const std::optional<Channel> channel = focusedChannel()) {
        m_okHoldDone = true;
        openChannelMenu(*channel);
    }
}

void LiveTvScreen::okHoldEnded()
{
    m_okLongTimer.stop();
    const bool done = m_okHoldDone;
    m_okHeld = false;
    m_okHoldDone = false;
    emit okHeldChanged();
    if (!done && !m_closed)
        activateFocused();
}

// What a remote can reach of the guide: a programme still to come offers its
// reminder, an ended one of a channel with an archive plays from it, and
// anything else (the current programme, a row without a guide) goes full screen.
void LiveTvScreen::activateFocused()
{
    if (channels().isEmpty() && !m_channelsError.isEmpty()) {
        retryChannels(); // the guide shows only the failure and its Retry
        return;
    }
    const std::optional<Channel> channel = focusedChannel();
    const std::optional<EpgEntry> programme = focusedProgramme();
    if (channel && programme) {
        const QDateTime at = now();
        if (programme->start > at) {
            offerReminder(*channel, *programme);
            return;
        }
        if (channel->tvArchive && programme->stop < at) {
            playCatchup(*channel, *programme);
            return;
        }
    }
    enterFullscreen();
}

// Left goes back in time through what a catch-up archive keeps, then opens
// the categories. A held Left stops at the oldest programme instead of
// running on into them: only a fresh press opens them, and a press that comes
// within the stray gap of the last Left is X11's auto-repeat, not the user.
void LiveTvScreen::handleLeft(KeyPhase phase)
{
    const bool held = phase == KeyPhase::Repeat ||
                      (m_sinceLeft.isValid() && m_sinceLeft.elapsed() < m_timings.strayGap.count());
    m_sinceLeft.start();
    if (programmeIndex() > 0)
        moveProgramme(-1);
    else if (!held)
        setSidebarOpen(true);
}

bool LiveTvScreen::onKey(int key, KeyPhase phase)
{
    if (RemoteKeys::isOk(key) && !m_fullscreen && !m_sidebarOpen)
        return handleOk(phase);
    if (phase == KeyPhase::Up)
        return false;

    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !m_sidebarOpen) {
        onDigit(QChar(u'0' + (key - Qt::Key_0)));
        return true;
    }

    if (m_fullscreen) {
        if (key == Qt::Key_Down)
            moveChannel(+1);
        else if (key == Qt::Key_Up)
            moveChannel(-1);
        else if (RemoteKeys::isOk(key) && !m_playError.isEmpty())
            retryPlay(); // the failure shows with its Retry
        else if (RemoteKeys::isBack(key) || RemoteKeys::isOk(key))
            exitFullscreen();
        return true; // every other key is swallowed while full screen
    }

    if (m_sidebarOpen) {
        if (key == Qt::Key_Down) {
            moveCategory(+1);
        } else if (key == Qt::Key_Up) {
            moveCategory(-1);
        } else if (key == Qt::Key_Right || RemoteKeys::isOk(key)) {
            setSidebarOpen(false);
            if (RemoteKeys::isOk(key))
                retryChannels(); // a category whose list failed is asked again
        } else {
            return false;
        }
        return true;
    }

    if (RemoteKeys::isBack(key)) {
        setSidebarOpen(true);
        return true;
    }
    switch (key) {
    case Qt::Key_Down:
        moveChannel(+1);
        return true;
    case Qt::Key_Up:
        moveChannel(-1);
        return true;
    case Qt::Key_Right:
        moveProgramme(+1);
        return true;
    case Qt::Key_Left:
        handleLeft(phase);
        return true;
    case Qt::Key_F:
        toggleFavoriteFocused();
        return true;
    default:
        return false;
    }
}

} // namespace velmora
