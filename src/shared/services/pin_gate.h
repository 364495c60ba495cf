#pragma once

#include "core/services/content_kind.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

class LocalStore;
class Notices;

// Every question for the parental PIN goes through here. The gate asks; a
// view that shows the PIN prompt (the root window's) answers each request.
class PinGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // What the user is told when a PIN was set but cannot be read.
    static QString unreadablePinText();

    explicit PinGate(LocalStore* store, Notices* notices, QObject* parent = nullptr);
    static PinGate* instance();
    static PinGate* create(QQmlEngine*, QJSEngine*);

    // True only when the prompt closed with the right PIN. While the PIN
    // that was set cannot be read, nothing is asked and the answer is false.
    QCoro::Task<bool> verify(QString title);
    // True when the item may be opened: not locked, unlocked earlier in this
    // run, or the PIN given now (which unlocks it for the run).
    QCoro::Task<bool> ensureUnlocked(LockKind kind, QString id);
    // The new state after the PIN: true locked, false unlocked; none when
    // the prompt was cancelled.
    QCoro::Task<std::optional<bool>> toggleLock(LockKind kind, QString id);

    // The dialogs' checks: "" for the right PIN, else what to show. After
    // kFreeAttempts wrong PINs in a row every further one makes the next
    // check wait, twice as long each time (kFirstWait up to kLongestWait);
    // while it waits no PIN is compared, the right one neither.
    Q_INVOKABLE QString checkPin(const QString& text);
    static constexpr int kFreeAttempts = 3;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kLongestWait{15 * 60};
    // Tests move time on by hand.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }
    // "" when the new PIN was stored; else why not (the old PIN stays).
    QCoro::Task<QString> saveNewPin(QString pin, QString confirmation);
    // The same for the dialog, which hears back through newPinAnswered.
    Q_INVOKABLE void submitNewPin(const QString& pin, const QString& confirmation);

    // The prompt's answer to request `id`.
    Q_INVOKABLE void answer(int id, bool accepted);
    bool asking() const { return m_pending > 0; }

signals:
    // Shown by the prompt view; it calls answer() when the dialog closes.
    void promptRequested(int id, const QString& title);
    void answered(int id, bool accepted);
    void newPinAnswered(const QString& error);

private:
    QCoro::Task<> answerNewPin(QString pin, QString confirmation);

    LocalStore* m_store;
    Notices* m_notices;
    int m_nextId = 1;
    int m_pending = 0;
    int m_wrongInARow = 0;
    qint64 m_waitUntilMs = 0;
    std::function<qint64()> m_nowMs;
};

} // namespace velmora
