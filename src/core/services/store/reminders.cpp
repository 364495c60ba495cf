/*
 * Keeps reminders in the order they were added, loads and stores them with the file, and hands out
 * those whose time has come.
 */
#include "reminders.h"

namespace velmora::store {

void ReminderList::read(const Json& root, Reader& reader)
{
    reader.key(root, "reminders", [&](const Json& v) { m_reminders = reader.list<Reminder>(v); });
}

void ReminderList::write(Json& root) const
{
    root["reminders"] = listToJson(m_reminders);
}

// Channel and start time identify a reminder, so adding it again replaces the old one.
void ReminderList::add(const QString& channelId, const QString& channelName, const QString& title,
                       qint64 startMs)
{
    m_reminders.removeIf([&](const Reminder& reminder) {
        return reminder.channelId == channelId && reminder.startMs == startMs;
    });
    m_reminders.append(Reminder{channelId, channelName, title, startMs});
    m_writer.save();
}

// At 500000 the start times 380001 to 500000 are due. Due entries leave the list, so each is
// returned once; with none due nothing is saved.
QList<Reminder> ReminderList::popDue(qint64 nowMs)
{
    QList<Reminder> due;
    QList<Reminder> kept;
    for (const Reminder& reminder : m_reminders) {
        if (reminder.startMs <= nowMs && nowMs - kGraceMs < reminder.startMs)
            due.append(reminder);
        else
            kept.append(reminder);
    }
    if (!due.isEmpty()) {
        m_reminders = kept;
        m_writer.save();
    }
    return due;
}

} // namespace velmora::store
