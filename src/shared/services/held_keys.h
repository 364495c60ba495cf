#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <atomic>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace velmora {

// Held keys, watched for the whole program.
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

    // The longest a repeat waits for a frame: a view that draws nothing for a
    // move (held against its end) still gets the keys.
    static constexpr int kFrameWaitMs = 200;

signals:
    void repeatingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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
};

} // namespace velmora
