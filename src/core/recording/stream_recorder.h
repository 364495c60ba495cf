#pragma once

#include "core/playback/stream_reconnect.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace velmora {

// Writes a live stream to a file as it comes, without decoding it: the
// packets are copied into an MPEG-TS file (a remux), which any player opens,
// and which stays playable up to its last byte if the program stops dead.
// The network and the disk are worked on a thread of its own; this object
// lives on the thread that made it and tells what happens there.
//
// A stream that drops is opened again with the player's back-off, and the
// recording goes on in the same file; its times are joined so the file plays
// straight through the gap. A full disk, a refused stream or one that does
// not come back ends the recording; what was written is kept.
class StreamRecorder : public QObject
{
    Q_OBJECT

public:
    enum class End {
        Stopped,     // asked to stop
        DiskFull,    // the disk had no room (or the folder's limit was reached)
        CannotWrite, // the file could not be made or written for another reason
        Refused,     // the provider refused the stream
        Unreachable, // the stream never came
        Lost,        // it came, dropped, and did not come back in time
    };
    Q_ENUM(End)

    struct Options
    {
        StreamReconnect::Schedule reconnect;
        // A connection that sends nothing for this long counts as dropped.
        std::chrono::milliseconds readTimeout{15000};
    };

    // `address` may carry the headers a playlist names after a "|". The file
    // at `path` must not exist: it is made here, never overwritten.
    StreamRecorder(QString address, QString path, const Options& options,
                   QObject* parent = nullptr);
    StreamRecorder(QString address, QString path, QObject* parent = nullptr)
        : StreamRecorder(std::move(address), std::move(path), Options{}, parent)
    {}
    ~StreamRecorder() override; // stops and waits for the thread

    void start();
    // Ends the recording; `finished(Stopped)` follows once the file is closed.
    void stop();

    qint64 bytesWritten() const { return m_bytes.load(); }
    // How much of the stream the file holds, in seconds.
    double mediaSeconds() const { return double(m_mediaMs.load()) / 1000.0; }
    int drops() const { return m_drops; }

    // How long a recording on disk plays (0 when it cannot be read).
    static double fileSeconds(const QString& path);

    // What the user is told for an end other than Stopped.
    static QString reasonText(End end);

signals:
    // The first packets are in the file.
    void started();
    void finished(velmora::StreamRecorder::End end);

private:
    void run();
    void segmentEnded(bool refused, bool everReceived);
    void receiving();
    void fail(End end);
    void finish(End end);

    struct Worker;

    const QString m_address;
    const QString m_path;
    const Options m_options;
    StreamReconnect m_reconnect;
    std::thread m_thread;

    // Shared with the thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_reopen = false; // under m_mutex
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_bytes{0};
    std::atomic<qint64> m_mediaMs{0};

    std::optional<End> m_pendingEnd;
    bool m_finished = false;
    bool m_started = false;
    int m_drops = 0;
};

} // namespace velmora
