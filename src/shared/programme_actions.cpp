/*
 * Turns a channel or an ended programme into a player location, and posts the notice that offers a
 * reminder for a coming one. Both locations are built through PlayerArgs, with the address taken
 * from the session. The offer's actions run later, so they hold copies and guarded pointers
 * instead of the arguments.
 */
#include "programme_actions.h"

#include "core/router/route_table.h"
#include "core/services/epg_entry.h"
#include "core/services/local_store.h"
#include "core/services/recording_service.h"
#include "core/services/xtream_session.h"
#include "shared/services/notices.h"

#include <QPointer>
#include <algorithm>

namespace velmora::programme {

QString liveLocation(const XtreamSession& session, const Channel& channel)
{
    PlayerArgs args;
    args.url = session.liveUrl(channel.id);
    args.title = channel.name;
    args.type = PlaybackKind::Live;
    return args.toLocation();
}

int catchupMinutes(const QDateTime& start, const QDateTime& stop)
{
    // Whole minutes, rounded down, then held to the range: 150 s gives 2, 30 s gives 0 and so 1,
    // and a stop before the start also gives 1.
    return int(std::clamp<qint64>(start.secsTo(stop) / 60, 1, 600));
}

QString catchupLocation(const XtreamSession& session, const Channel& channel, const QString& title,
                        const QDateTime& start, const QDateTime& stop)
{
    PlayerArgs args;
    args.url = session.timeshiftUrl(channel.id, start, catchupMinutes(start, stop));
    args.title = channel.name + QStringLiteral(" · ") + title;
    args.type = PlaybackKind::Catchup;
    return args.toLocation();
}

void offerReminder(Notices& notices, LocalStore* store, RecordingService* recordings,
                   const Channel& channel, const EpgEntry& programme)
{
    using namespace std::chrono_literals;
    // These read null once their object is destroyed, so an action taken late does nothing instead
    // of using a dead object.
    QPointer<LocalStore> target(store);
    QPointer<Notices> tell(&notices);
    QPointer<RecordingService> recorder(recordings);
    const QString title = programme.title;
    const qint64 startMs = programme.start.toMSecsSinceEpoch();
    const bool scheduled = recordings && recordings->isScheduled(channel.id, programme.start);
    const auto remind = [target, channel, title, startMs] {
        if (target)
            target->addReminder(channel.id, channel.name, title, startMs);
    };
    const auto record = [recorder, tell, channel, programme] {
        if (!recorder || !tell)
            return;
        // A returned text is the reason for refusing and is posted as it stands; an empty optional
        // leads to the confirmation.
        const std::optional<QString> refusal = recorder->schedule(channel, programme);
        tell->post(
            refusal.value_or(
                QStringLiteral("\u201c%1\u201d will be recorded. Scheduled recordings are in "
                               "the Library.")
                    .arg(programme.title)),
            6s);
    };
    const QString question = QStringLiteral("Remind me when \"%1\" starts?").arg(title);
    // Without a recorder, or with the programme already set to record, only the reminder is
    // offered.
    if (!recordings || scheduled) {
        notices.post(
            scheduled
                ? QStringLiteral("Remind me when \"%1\" starts? It is set to record.").arg(title)
                : question,
            Notices::kDefaultTime, QStringLiteral("Remind me"), remind, Notices::Keys::ToAction);
        return;
    }
    notices.postChoice(question, 6s, QStringLiteral("Remind me"), remind, QStringLiteral("Record"),
                       record);
}

} // namespace velmora::programme
