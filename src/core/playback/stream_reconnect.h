#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

namespace velmora {

// Brings a stream back after it played and then ended or failed, as live
// streams do when a provider restarts or the network blinks: it reopens
// after a growing pause (1, 2, 4, 8, 15, 30 s, then every 30 s) until the
// stream has played again for half a minute, the provider refuses it (4xx),
// or five minutes have passed since the first drop. A stream that plays
// again only for moments (one that drops every few seconds) counts as still
// gone: the pauses go on growing and the five minutes keep running. A
// stream that never played is not its business.
class StreamReconnect : public QObject
{
    Q_OBJECT

public:
    struct Schedule
    {
        QList<std::chrono::milliseconds> pauses{std::chrono::seconds(1),  std::chrono::seconds(2),
                                                std::chrono::seconds(4),  std::chrono::seconds(8),
                                                std::chrono::seconds(15), std::chrono::seconds(30)};
        std::chrono::milliseconds giveUpAfter = std::chrono::minutes(5);
        // A reopen that shows nothing for this long counts as failed.
        std::chrono::milliseconds openTimeout = std::chrono::seconds(20);
        // Play for this long after a reopen counts as recovered.
        std::chrono::milliseconds recoveredAfter = std::chrono::seconds(30);
    };

    explicit StreamReconnect(QObject* parent = nullptr);

    // Tests shorten the pauses.
    void setSchedule(const Schedule& schedule) { m_schedule = schedule; }

    // Another stream: nothing of it has played, nothing is pending.
    void reset();
    // The stream shows pictures: a later end is a drop, and the picture is
    // back (active() is false). The attempts count as over once it has
    // played on for `recoveredAfter`.
    void playing();
    // The stream ended or failed. True when it will be reopened (`reopen`
    // follows after the pause); false when the caller shows its error: it
    // never played, the provider refused it, or it has been gone too long.
    bool dropped(bool refused);
    // No reopen comes (the screen is covered or closed); the stream counts
    // as new when it is opened again.
    void stop() { reset(); }

    // Between a drop and the stream showing pictures again.
    bool active() const { return m_attempt > 0 && !m_showing; }
    int attempt() const { return m_attempt; }
    // What the picture shows meanwhile: "Reconnecting… (attempt 2)".
    QString text() const;

signals:
    void reopen();
    // A reopen stayed silent and the time is up: the caller shows its error.
    void gaveUp();
    void stateChanged();

private:
    Schedule m_schedule;
    QTimer m_timer;       // the pause before the next reopen
    QTimer m_watchdog;    // a reopen that stays silent
    QTimer m_recovered;   // play after a reopen, until it counts
    QElapsedTimer m_gone; // since the first drop of this spell
    bool m_played = false;
    bool m_showing = false; // pictures again since the last reopen
    int m_attempt = 0;
};

} // namespace velmora
