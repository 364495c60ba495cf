#pragma once

#include "catalogue_records.h"
#include "core/recording/stream_recorder.h"
#include "epg_entry.h"
#include "store/recordings.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class LocalStore;
class XtreamSession;

// Records live channels: now, until stopped, or a programme of the guide at
// its time with the padding of the settings. Each recording writes a file of
// its own in the recordings folder, holds one of the account's streams while
// it runs, and is kept in the store file with what became of it.
class RecordingService : public QObject
{
    Q_OBJECT

public:
    RecordingService(LocalStore* store, XtreamSession* session, QObject* parent = nullptr);
    ~RecordingService() override;
    static RecordingService* instance();

    // Tests record into a folder of their own and shorten the back-off.
    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const;
    void setRecorderOptions(const StreamRecorder::Options& options) { m_options = options; }

    // Starts recording the channel at once; `title` names the file (the
    // programme on now, else the channel). The message when it cannot.
    std::optional<QString> recordNow(const Channel& channel, const QString& title);
    // Keeps a programme still to come for recording, padded by the settings.
    // The message when it cannot (it has ended, or is kept already).
    std::optional<QString> schedule(const Channel& channel, const EpgEntry& programme);
    bool isScheduled(const QString& channelId, const QDateTime& programmeStart) const;
    void cancel(const QString& id);
    // Ends a recording that runs; what was written is kept.
    void stop(const QString& id);
    void stopAll();

    // The recording that runs on the channel now, for this account.
    std::optional<QString> activeOn(const QString& channelId) const;
    bool anyActive() const { return !m_running.isEmpty(); }
    int activeCount() const { return int(m_running.size()); }
    QStringList activeTitles() const;
    // Seconds since the recording began (the red dot's clock).
    int elapsedSeconds(const QString& id) const;
    // The file of an unfinished recording grows: a player must follow it.
    bool isGrowing(const QString& id) const { return m_running.contains(id); }

    // This account's recordings with a file, newest first, and its scheduled
    // and missed ones, soonest first. Entries hidden for an undo are left out.
    QList<Recording> recordings() const;
    QList<Recording> scheduled() const;

    // Where the viewer left a recording (none: from its start).
    std::optional<qint64> resumeSeconds(const QString& id) const;
    void setResumeSeconds(const QString& id, qint64 seconds);

    // Deleting with an undo: hidden at once (for this run), gone with its
    // file on erase.
    void hide(const QString& id);
    void unhide(const QString& id);
    void erase(const QString& id);

    // Looks at the schedule now: at start-up (a recording cut short by a
    // crash is closed, ones missed while closed are marked) and after a
    // sign-in.
    void review();

signals:
    void recordingsChanged();
    // Each second while something records.
    void tick();
    // Something the user must be told: a recording that could not start or
    // ended early, and why.
    void problem(const QString& text);

private:
    struct Running
    {
        std::shared_ptr<StreamRecorder> recorder; // (QHash copies its values)
        qint64 beganMs = 0;
    };

    QString owner() const;
    Recording newRecording(const Channel& channel, const QString& title) const;
    // This account's entries that `wanted` takes, less those hidden for an undo.
    QList<Recording> mine(const std::function<bool(const Recording&)>& wanted) const;
    std::optional<QString> begin(Recording recording);
    void ended(const QString& id, StreamRecorder::End end);
    void closeNow(const QString& id, const QString& reason = {});
    void finishState(Recording& recording, const QString& reason);
    void plan();
    static qint64 nowMs();
    static QString holderName(const Recording& recording);

    LocalStore* m_store;
    XtreamSession* m_session;
    QString m_folder;
    StreamRecorder::Options m_options;
    QHash<QString, Running> m_running;
    QSet<QString> m_hidden;
    QTimer m_due;
    QTimer m_clock;
};

} // namespace velmora
