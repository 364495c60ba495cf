#pragma once

#include "preferences.h"

#include <QSet>
#include <QStringList>
#include <optional>

namespace velmora::store {

// Locked categories and channels (kept among the preferences as
// "lockedCats"), what was unlocked in this run, and the parental PIN, which
// is kept in protected storage and only held here.
class ParentalLocks
{
public:
    explicit ParentalLocks(Preferences& prefs) : m_prefs(prefs) {}

    // Lock keys are kind + ":" + id.
    static QString lockKey(const QString& kind, const QString& id);
    static bool isAdultName(const QString& name);

    bool isLocked(const QString& kind, const QString& id) const;
    void toggle(const QString& kind, const QString& id);
    void unlockForRun(const QString& kind, const QString& id);
    bool isUnlockedForRun(const QString& kind, const QString& id) const;

    const std::optional<QString>& pin() const { return m_pin; }
    void holdPin(const QString& pin) { m_pin = pin; }

private:
    QStringList locked() const;

    Preferences& m_prefs;
    QSet<QString> m_runUnlocks;
    std::optional<QString> m_pin;
};

} // namespace velmora::store
