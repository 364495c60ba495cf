#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace velmora {

// OK as a remote sends it: a short press, or a long press once the key has
// been down for the long-press time. The keys come cleaned by HeldKeys (a
// hold is one press, repeats and one release, also when X11 sends its repeat
// as unflagged pairs); a hold that reached the long press does nothing more
// when it ends, and a repeat never starts a hold.
//
// On a loaded machine the program handles events late and in bursts, so the
// hold is judged by the X server's stamps where it can be: a release says by
// its stamp whether the hold was long. While the key is down a timer gives
// the long press; when the repeats it has seen stopped coming, events may be
// waiting unread (the program stalled), so it lets the event loop read them
// once before it decides. Local time is read from a clock that tests set.
class KeyHold : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int longPressMs READ longPressMs WRITE setLongPressMs NOTIFY longPressMsChanged)
    Q_PROPERTY(bool held READ held NOTIFY heldChanged)

public:
    using Clock = std::function<qint64()>; // ms, only differences count
    static constexpr int kLongPressMs = 1200;

    explicit KeyHold(QObject* parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    int longPressMs() const { return m_longPressMs; }
    void setLongPressMs(int ms);
    bool held() const { return m_held; }

    // The key went down or came up; `stamp`: the X server's time of it, when
    // known.
    void down(bool autoRepeat, std::optional<qint64> stamp = std::nullopt);
    void up(bool autoRepeat, std::optional<qint64> stamp = std::nullopt);
    // From a view's Keys handlers, with the key event (accepted here).
    Q_INVOKABLE void press(QObject* keyEvent);
    Q_INVOKABLE void release(QObject* keyEvent);
    // Forgets a hold whose release will not come here.
    Q_INVOKABLE void cancel();
    // Gives the long press when it is due; the timer calls it.
    void check();

signals:
    void shortPress();
    void longPress();
    void heldChanged();
    void longPressMsChanged();

private:
    // Repeats come every 40 ms or so; one this late means events may wait.
    static constexpr qint64 kRepeatLateMs = 80;

    static bool isRepeat(QObject* keyEvent);
    void decide(bool isLong);

    QElapsedTimer m_started; // the clock until a test sets its own
    Clock m_clock;
    QTimer m_timer;
    int m_longPressMs = kLongPressMs;
    bool m_held = false;
    bool m_done = false;
    qint64 m_longAt = 0; // local time
    std::optional<qint64> m_downStamp;
    bool m_sawRepeat = false;
    qint64 m_lastSeen = 0;               // local time of the hold's last press or repeat
    std::optional<qint64> m_waitedAfter; // m_lastSeen when the timer last waited
};

} // namespace velmora
