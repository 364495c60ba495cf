/*
 * Decides which categories and channels are locked and which PIN opens them. The locks are a list
 * of keys among the preferences, parsed anew for each question and written back whole by toggle(),
 * so no copy here can go stale. Unlocks for the run and the PIN are held in members, which this
 * code does not write to the file.
 */
#include "parental_locks.h"

#include "core/json/text_form.h"

#include <QRegularExpression>

namespace velmora::store {

QString ParentalLocks::lockKey(LockKind kind, const QString& id)
{
    return lockText(kind) + u':' + id;
}

bool ParentalLocks::isAdultName(const QString& name)
{
    // Whole words. "18+" and "+18" have a word edge on their digits' side
    // only (there is none beside the "+"): "18+" starts a word or
    // follows a non-word character, "+18" ends one.
    static const QRegularExpression adultRe(
        QStringLiteral("\\b(xxx|adult|porn|sex|nsfw|erotic)\\b|(?<!\\w)18\\+|\\+18(?!\\w)"),
        QRegularExpression::CaseInsensitiveOption);
    // "Movies 18+" matches, while "Essex" does not (no word edge before its "sex"), nor does
    // "118+" (a digit stands before the 18).
    return adultRe.match(name).hasMatch();
}

namespace {
constexpr const char* kPinSet = "pinSet";
}

std::optional<QString> ParentalLocks::pin(const QString& defaultPin) const
{
    // A PIN already held wins even if a later read failed.
    if (m_pin)
        return m_pin;
    if (m_pinReadFailed || pinWasSet())
        return std::nullopt;
    return defaultPin;
}

void ParentalLocks::holdPin(const QString& pin)
{
    m_pin = pin;
    m_pinReadFailed = false;
    // Put straight into the JSON because set() would save at once.
    if (!pinWasSet())
        m_prefs.json()[kPinSet] = true;
}

bool ParentalLocks::pinWasSet() const
{
    return m_prefs.flag(kPinSet, false);
}

QStringList ParentalLocks::locked() const
{
    QStringList keys;
    const Json list = m_prefs.value(QStringLiteral("lockedCats"), Json::array());
    if (list.is_array()) {
        for (const Json& key : list)
            keys.append(textForm(key));
    }
    return keys;
}

bool ParentalLocks::isLocked(LockKind kind, const QString& id) const
{
    return locked().contains(lockKey(kind, id));
}

void ParentalLocks::toggle(LockKind kind, const QString& id)
{
    const QString key = lockKey(kind, id);
    QStringList keys = locked();
    // removeOne() tells whether the key was there: if so this call unlocks, otherwise the key is
    // added.
    if (!keys.removeOne(key))
        keys.append(key);
    Json list = Json::array();
    for (const QString& k : keys)
        list.push_back(k.toStdString());
    m_prefs.set(QStringLiteral("lockedCats"), list);
}

void ParentalLocks::unlockForRun(LockKind kind, const QString& id)
{
    m_runUnlocks.insert(lockKey(kind, id));
}

bool ParentalLocks::isUnlockedForRun(LockKind kind, const QString& id) const
{
    return m_runUnlocks.contains(lockKey(kind, id));
}

} // namespace velmora::store
