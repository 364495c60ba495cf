/*
 * Keeps one process-wide list of holders, keyed by pointers that are compared but never
 * dereferenced. An entry lasts until release gets the same key, so a holder must release before it
 * goes away.
 */
#include "stream_ledger.h"

namespace velmora {

StreamLedger& StreamLedger::instance()
{
    static StreamLedger ledger;
    return ledger;
}

std::optional<QString> StreamLedger::take(const void* holder, const QString& who)
{
    // Looked up before the limit, so a holder can switch streams even when all are taken.
    for (Holder& held : m_holders) {
        if (held.key == holder) {
            held.who = who;
            return std::nullopt;
        }
    }
    const std::optional<int> allowed = m_limit ? m_limit() : std::nullopt;
    // With 2 allowed and 2 held, a third is refused and not recorded.
    if (allowed && *allowed > 0 && int(m_holders.size()) >= *allowed) {
        QStringList names;
        for (const Holder& held : m_holders)
            names.append(held.who);
        return refusalText(*allowed, names);
    }
    m_holders.append({holder, who});
    return std::nullopt;
}

void StreamLedger::release(const void* holder)
{
    m_holders.removeIf([holder](const Holder& held) { return held.key == holder; });
}

// Needs at least one name, because takeLast must not run on an empty list.
QString StreamLedger::refusalText(int allowed, const QStringList& holders)
{
    const QString limit =
        allowed == 1 ? QStringLiteral("Your account allows 1 stream at once")
                     : QStringLiteral("Your account allows %1 streams at once").arg(allowed);
    QString who;
    if (holders.size() == 1) {
        who = holders.front();
    } else {
        QStringList firsts = holders;
        const QString last = firsts.takeLast();
        who = firsts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    const QString verb =
        holders.size() == 1 ? QStringLiteral(" is using it") : QStringLiteral(" are using them");
    return limit + QStringLiteral(", and ") + who + verb + QStringLiteral(".");
}

} // namespace velmora
