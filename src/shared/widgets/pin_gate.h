#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

class LocalStore;

// Every question for the parental PIN goes through here. The gate asks; a
// view that shows the PIN prompt (the root window's) answers each request.
class PinGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PinGate(LocalStore* store, QObject* parent = nullptr);
    static PinGate* instance();
    static PinGate* create(QQmlEngine*, QJSEngine*);

    // True only when the prompt closed with the right PIN.
    QCoro::Task<bool> verify(QString title);
    // True when the item may be opened: not locked, unlocked earlier in this
    // run, or the PIN given now (which unlocks it for the run).
    QCoro::Task<bool> ensureUnlocked(QString kind, QString id);
    // The new state after the PIN: true locked, false unlocked; none when
    // the prompt was cancelled.
    QCoro::Task<std::optional<bool>> toggleLock(QString kind, QString id);

    // The dialogs' checks.
    Q_INVOKABLE bool isRightPin(const QString& text) const;
    // "" when the new PIN was stored; else why not.
    Q_INVOKABLE QString saveNewPin(const QString& pin, const QString& confirmation);

    // The prompt's answer to request `id`.
    Q_INVOKABLE void answer(int id, bool accepted);
    bool asking() const { return m_pending > 0; }

signals:
    // Shown by the prompt view; it calls answer() when the dialog closes.
    void promptRequested(int id, const QString& title);
    void answered(int id, bool accepted);

private:
    LocalStore* m_store;
    int m_nextId = 1;
    int m_pending = 0;
};

} // namespace velmora
