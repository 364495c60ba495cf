// Watch progress, reminders and parental locks of LocalStore.
#include "core/json/text_form.h"
#include "local_store.h"

#include <QRegularExpression>

namespace velmora {

// Keeps two records per report: the resume position in m_positions under the content id, and an
// entry at the front of m_watching under the key. A report without a positive duration changes
// neither, which also keeps the division below from dividing by zero.
void LocalStore::saveProgress(const ProgressReport& report)
{
    if (report.durationSecs <= 0)
        return;
    const std::string id = report.contentId.toStdString();
    m_positions[id] = Json::array({report.positionSecs, report.durationSecs});
    // Of a 6,000 s film, 5,800 s counts as finished and 5,600 s does not.
    const bool finished = double(report.positionSecs) / double(report.durationSecs) > 0.95;
    m_watching.removeIf([&](const WatchProgress& entry) { return entry.key == report.key; });
    // The old entry is already gone here, so a position of 15 s or less takes the title off the
    // watching list while its resume position stays.
    if (!finished && report.positionSecs > 15) {
        m_watching.prepend(WatchProgress{report.key, report.kind, report.title, report.subtitle,
                                         report.contentId, report.imageUrl, report.streamUrl,
                                         report.positionSecs, report.durationSecs, currentMs()});
        // New entries go in front, so the cut drops the ones updated longest ago.
        if (m_watching.size() > 20)
            m_watching.resize(20);
    } else if (finished) {
        // A finished title loses its position too, so resumeSeconds() finds none and playback can
        // start over.
        m_positions.erase(id);
    }
    changed();
}

std::optional<qint64> LocalStore::resumeSeconds(const QString& contentId) const
{
    const auto it = m_positions.find(contentId.toStdString());
    if (it == m_positions.end() || !it->is_array() || it->empty())
        return std::nullopt;
    return it->at(0).get<qint64>();
}

void LocalStore::removeWatching(const QString& key)
{
    m_watching.removeIf([&](const WatchProgress& entry) { return entry.key == key; });
    changed();
}

void LocalStore::addReminder(const QString& channelId, const QString& channelName,
                             const QString& title, qint64 startMs)
{
    // Channel and start time identify a reminder; adding the same pair again replaces the title
    // instead of storing a duplicate.
    m_reminders.removeIf([&](const Reminder& reminder) {
        return reminder.channelId == channelId && reminder.startMs == startMs;
    });
    m_reminders.append(Reminder{channelId, channelName, title, startMs});
    save();
}

QList<Reminder> LocalStore::popDueReminders(qint64 nowMs)
{
    QList<Reminder> due;
    QList<Reminder> kept;
    for (const Reminder& reminder : m_reminders) {
        // Due from the start time until just under two minutes after it: a start of 1,000,000 is
        // due from 1,000,000 to 1,119,999.
        if (reminder.startMs <= nowMs && nowMs - 120000 < reminder.startMs)
            due.append(reminder);
        else
            kept.append(reminder);
    }
    if (!due.isEmpty()) {
        m_reminders = kept;
        save();
    }
    return due;
}

QString LocalStore::catKey(const QString& kind, const QString& id)
{
    return kind + u':' + id;
}

QStringList LocalStore::locked() const
{
    QStringList keys;
    const Json list = pref("lockedCats", Json::array());
    if (list.is_array()) {
        for (const Json& key : list)
            keys.append(textForm(key));
    }
    return keys;
}

bool LocalStore::isCatLocked(const QString& kind, const QString& id) const
{
    return locked().contains(catKey(kind, id));
}

bool LocalStore::isChannelLocked(const QString& id) const
{
    return isCatLocked(QStringLiteral("channel"), id);
}

void LocalStore::toggleCatLock(const QString& kind, const QString& id)
{
    const QString key = catKey(kind, id);
    QStringList keys = locked();
    // removeOne() returns false when the key was absent, so the same call either lifts the lock or
    // adds it.
    if (!keys.removeOne(key))
        keys.append(key);
    Json list = Json::array();
    for (const QString& k : keys)
        list.push_back(k.toStdString());
    setPref("lockedCats", list);
}

void LocalStore::unlockSession(const QString& kind, const QString& id)
{
    // Touches only the set in memory; the entry in lockedCats stays, and isCatLocked() still
    // answers true after this.
    m_sessionUnlocks.insert(catKey(kind, id));
}

bool LocalStore::isCatUnlocked(const QString& kind, const QString& id) const
{
    return m_sessionUnlocks.contains(catKey(kind, id));
}

bool LocalStore::isAdultName(const QString& name)
{
    // The word boundaries keep "sex" from matching inside "Essex".
    static const QRegularExpression adultRe(
        QStringLiteral("\\b(xxx|adult|porn|sex|18\\+|\\+18|nsfw|erotic)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return adultRe.match(name).hasMatch();
}

} // namespace velmora
