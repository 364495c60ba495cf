/*
 * Asks for the parental PIN as a coroutine: verify() emits promptRequested with a number, then
 * sleeps until answer() sends that number back through the answered signal. ensureUnlocked() and
 * toggleLock() build on it and change the store only after it gives true. checkPin() compares
 * typed text and keeps one count of wrong tries for all dialogs, but the wait in verify() ends
 * only through answer().
 */
#include "pin_gate.h"

#include "core/services/local_store.h"
#include "notices.h"

#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <algorithm>
#include <qcorosignal.h>

namespace velmora {

QString PinGate::unreadablePinText()
{
    return QStringLiteral("The parental PIN could not be read from this system's protected "
                          "storage, so locked items stay locked.");
}

PinGate::PinGate(LocalStore* store, Notices* notices, QObject* parent)
    : QObject(parent), m_store(store), m_notices(notices)
{}

PinGate* PinGate::instance()
{
    static PinGate* gate = new PinGate(LocalStore::instance(), Notices::instance());
    return gate;
}

PinGate* PinGate::create(QQmlEngine*, QJSEngine*)
{
    PinGate* gate = instance();
    QQmlEngine::setObjectOwnership(gate, QQmlEngine::CppOwnership);
    return gate;
}

QCoro::Task<bool> PinGate::verify(QString title)
{
    // A failed read is tried again at each use; it may have been passing.
    QCoro::Task<bool> reading = m_store->readPinAgain();
    if (!co_await std::move(reading)) {
        m_notices->post(unreadablePinText(), std::chrono::seconds(6));
        co_return false;
    }
    const int id = m_nextId++;
    ++m_pending;
    // Ask once the waiting has begun, so an answer given at once is not lost.
    QMetaObject::invokeMethod(
        this, [this, id, title] { emit promptRequested(id, title); }, Qt::QueuedConnection);
    bool accepted = false;
    // Each answer wakes every waiting verify(), so the number decides whose it is: with requests 1
    // and 2 open, answer(2, true) finishes the second and the first goes back to waiting. A
    // cancelled prompt must be answered too, or its request waits on and asking() stays true.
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

QCoro::Task<bool> PinGate::ensureUnlocked(LockKind kind, QString id)
{
    if (!m_store->isCatLocked(kind, id) || m_store->isCatUnlocked(kind, id))
        co_return true;
    QCoro::Task<bool> asking = verify(QStringLiteral("Enter PIN to unlock"));
    const bool accepted = co_await std::move(asking);
    if (accepted)
        m_store->unlockSession(kind, id);
    co_return accepted;
}

QCoro::Task<std::optional<bool>> PinGate::toggleLock(LockKind kind, QString id)
{
    // Read before the prompt for its wording only; the state returned is read afresh after the
    // toggle.
    const bool locked = m_store->isCatLocked(kind, id);
    QCoro::Task<bool> asking = verify(locked ? QStringLiteral("Enter PIN to unlock")
                                             : QStringLiteral("Enter PIN to lock"));
    // Also none when the PIN could not be read, since verify() gives false for that as well.
    if (!co_await std::move(asking))
        co_return std::nullopt;
    m_store->toggleCatLock(kind, id);
    co_return m_store->isCatLocked(kind, id);
}

QString PinGate::checkPin(const QString& text)
{
    const std::optional<QString> pin = m_store->parentalPin();
    if (!pin)
        return unreadablePinText();
    // Four digits are ten thousand guesses: past a few, guessing is slowed.
    const qint64 now = m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch();
    // A try made during the wait is neither counted nor does it lengthen the wait.
    if (now < m_waitUntilMs) {
        // Rounded up, so that 1500 ms left shows as 2 s and the last millisecond as 1 s, never 0.
        const qint64 seconds = (m_waitUntilMs - now + 999) / 1000;
        return QStringLiteral("Too many wrong PINs. Try again in %1 s.").arg(seconds);
    }
    if (text == *pin) {
        m_wrongInARow = 0;
        return QString();
    }
    if (++m_wrongInARow > kFreeAttempts) {
        // The fourth wrong PIN in a row gives 0 doublings and 30 s, the fifth 60 s, the eighth 480
        // s; the ninth would give 960 s and is cut to 900. The limit of 10 keeps the shift small
        // however long the row gets. Only a right PIN resets the count, so a wait that has run out
        // does not.
        const int doublings = std::min(m_wrongInARow - kFreeAttempts - 1, 10);
        const qint64 wait =
            std::min<qint64>(qint64(kFirstWait.count()) << doublings, kLongestWait.count());
        m_waitUntilMs = now + wait * 1000;
        return QStringLiteral("Incorrect PIN. Try again in %1 s.").arg(wait);
    }
    return QStringLiteral("Incorrect PIN");
}

QCoro::Task<QString> PinGate::saveNewPin(QString pin, QString confirmation)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(pin).hasMatch())
        co_return QStringLiteral("PIN must be 4 digits");
    if (confirmation != pin)
        co_return QStringLiteral("PINs do not match");
    QCoro::Task<bool> storing = m_store->setParentalPin(pin);
    if (!co_await std::move(storing))
        co_return QStringLiteral("The PIN could not be saved. The old PIN still applies.");
    co_return QString();
}

void PinGate::submitNewPin(const QString& pin, const QString& confirmation)
{
    // The task is not kept: a QCoro coroutine starts at once and runs on without its handle.
    answerNewPin(pin, confirmation);
}

QCoro::Task<> PinGate::answerNewPin(QString pin, QString confirmation)
{
    // The gate may be gone by the time the store has answered; the signal is then skipped.
    QPointer<PinGate> self(this);
    QCoro::Task<QString> saving = saveNewPin(pin, confirmation);
    const QString error = co_await std::move(saving);
    if (self)
        emit newPinAnswered(error);
}

void PinGate::answer(int id, bool accepted)
{
    emit answered(id, accepted);
}

} // namespace velmora
