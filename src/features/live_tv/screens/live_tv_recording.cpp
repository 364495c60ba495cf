// Recording from live TV: the channel menu's entry, the R key, full screen's
// Record control, and the red dot with its clock while the channel records.
#include "core/services/recording_service.h"
#include "live_tv_screen.h"
#include "shared/services/notices.h"
#include "shared/widgets/remote_keys.h"

namespace velmora {

void LiveTvScreen::watchRecordings()
{
    watch(connect(m_services.recordings, &RecordingService::tick, this,
                  &LiveTvScreen::recordingChanged));
    watch(connect(m_services.recordings, &RecordingService::recordingsChanged, this, [this] {
        emit recordingChanged();
        m_rows.refreshAll({GuideRowModel::ProgrammesRole}); // the red dots of the guide
        if (m_menuChannel)
            emit channelMenuChanged();
    }));
}

bool LiveTvScreen::isRecording(const QString& channelId) const
{
    return m_services.recordings->activeOn(channelId).has_value();
}

// Starts or stops recording the channel. A recording is named after what is
// on now, as the guide tells it.
void LiveTvScreen::toggleRecording(const Channel& channel)
{
    using namespace std::chrono_literals;
    RecordingService* recordings = m_services.recordings;
    if (const std::optional<QString> id = recordings->activeOn(channel.id)) {
        recordings->stop(*id);
        m_services.notices->post(
            QStringLiteral("Recording stopped. It is in the Library, under Recordings."), 3s);
        return;
    }
    QString title = channel.name;
    const QDateTime at = now();
    for (const EpgEntry& programme : programmesFor(channel)) {
        if (programme.start <= at && at < programme.stop)
            title = programme.title;
    }
    if (const std::optional<QString> refusal = recordings->recordNow(channel, title)) {
        m_services.notices->post(*refusal, 8s);
        return;
    }
    m_services.notices->post(
        QStringLiteral("Recording \u201c%1\u201d on %2").arg(title, channel.name), 3s);
}

void LiveTvScreen::toggleRecordingFocused()
{
    if (const std::optional<Channel> channel = focusedChannel())
        toggleRecording(*channel);
}

// "REC 12:05" for the channel shown, while it records; "" otherwise.
QString LiveTvScreen::recordingText() const
{
    const std::optional<Channel> channel = focusedChannel();
    if (!channel)
        return {};
    const std::optional<QString> id = m_services.recordings->activeOn(channel->id);
    if (!id)
        return {};
    const int seconds = m_services.recordings->elapsedSeconds(*id);
    const QString clock =
        seconds >= 3600
            ? QStringLiteral("%1:%2:%3")
                  .arg(seconds / 3600)
                  .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                  .arg(seconds % 60, 2, 10, QLatin1Char('0'))
            : QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("REC ") + clock;
}

void LiveTvScreen::setRecordFocused(bool focused)
{
    if (m_recordFocused == focused)
        return;
    m_recordFocused = focused;
    emit recordingChanged();
}

// Full screen's keys for the Record control: Right reaches it, OK runs it,
// Left or Back leave it; R records or stops from anywhere in full screen.
bool LiveTvScreen::handleRecordKey(int key)
{
    if (key == Qt::Key_R) {
        toggleRecordingFocused();
        return true;
    }
    if (!m_recordFocused) {
        if (key != Qt::Key_Right)
            return false;
        setRecordFocused(true);
        return true;
    }
    if (RemoteKeys::isOk(key))
        toggleRecordingFocused();
    else if (key == Qt::Key_Left || RemoteKeys::isBack(key))
        setRecordFocused(false);
    else
        return false; // Up and Down still change channel
    return true;
}

} // namespace velmora
