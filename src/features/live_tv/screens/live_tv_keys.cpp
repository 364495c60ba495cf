// The remote's keys, in the order their rules are tried.
#include "live_tv_screen.h"
#include "shared/services/held_keys.h"
#include "shared/widgets/remote_keys.h"

#include <algorithm>

namespace velmora {

// OK on the guide: a short press acts on the focused programme (see
// activateFocused); held for the long-press time it opens the channel menu
// at once, and the rest of that hold (repeats, its release) does nothing
// more. A release whose press was taken by another rule (leaving full
// screen, closing the sidebar) finds no hold: it must not reopen what OK
// just left.
bool LiveTvScreen::handleOk(int key, KeyPhase phase)
{
    const bool down = phase != KeyPhase::Up;
    const std::optional<qint64> stamp = HeldKeys::stampOf(key, down);
    if (down)
        m_okHold.down(phase == KeyPhase::Repeat, stamp);
    else
        m_okHold.up(false, stamp);
    return true;
}

void LiveTvScreen::openMenuOnHold()
{
    if (const std::optional<Channel> channel = focusedChannel())
        openChannelMenu(*channel);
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
// running on into them: only a fresh press opens them.
void LiveTvScreen::handleLeft(KeyPhase phase)
{
    if (programmeIndex() > 0)
        moveProgramme(-1);
    else if (phase != KeyPhase::Repeat)
        setSidebarOpen(true);
}

// A remote's channel keys arrive as Page Up/Down on most remotes. In full
// screen channel up is the next channel up the numbers, as on a television;
// on the guide they page as a list does, Page Up towards the top.
namespace {

bool isChannelUp(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_ChannelUp;
}

bool isChannelDown(int key)
{
    return key == Qt::Key_PageDown || key == Qt::Key_ChannelDown;
}

} // namespace

int LiveTvScreen::pageRows() const
{
    constexpr int kRowsBeforeTheGuideIsShown = 8;
    if (!m_viewRows)
        return kRowsBeforeTheGuideIsShown;
    return std::max(1, m_viewRows->second - m_viewRows->first);
}

bool LiveTvScreen::onKey(int key, KeyPhase phase)
{
    if (RemoteKeys::isOk(key) && !m_fullscreen && !m_sidebarOpen)
        return handleOk(key, phase);
    if (phase == KeyPhase::Up)
        return false;
    // OK acts on a fresh press only: the repeats of a hold that began
    // elsewhere (OK held through the sign-in) choose nothing here.
    if (RemoteKeys::isOk(key) && phase == KeyPhase::Repeat)
        return true;

    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !m_sidebarOpen) {
        onDigit(QChar(u'0' + (key - Qt::Key_0)));
        return true;
    }

    if (m_fullscreen) {
        if (handleRecordKey(key))
            return true;
        if (key == Qt::Key_Down || isChannelUp(key))
            moveChannel(+1);
        else if (key == Qt::Key_Up || isChannelDown(key))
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
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp:
        moveChannel(-pageRows());
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown:
        moveChannel(pageRows());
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
    case Qt::Key_R:
        toggleRecordingFocused();
        return true;
    case Qt::Key_Menu: // a remote's menu key: what a held OK opens
        openMenuOnHold();
        return true;
    default:
        return false;
    }
}

} // namespace velmora
