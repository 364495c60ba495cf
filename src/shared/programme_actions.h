#pragma once

#include "core/services/catalogue_records.h"

#include <QDateTime>
#include <QString>

namespace velmora {

class LocalStore;
class Notices;
class RecordingService;
struct EpgEntry;
class XtreamSession;

// What a viewer does with a programme of the guide, wherever it is shown:
// live TV's guide and the search's "On TV" hits do it alike.
namespace programme {

// The player's location for the channel live.
QString liveLocation(const XtreamSession& session, const Channel& channel);

// The player's location for an ended programme from the channel's catch-up.
QString catchupLocation(const XtreamSession& session, const Channel& channel, const QString& title,
                        const QDateTime& start, const QDateTime& stop);

// How many minutes of catch-up a programme asks for (1 to 600).
int catchupMinutes(const QDateTime& start, const QDateTime& stop);

// Offers a reminder for a coming programme, and to record it beside. The
// offer answers the viewer's own OK or tap, so it takes the keys: OK takes
// the action focused (Right reaches "Record"), Back lets it go. The store and
// the recordings outlive any screen: the offer may be taken after leaving.
void offerReminder(Notices& notices, LocalStore* store, RecordingService* recordings,
                   const Channel& channel, const EpgEntry& programme);

} // namespace programme

} // namespace velmora
