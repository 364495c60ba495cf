#pragma once

#include "core/services/content_kind.h"
#include "preferences.h"

#include <QSet>
#include <QStringList>
#include <optional>

namespace velmora::store {

// Locked categories and channels (kept among the preferences as
// "lockedCats"), what was unlocked in this run, and the parental PIN, which
// is kept in protected storage and only held here. The preferences record
// ("pinSet") that a PIN was set, so that a PIN which cannot be read is never
// taken for one that was never set: the default opens nothing then.
class ParentalLocks
{
public:
    explicit ParentalLocks(Preferences& prefs) : m_prefs(prefs) {}

    // Lock keys are the kind's text + ":" + id.
    static QString lockKey(LockKind kind, const QString& id);
    static bool isAdultName(const QString& name);

    bool isLocked(LockKind kind, const QString& id) const;
    void toggle(LockKind kind, const QString& id);
    void unlockForRun(LockKind kind, const QString& id);
    bool isUnlockedForRun(LockKind kind, const QString& id) const;

    // The PIN that opens locked items: the one set, or `defaultPin` while
    // none was ever set; none while a PIN that was set cannot be read (or
    // the last read failed).
    std::optional<QString> pin(const QString& defaultPin) const;
    const std::optional<QString>& heldPin() const { return m_pin; }
    // A PIN read from storage or just stored there; the marker is written
    // with the next save.
    void holdPin(const QString& pin);
    void setPinReadFailed(bool failed) { m_pinReadFailed = failed; }
    bool pinWasSet() const;

private:
    QStringList locked() const;

    Preferences& m_prefs;
    QSet<QString> m_runUnlocks;
    std::optional<QString> m_pin;
    bool m_pinReadFailed = false;
};

} // namespace velmora::store
