/*
 * Turns a PIN question into something a coroutine can await. verify() emits a request with a fresh
 * id and suspends until answer() is called with that id; the answer travels through the answered
 * signal. ensureUnlocked() and toggleLock() build on it and change the store only after an
 * accepted answer.
 */
#include "pin_gate.h"

#include "core/services/local_store.h"

#include <QQmlEngine>
#include <QRegularExpression>
#include <qcorosignal.h>

namespace velmora {

PinGate::PinGate(LocalStore* store, QObject* parent) : QObject(parent), m_store(store) {}

PinGate* PinGate::instance()
{
    static PinGate* gate = new PinGate(LocalStore::instance());
    return gate;
}

PinGate* PinGate::create(QQmlEngine*, QJSEngine*)
{
    PinGate* gate = instance();
    // The gate is shared with C++ callers, so the QML engine must not delete it when the engine
    // goes away.
    QQmlEngine::setObjectOwnership(gate, QQmlEngine::CppOwnership);
    return gate;
}

QCoro::Task<bool> PinGate::verify(QString title)
{
    const int id = m_nextId++;
    // A count, not a flag, because questions can overlap: with two open and one answered, asking()
    // stays true.
    ++m_pending;
    // Ask once the waiting has begun, so an answer given at once is not lost.
    QMetaObject::invokeMethod(
        this, [this, id, title] { emit promptRequested(id, title); }, Qt::QueuedConnection);
    bool accepted = false;
    // Each answer wakes every waiting question. With requests 1 and 2 open, answer(2, true) wakes
    // both; request 1 sees a foreign id and waits again.
    while (true) {
        const auto reply = co_await qCoro(this, &PinGate::answered);
        if (std::get<0>(reply) == id) {
            accepted = std::get<1>(reply);
            break;
        }
    }
    --m_pending;
    co_return accepted;
}

QCoro::Task<bool> PinGate::ensureUnlocked(QString kind, QString id)
{
    if (!m_store->isCatLocked(kind, id) || m_store->isCatUnlocked(kind, id))
        co_return true;
    QCoro::Task<bool> asking = verify(QStringLiteral("Enter PIN to unlock"));
    const bool accepted = co_await std::move(asking);
    if (accepted)
        m_store->unlockSession(kind, id);
    co_return accepted;
}

QCoro::Task<std::optional<bool>> PinGate::toggleLock(QString kind, QString id)
{
    const bool locked = m_store->isCatLocked(kind, id);
    QCoro::Task<bool> asking = verify(locked ? QStringLiteral("Enter PIN to unlock")
                                             : QStringLiteral("Enter PIN to lock"));
    if (!co_await std::move(asking))
        co_return std::nullopt;
    m_store->toggleCatLock(kind, id);
    // Read again instead of returning !locked: the store may have changed while the prompt was
    // open.
    co_return m_store->isCatLocked(kind, id);
}

bool PinGate::isRightPin(const QString& text) const
{
    return text == m_store->parentalPin();
}

QString PinGate::saveNewPin(const QString& pin, const QString& confirmation)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // The format is checked before the confirmation, so "12a4" typed twice reports the digits.
    // Leading zeros count: "0042" passes, "42" does not.
    if (!fourDigits.match(pin).hasMatch())
        return QStringLiteral("PIN must be 4 digits");
    if (confirmation != pin)
        return QStringLiteral("PINs do not match");
    m_store->setParentalPin(pin);
    return {};
}

void PinGate::answer(int id, bool accepted)
{
    emit answered(id, accepted);
}

} // namespace velmora
