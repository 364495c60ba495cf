// The player's keys: a remote's arrows, OK and Back, its media keys, and
// the control row they reach.
#include "player_screen.h"
#include "shared/widgets/remote_keys.h"

#include <cmath>

namespace velmora {

namespace {

using Control = PlayerControlRow::Control;

bool isVolumeUp(int key)
{
    // Equal shares its key with plus on many keyboards, so plus works without Shift.
    return key == Qt::Key_VolumeUp || key == Qt::Key_Plus || key == Qt::Key_Equal;
}

bool isVolumeDown(int key)
{
    return key == Qt::Key_VolumeDown || key == Qt::Key_Minus;
}

} // namespace

// Runs from the constructor and whenever the arguments or tracks change. Audio needs at least two
// real tracks, and if the focused control drops out, setShown() moves the focus.
void PlayerScreen::refreshControlRow()
{
    QList<Control> shown{Control::Back};
    if (!isLive())
        shown.append(Control::Subtitles);
    if (streamAudioTracks().size() > 1)
        shown.append(Control::Audio);
    shown.append({Control::Aspect, Control::Sleep, Control::Speed, Control::Mute});
    m_controlRow.setShown(std::move(shown));
}

void PlayerScreen::changeVolume(int step)
{
    if (!m_engine)
        return;
    // Unmuting first sets the old level again and clears the mute flag, which would otherwise stay
    // set while sound plays.
    if (m_muted)
        toggleMute();
    // m_volume is a fraction of 1. Rounding matters because 0.29 * 100 comes out just under 29 and
    // would be cut to 28; the clamp turns 95 + 10 into 100.
    m_engine->setVolume(std::clamp(int(std::lround(m_volume * 100)) + step, 0, 100));
    m_volumeTimer.start(m_timings.volumeShown);
    emit volumeShownChanged();
}

void PlayerScreen::activateControl(Control control)
{
    switch (control) {
    case Control::Back:
        leave();
        break;
    case Control::Subtitles:
        openSubtitleMenu();
        break;
    case Control::Aspect:
        cycleAspect();
        break;
    case Control::Mute:
        toggleMute();
        break;
    case Control::Audio:
    case Control::Sleep:
    case Control::Speed:
        // These three have several values to choose from, so the signal asks for a menu instead of
        // changing anything at once.
        emit controlMenuRequested(control);
        break;
    case Control::None:
        break;
    }
}

// OK on the picture takes what the overlay offers at that moment ("Skip
// Intro", "Up Next"), else plays or pauses. Space is the keyboard's pause
// key, whatever is offered.
void PlayerScreen::okOnPicture(int key)
{
    if (key != Qt::Key_Space && canSkipIntro())
        skipIntro();
    else if (key != Qt::Key_Space && m_showUpNext)
        goNextEpisode();
    else
        togglePlayPause();
}

bool PlayerScreen::handleKey(int key, bool autoRepeat)
{
    if (autoRepeat && !isVolumeUp(key) && !isVolumeDown(key))
        return false; // holding an arrow seeks once
    // Comes before the key is looked at, so even a key that is not handled below shows the overlay
    // and restarts its countdown.
    resetHideTimer();
    switch (key) {
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        togglePlayPause();
        return true;
    case Qt::Key_MediaPause:
        // togglePlayPause() would start a paused stream, and this key must only pause.
        if (playing())
            togglePlayPause();
        return true;
    case Qt::Key_MediaStop:
        leave();
        return true;
    case Qt::Key_VolumeMute:
    case Qt::Key_M:
        toggleMute();
        return true;
    case Qt::Key_Subtitle: // a remote's subtitle button
    case Qt::Key_S:
        if (!isLive()) // live streams show no subtitle control
            openSubtitleMenu();
        return true;
    case Qt::Key_Menu:
        if (m_controlRow.active())
            m_controlRow.leave();
        else
            m_controlRow.enter();
        return true;
    default:
        break;
    }
    if (isVolumeUp(key) || isVolumeDown(key)) {
        changeVolume(isVolumeUp(key) ? 10 : -10);
        return true;
    }

    // While the row has the focus it takes the arrows, OK and Back before the picture does: Left
    // moves the focus and does not seek, and Back only leaves the row. A second Back then reaches
    // leave() below.
    if (m_controlRow.active()) {
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            m_controlRow.move(key == Qt::Key_Left ? -1 : +1);
        else if (RemoteKeys::isOk(key))
            activateControl(m_controlRow.focused());
        else if (key == Qt::Key_Up || key == Qt::Key_Down || RemoteKeys::isBack(key))
            m_controlRow.leave();
        else
            return false;
        return true;
    }

    if (RemoteKeys::isOk(key)) {
        okOnPicture(key);
        return true;
    }
    if (RemoteKeys::isBack(key)) {
        leave();
        return true;
    }
    switch (key) {
    case Qt::Key_Right:
        seekRelative(10);
        return true;
    case Qt::Key_Left:
        seekRelative(-10);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_controlRow.enter();
        return true;
    default:
        return false;
    }
}

} // namespace velmora
