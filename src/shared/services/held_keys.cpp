#include "held_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace velmora {

namespace {

// Longer than the slowest key repeat a remote or keyboard is set to.
constexpr int kQuietMs = 300;

bool isMove(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
           key == Qt::Key_Right || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

HeldKeys::HeldKeys(QObject* parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] { setRepeating(false); });
    m_clock.start();
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &HeldKeys::deliverDueReleases);
    QCoreApplication::instance()->installEventFilter(this);
}

HeldKeys* HeldKeys::instance()
{
    static HeldKeys* keys = new HeldKeys(nullptr);
    return keys;
}

HeldKeys* HeldKeys::create(QQmlEngine*, QJSEngine*)
{
    HeldKeys* keys = instance();
    QQmlEngine::setObjectOwnership(keys, QQmlEngine::CppOwnership);
    return keys;
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Every key event reaches the filter once per object it is sent to;
    // only the first, sent to the window, is looked at.
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (m_delivering)
        return follow(watched, *key, qint64(key->timestamp())); // one of ours
    // An event with a time but no scan code was made by a program (a test's
    // key clicks): it is stamped when it is delivered, not when a key moved,
    // and carries none of X11's repeat.
    if (key->nativeScanCode() == 0 && key->timestamp() != 0)
        return follow(watched, *key, qint64(key->timestamp()));

    // Synthetic events (tests) carry no time: they are stamped on arrival.
    const qint64 now = m_clock.elapsed();
    const bool stampedHere = key->timestamp() == 0;
    const KeyStream::Event sent{key->key(), type == QEvent::KeyPress, key->isAutoRepeat(),
                                stampedHere ? now : qint64(key->timestamp()), stampedHere};
    const QList<KeyStream::Event> seen = m_stream.feed(sent, now);
    scheduleDue();
    if (seen.size() == 1 && seen.first() == sent)
        return follow(watched, *key, sent.stamp);
    m_window = qobject_cast<QWindow*>(watched);
    if (!sent.press && seen.isEmpty()) // held back: sent later, whole
        m_heldReleases.insert(sent.key, std::shared_ptr<QKeyEvent>(key->clone()));
    for (const KeyStream::Event& instead : seen)
        deliver(watched, instead, *key);
    if (sent.press)
        m_heldReleases.remove(sent.key); // a release the press showed to be none
    return true;
}

std::optional<qint64> HeldKeys::stampOf(int key, bool press)
{
    const std::optional<Delivering>& delivered = instance()->m_delivered;
    if (delivered && delivered->key == key && delivered->press == press)
        return delivered->stamp;
    return std::nullopt;
}

bool HeldKeys::follow(QObject* window, const QKeyEvent& key, qint64 stamp)
{
    // Key events are delivered at once: the next turn of the event loop is
    // past this one.
    m_delivered = Delivering{key.key(), key.type() == QEvent::KeyPress, stamp};
    QTimer::singleShot(0, this, [this] { m_delivered.reset(); });
    if (!key.isAutoRepeat()) {
        if (key.type() == QEvent::KeyRelease)
            setRepeating(false);
        return false;
    }
    setRepeating(true);
    m_quiet.start();
    if (key.type() == QEvent::KeyPress && isMove(key.key()))
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && tooSoon(quick))
            return true;
    return false;
}

void HeldKeys::deliver(QObject* window, const KeyStream::Event& event, const QKeyEvent& like)
{
    std::shared_ptr<QKeyEvent> held = event.press ? nullptr : m_heldReleases.take(event.key);
    const QKeyEvent& base = held ? *held : like;
    QKeyEvent key(event.press ? QEvent::KeyPress : QEvent::KeyRelease, event.key, base.modifiers(),
                  base.nativeScanCode(), base.nativeVirtualKey(), base.nativeModifiers(),
                  base.text(), event.autoRepeat, quint16(base.count()), base.device());
    key.setTimestamp(quint64(event.stamp));
    const bool wasDelivering = std::exchange(m_delivering, true);
    QCoreApplication::sendEvent(window, &key);
    m_delivering = wasDelivering;
}

void HeldKeys::deliverDueReleases()
{
    for (const KeyStream::Event& release : m_stream.due(m_clock.elapsed())) {
        std::shared_ptr<QKeyEvent> held = m_heldReleases.value(release.key);
        if (m_window && held)
            deliver(m_window, release, *held);
        m_heldReleases.remove(release.key);
    }
    scheduleDue();
}

void HeldKeys::scheduleDue()
{
    if (const std::optional<qint64> next = m_stream.nextDueMs())
        m_due.start(int(std::max<qint64>(0, *next - m_clock.elapsed())));
    else
        m_due.stop();
}

bool HeldKeys::tooSoon(QQuickWindow* window)
{
    connect(window, &QQuickWindow::frameSwapped, this, &HeldKeys::frameShown,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    const int frames = m_framesShown.load(std::memory_order_relaxed);
    if (frames == m_framesAtLastMove && m_sinceLastMove.isValid() &&
        m_sinceLastMove.elapsed() < kFrameWaitMs)
        return true;
    m_framesAtLastMove = frames;
    m_sinceLastMove.start();
    return false;
}

void HeldKeys::setRepeating(bool repeating)
{
    if (repeating == m_repeating)
        return;
    m_repeating = repeating;
    if (!repeating)
        m_quiet.stop();
    emit repeatingChanged();
}

} // namespace velmora
