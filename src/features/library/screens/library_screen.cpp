#include "library_screen.h"

#include "core/router/route_table.h"
#include "core/services/local_store.h"
#include "core/services/xtream_session.h"
#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"

#include <QPointer>

namespace velmora {

LibraryScreen::LibraryScreen(QObject* parent) : Screen(parent)
{
    watchServices();
}

void LibraryScreen::watchServices()
{
    watch(connect(m_services.store, &LocalStore::libraryChanged, this, &LibraryScreen::redraw));
    redraw();
}

QList<LibrarySection> LibraryScreen::sectionsOf(const LocalStore& store)
{
    QList<LibrarySection> sections;
    QList<StoredItem> titles = store.favorites(), channels;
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
    for (const QString& name : store.collectionNames())
        sections.append({name, true, store.collection(name)});
    return sections;
}

void LibraryScreen::redraw()
{
    const bool wasEmpty = empty();
    m_sections.setSections(sectionsOf(*m_services.store));
    if (empty() != wasEmpty)
        emit emptyChanged();
}

bool LibraryScreen::newCollection(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    m_services.store->createCollection(trimmed); // the store's change redraws
    return true;
}

void LibraryScreen::deleteCollection(const QString& name)
{
    LocalStore* store = m_services.store;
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

const StoredItem* LibraryScreen::entryAt(int section, int entry) const
{
    const QList<LibrarySection>& sections = m_sections.sections();
    if (section < 0 || section >= sections.size())
        return nullptr;
    const QList<StoredItem>& entries = sections[section].entries;
    return entry >= 0 && entry < entries.size() ? &entries[entry] : nullptr;
}

void LibraryScreen::open(int section, int entry)
{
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
    const StoredItem* found = entryAt(section, entry);
    if (!found)
        return;
    const StoredItem item = *found; // the redraw replaces the list it points into
    const LibrarySection row = m_sections.sections()[section];
    if (row.collection)
        m_services.store->removeFromCollection(row.title, item.id);
    else if (m_services.store->isFavorite(item.id))
        m_services.store->toggleFavorite(item);
}

} // namespace velmora
