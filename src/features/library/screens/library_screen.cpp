/*
 * Builds the library page's rows from the recording service and the local store, and acts on the
 * tile the user picks. A change signal from either source runs redraw(), which rebuilds the whole
 * list and hands it to m_sections; the model works out what differs from before. Actions go the
 * other way: they take a section and an entry index, look them up in the rows last drawn, and call
 * a service or push a location. They don't edit the rows themselves, so a tile changes only when a
 * signal comes back through redraw().
 */
#include "library_screen.h"

#include "core/router/route_table.h"
#include "core/services/local_store.h"
#include "core/services/recording_service.h"
#include "core/services/xtream_session.h"
#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"

#include <QPointer>

namespace velmora {

LibraryScreen::LibraryScreen(QObject* parent) : Screen(parent)
{
    // A virtual call made in a constructor runs this class's own version, whatever a derived class
    // overrides.
    watchServices();
}

void LibraryScreen::watchServices()
{
    watch(connect(m_services.store, &LocalStore::libraryChanged, this, &LibraryScreen::redraw));
    watch(connect(m_services.recordings, &RecordingService::recordingsChanged, this,
                  &LibraryScreen::redraw));
    // A recording in progress grows: its tile's time follows it.
    watch(connect(m_services.recordings, &RecordingService::tick, this, &LibraryScreen::redraw));
    // The signals report only later changes, so the first rows are drawn here.
    redraw();
}

QList<LibrarySection> LibraryScreen::sectionsOf(const LocalStore& store)
{
    QList<LibrarySection> sections;
    QList<StoredItem> titles = store.favorites(), channels;
    // The predicate also collects what it removes, so one pass splits the list and both halves
    // keep the store's order: movie, channel A, series, channel B leaves movie, series in `titles`
    // and A, B in `channels`.
    titles.removeIf([&channels](const StoredItem& item) {
        if (item.kind != ContentKind::Channel)
            return false;
        channels.append(item);
        return true;
    });
    if (!titles.isEmpty())
        sections.append({QStringLiteral("Favorites"), false, titles});
    if (!channels.isEmpty())
        sections.append({QStringLiteral("Favorite Channels"), false, channels});
    // The `true` marks a collection. It lets remove() tell one the user named "Favorites" from the
    // built-in row with the same title.
    for (const QString& name : store.collectionNames())
        sections.append({name, true, store.collection(name)});
    return sections;
}

namespace {

// Fractions are cut, not rounded: 45.9 seconds gives "45 s", 119 gives "1 min", and 3725 gives 62
// minutes, shown as "1 h 2 min".
QString minutesText(double seconds)
{
    const int minutes = int(seconds / 60);
    if (minutes < 1)
        return QStringLiteral("%1 s").arg(int(seconds));
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString whenText(qint64 ms)
{
    // fromMSecsSinceEpoch gives local time, so the text follows the viewer's time zone.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("ddd d MMM, HH:mm"));
}

} // namespace

// The recordings made, newest first, then the ones to come and the missed,
// soonest first; each row only when it has one.
QList<LibrarySection> LibraryScreen::recordingSections() const
{
    const RecordingService& service = *m_services.recordings;
    QList<LibrarySection> sections;
    LibrarySection made{QStringLiteral("Recordings"), false, {}, LibrarySection::Kind::Recordings};
    for (const Recording& recording : service.recordings()) {
        // Picks the time shown: a growing recording has its elapsed time, which moves on with each
        // tick's redraw, and a finished one its stored length.
        const bool now = service.isGrowing(recording.id);
        const QString detail =
            recording.channelName + QStringLiteral(" · ") + whenText(recording.recordedAtMs) +
            QStringLiteral(" · ") +
            (now ? QStringLiteral("recording, ") + minutesText(service.elapsedSeconds(recording.id))
                 : minutesText(recording.seconds));
        // The two lists are filled in step, one tile per recording. recordingAt() relies on this:
        // the index of a tile in the row is the index of its recording.
        made.recordings.append(recording);
        made.recordingTiles.append({recording.id, recording.title,
                                    m_services.session->withServer(recording.logo), detail, now});
    }
    if (!made.recordings.isEmpty())
        sections.append(made);
    LibrarySection coming{
        QStringLiteral("Scheduled recordings"), false, {}, LibrarySection::Kind::Scheduled};
    // Missed recordings come in this same list, so they share the row with those to come and
    // differ only in their detail text. Nothing is sorted here; the service's order stands.
    for (const Recording& recording : service.scheduled()) {
        const QString detail =
            recording.state == Recording::State::Missed
                ? QStringLiteral("Missed: ") + recording.reason
                : recording.channelName + QStringLiteral(" · ") + whenText(recording.startMs);
        coming.recordings.append(recording);
        coming.recordingTiles.append({recording.id, recording.title,
                                      m_services.session->withServer(recording.logo), detail,
                                      false});
    }
    if (!coming.recordings.isEmpty())
        sections.append(coming);
    return sections;
}

void LibraryScreen::redraw()
{
    // Must be read before setSections() replaces the rows, or the comparison below would always
    // see the same value twice.
    const bool wasEmpty = empty();
    // The order of this sum fixes the section numbers that open(), remove() and the menu methods
    // are given: recordings first, then what the store holds.
    m_sections.setSections(recordingSections() + sectionsOf(*m_services.store));
    if (empty() != wasEmpty)
        emit emptyChanged();
}

bool LibraryScreen::newCollection(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    // The store gets the trimmed name, so " Kids " is created as "Kids".
    m_services.store->createCollection(trimmed); // the store's change redraws
    return true;
}

void LibraryScreen::deleteCollection(const QString& name)
{
    LocalStore* store = m_services.store;
    // The position and the entries have to be read before the deletion, since Undo needs both to
    // rebuild the collection. An unknown name gives -1: nothing is deleted and no message is
    // posted.
    const qsizetype position = store->collectionNames().indexOf(name);
    if (position < 0)
        return;
    const QList<StoredItem> entries = store->collection(name);
    store->deleteCollection(name); // the store's change redraws
    // The store outlives the screen, so Undo works after the user has left.
    const auto undo = [store, name, entries, position] {
        store->restoreCollection(name, entries, position);
    };
    m_services.notices->post(QStringLiteral("Collection \u201c%1\u201d deleted").arg(name),
                             kUndoTime, QStringLiteral("Undo"), undo, Notices::Keys::ToAction);
}

// The pointer leads into the model's own list, so it holds only until the next redraw; copy the
// item before calling anything that changes the store. Rows of recordings leave `entries` empty
// and rows of titles leave `recordings` empty, so at most one of entryAt() and recordingAt() finds
// a given tile.
const StoredItem* LibraryScreen::entryAt(int section, int entry) const
{
    const QList<LibrarySection>& sections = m_sections.sections();
    if (section < 0 || section >= sections.size())
        return nullptr;
    const QList<StoredItem>& entries = sections[section].entries;
    return entry >= 0 && entry < entries.size() ? &entries[entry] : nullptr;
}

const Recording* LibraryScreen::recordingAt(int section, int entry) const
{
    const QList<LibrarySection>& sections = m_sections.sections();
    if (section < 0 || section >= sections.size())
        return nullptr;
    const QList<Recording>& recordings = sections[section].recordings;
    return entry >= 0 && entry < recordings.size() ? &recordings[entry] : nullptr;
}

// A recording plays as a movie does, with its place kept; one still being
// written is followed as it grows, from its start.
void LibraryScreen::playRecording(const Recording& recording)
{
    PlayerArgs args;
    args.url = m_services.recordings->isGrowing(recording.id)
                   ? QStringLiteral("appending://") + recording.file
                   : recording.file;
    args.title = recording.title;
    args.type = PlaybackKind::Recording;
    args.contentId = recording.id;
    m_services.navigator.push(args.toLocation());
}

QString LibraryScreen::menuAction(int section, int entry) const
{
    // Null here means a title or an index out of range; both share "Remove" with missed
    // recordings. After that only Scheduled, Recording and Done are left, and the last two are
    // both deleted.
    const Recording* recording = recordingAt(section, entry);
    if (!recording || recording->state == Recording::State::Missed)
        return QStringLiteral("Remove");
    return recording->state == Recording::State::Scheduled ? QStringLiteral("Cancel recording")
                                                           : QStringLiteral("Delete recording");
}

QString LibraryScreen::menuNote(int section, int entry) const
{
    const Recording* recording = recordingAt(section, entry);
    if (!recording)
        return {};
    switch (recording->state) {
    case Recording::State::Scheduled:
        // The day is given once, for the start: "Channel, Mon 3 Jun, 20:00 to 21:30". A recording
        // that runs past midnight shows just the hour it ends.
        return recording->channelName + QStringLiteral(", ") + whenText(recording->startMs) +
               QStringLiteral(" to ") +
               QDateTime::fromMSecsSinceEpoch(recording->endMs).toString(QStringLiteral("HH:mm"));
    case Recording::State::Missed:
        return QStringLiteral("Missed: ") + recording->reason;
    case Recording::State::Recording:
    case Recording::State::Done:
        return recording->reason;
    }
    return {};
}

void LibraryScreen::open(int section, int entry)
{
    if (const Recording* recording = recordingAt(section, entry)) {
        // Tiles of scheduled and missed recordings do nothing when opened; the return below still
        // ends the call for them.
        if (recording->state == Recording::State::Done ||
            recording->state == Recording::State::Recording)
            playRecording(*recording);
        return;
    }
    const StoredItem* item = entryAt(section, entry);
    if (!item)
        return;
    if (item->kind == ContentKind::Channel)
        playChannel(*item);
    else
        m_services.navigator.push(contentDetailLocation(item->kind, item->id));
}

// A favourite channel plays live, after the parental PIN when it is locked.
QCoro::Task<> LibraryScreen::playChannel(StoredItem channel)
{
    // The coroutine waits for the PIN while the rows may be redrawn or the screen destroyed. So
    // the channel comes by value, not as a pointer into the list, and `self` is checked after the
    // wait before any member is used.
    QPointer<LibraryScreen> self(this);
    QCoro::Task<bool> unlocking = m_services.pins->ensureUnlocked(LockKind::Channel, channel.id);
    const bool allowed = co_await std::move(unlocking);
    if (!self || !allowed)
        co_return;
    PlayerArgs args;
    args.url = m_services.session->liveUrl(channel.id);
    args.title = channel.name;
    args.type = PlaybackKind::Live;
    m_services.navigator.push(args.toLocation());
}

void LibraryScreen::remove(int section, int entry)
{
    if (const Recording* found = recordingAt(section, entry)) {
        // Copied because cancel() or hide() can lead to a redraw, which replaces the list `found`
        // points into.
        const Recording recording = *found;
        RecordingService* recordings = m_services.recordings;
        // What is left is Scheduled or Missed; both go through cancel(), at once and without an
        // Undo.
        if (recording.state != Recording::State::Done &&
            recording.state != Recording::State::Recording) {
            recordings->cancel(recording.id);
            return;
        }
        // Gone from the row at once; the file goes when the offer to undo has.
        recordings->hide(recording.id);
        // The callbacks hold the service and the id, not the screen, so they still work after the
        // user has left the page, and do nothing once the service is gone.
        QPointer<RecordingService> service(recordings);
        const int offer = m_services.notices->post(
            QStringLiteral("Recording \u201c%1\u201d deleted").arg(recording.title), kUndoTime,
            QStringLiteral("Undo"),
            [service, id = recording.id] {
                if (service)
                    service->unhide(id);
            },
            Notices::Keys::ToAction);
        // Erasing is tied to this one message through its id. Until then the recording is only
        // hidden, so unhide() has something to bring back.
        m_services.notices->whenDismissed(offer, [service, id = recording.id] {
            if (service)
                service->erase(id);
        });
        return;
    }
    const StoredItem* found = entryAt(section, entry);
    if (!found)
        return;
    const StoredItem item = *found; // the redraw replaces the list it points into
    const LibrarySection row = m_sections.sections()[section];
    // For a collection the row's title is its name in the store. Favourites are taken out with a
    // toggle, so isFavorite() is asked first: toggling an item that is no longer a favourite would
    // add it again.
    if (row.collection)
        m_services.store->removeFromCollection(row.title, item.id);
    else if (m_services.store->isFavorite(item.id))
        m_services.store->toggleFavorite(item);
}

} // namespace velmora
