#pragma once

#include "key_stream.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

class QKeyEvent;

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace velmora {

// Held keys, watched for the whole program.
//
// Every key event to a window passes through the key stream first (see
// KeyStream): what X11 sends of a hold as a release and a press comes to
// the screens as the repeat it is, so that every screen sees a hold as one
// press, repeats and one release.
//
// Whether a held key is repeating: a remote's held arrow passes rows and
// cards by the dozen a second, and views use this to skip work for what only
// flashes by (pictures are asked for once the key is let go, for what is
// then near the view).
//
// A held arrow moves at most once per frame drawn: a repeat that arrives
// before the last move is on the screen is dropped. On a machine that draws
// slower than the keys repeat, every frame would otherwise carry several
// moves, and so make several rows, and so take longer still; the list would
// lurch instead of scrolling. On a machine that keeps up, nothing is dropped.
class HeldKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool repeating READ repeating NOTIFY repeatingChanged)

public:
    // (Not default-constructible, so that QML uses create() and shares instance().)
    explicit HeldKeys(QObject* parent);
    // Made when the program starts, so that every screen has it.
    static HeldKeys* instance();
    static HeldKeys* create(QQmlEngine*, QJSEngine*);

    bool repeating() const { return m_repeating; }
    // The X server's time of the key event being delivered now, when it is
    // `key` going down (`press`) or up; none outside its delivery.
    static std::optional<qint64> stampOf(int key, bool press);

    // The longest a repeat waits for a frame: a view that draws nothing for a
    // move (held against its end) still gets the keys.
    static constexpr int kFrameWaitMs = 200;

signals:
    void repeatingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key event as the screens see it: counts the hold and may drop a
    // repeat that comes too soon.
    bool follow(QObject* window, const QKeyEvent& key, qint64 stamp);
    // Delivers `event` to `window` in place of what X11 sent.
    void deliver(QObject* window, const KeyStream::Event& event, const QKeyEvent& like);
    void deliverDueReleases();
    void scheduleDue();
    // Whether this repeat of an arrow comes before the last one is drawn.
    bool tooSoon(QQuickWindow* window);
    void setRepeating(bool repeating);
    // Called on the window's render thread.
    void frameShown() { m_framesShown.fetch_add(1, std::memory_order_relaxed); }

    bool m_repeating = false;
    // Ends a hold whose release never arrived (the window lost the keys).
    QTimer m_quiet;
    std::atomic<int> m_framesShown{0};
    int m_framesAtLastMove = -1;
    QElapsedTimer m_sinceLastMove;

    struct Delivering
    {
        int key;
        bool press;
        qint64 stamp;
    };
    std::optional<Delivering> m_delivered; // until the event loop moves on
    KeyStream m_stream;
    QElapsedTimer m_clock; // local time for the stream's waits
    QTimer m_due;          // the next held-back release
    bool m_delivering = false;
    // Releases held back by the stream, kept whole to be sent later.
    QHash<int, std::shared_ptr<QKeyEvent>> m_heldReleases;
    QPointer<QWindow> m_window; // where the held-back releases go
};

} // namespace velmora
