#include "programme_actions.h"

#include "core/router/route_table.h"
#include "core/services/local_store.h"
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

void offerReminder(Notices& notices, LocalStore* store, const Channel& channel,
                   const QString& title, const QDateTime& start)
{
    QPointer<LocalStore> target(store);
    const qint64 startMs = start.toMSecsSinceEpoch();
    notices.post(
        QStringLiteral("Remind me when \"%1\" starts?").arg(title), Notices::kDefaultTime,
        QStringLiteral("Remind me"),
        [target, channel, title, startMs] {
            if (target)
                target->addReminder(channel.id, channel.name, title, startMs);
        },
        Notices::Keys::ToAction);
}

} // namespace velmora::programme
