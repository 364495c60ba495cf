#include "held_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace velmora {

namespace {
// Longer than the slowest key repeat a remote or keyboard is set to.
constexpr int kQuietMs = 300;
} // namespace

HeldKeys::HeldKeys(QObject* parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] { setRepeating(false); });
    QCoreApplication::instance()->installEventFilter(this);
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Every key event reaches the filter once per object it is sent to;
    // only the first, sent to the window, is looked at.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat()) {
                setRepeating(true);
                m_quiet.start();
            } else if (event->type() == QEvent::KeyRelease) {
                setRepeating(false);
            }
        }
    }
    return QObject::eventFilter(watched, event);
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
