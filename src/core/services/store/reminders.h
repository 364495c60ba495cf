#pragma once

#include "core/services/store_records.h"
#include "store_part.h"

namespace velmora::store {

// Programmes the user asked to be reminded of ("reminders").
class ReminderList
{
public:
    // A reminder is announced when its programme has started, and for two
    // minutes after (a run that starts later drops it silently).
    static constexpr qint64 kGraceMs = 120000;

    explicit ReminderList(Writer& writer) : m_writer(writer) {}

    void read(const Json& root, Reader& reader);
    void write(Json& root) const;

    const QList<Reminder>& entries() const { return m_reminders; }
    void add(const QString& channelId, const QString& channelName, const QString& title,
             qint64 startMs);
    QList<Reminder> popDue(qint64 nowMs);

private:
    Writer& m_writer;
    QList<Reminder> m_reminders;
};

} // namespace velmora::store
