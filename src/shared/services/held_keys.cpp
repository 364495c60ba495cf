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
    if (!key->isAutoRepeat()) {
        if (type == QEvent::KeyRelease)
            setRepeating(false);
        return QObject::eventFilter(watched, event);
    }
    setRepeating(true);
    m_quiet.start();
    if (type == QEvent::KeyPress && isMove(key->key()))
        if (auto* window = qobject_cast<QQuickWindow*>(watched); window && tooSoon(window))
            return true;
    return QObject::eventFilter(watched, event);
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
