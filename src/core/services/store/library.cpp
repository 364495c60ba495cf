/*
 * Keeps the user's lists in memory: read() fills them from the store file's JSON and write() puts
 * them back. The editing methods change a list first and tell the writer last. Changes to
 * favourites and collections, which exportTo() also hands out, are reported as Part::Library,
 * while recent channels and channel orders call save(). mergeFrom() takes in the same two parts,
 * only adds to them, and leaves telling the writer to its caller. Entries are matched by id and
 * collections by their exact name.
 */
#include "library.h"

#include "core/json/text_form.h"

#include <QSet>
#include <algorithm>

namespace velmora::store {

namespace {

constexpr qsizetype kRecentChannels = 20;

bool containsId(const QList<StoredItem>& list, const QString& id)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const StoredItem& item) { return item.id == id; });
}

// Appends the entries of `incoming` that `list` lacks, in their order, while
// the list is shorter than `limit`. One pass with a set: a cloud library is
// outside input and may hold any number of entries.
void appendMissing(QList<StoredItem>& list, const QList<StoredItem>& incoming, qsizetype limit)
{
    // Ids appended on the way join the set too, so an entry repeated within `incoming` is added
    // once. With limit 3, list [a, b] and incoming [b, c, d], b is skipped, c is appended, and the
    // full list ends the pass before d.
    QSet<QString> ids;
    ids.reserve(list.size());
    for (const StoredItem& item : list)
        ids.insert(item.id);
    for (const StoredItem& item : incoming) {
        // A list already at or over the limit is left as it is, never cut down.
        if (list.size() >= limit)
            return;
        if (!ids.contains(item.id)) {
            ids.insert(item.id);
            list.append(item);
        }
    }
}

bool removeById(QList<StoredItem>& list, const QString& id)
{
    return list.removeIf([&](const StoredItem& item) { return item.id == id; }) > 0;
}

} // namespace

void Library::read(const Json& root, Reader& reader)
{
    reader.key(root, "favorites", [&](const Json& v) { m_favorites = reader.list<StoredItem>(v); });
    reader.key(root, "recentChannels",
               [&](const Json& v) { m_recentChannels = reader.list<StoredItem>(v); });
    // The orders are built aside and assigned last, so an exception on the way leaves
    // m_channelOrder untouched.
    reader.key(root, "channelOrder", [&](const Json& v) {
        decltype(m_channelOrder) orders;
        const Json& stored = Reader::object(v);
        // A broken category or id is dropped alone; the others keep their order.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (!it->is_array()) {
                reader.damaged = true;
                continue;
            }
            QStringList ids;
            for (const Json& id : *it) {
                // Ids may be strings or integers in the file. Both are held as text, and write()
                // stores them as strings from then on.
                if (id.is_string() || id.is_number_integer())
                    ids.append(textForm(id));
                else
                    reader.damaged = true;
            }
            orders.append({QString::fromStdString(it.key()), ids});
        }
        m_channelOrder = orders;
    });
    reader.key(root, "collections", [&](const Json& v) {
        decltype(m_collections) collections;
        const Json& stored = Reader::object(v);
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            // The try sits inside the loop so that one unreadable collection does not end the
            // reading of those after it.
            try {
                collections.append(
                    {QString::fromStdString(it.key()), reader.list<StoredItem>(*it)});
            } catch (const std::exception&) {
                reader.damaged = true; // this collection alone is lost
            }
        }
        m_collections = collections;
    });
}

// Used by both write() and exportTo(), so the file and the cloud library share one shape. Names
// become object keys, so two collections of one name would collapse into the later one;
// findOrAddCollection() keeps names unique.
Json Library::collectionsJson() const
{
    Json collections = Json::object();
    for (const auto& [name, items] : m_collections)
        collections[name.toStdString()] = listToJson(items);
    return collections;
}

void Library::write(Json& root) const
{
    Json orders = Json::object();
    for (const auto& [category, ids] : m_channelOrder) {
        Json list = Json::array();
        for (const QString& id : ids)
            list.push_back(id.toStdString());
        orders[category.toStdString()] = list;
    }
    root["favorites"] = listToJson(m_favorites);
    root["recentChannels"] = listToJson(m_recentChannels);
    root["channelOrder"] = orders;
    root["collections"] = collectionsJson();
}

// Favourites and recent channels ------------------------------------------------

bool Library::isFavorite(const QString& id) const
{
    return containsId(m_favorites, id);
}

// The removal doubles as the test: when nothing with this id was there to remove, the item is new
// and goes to the front.
void Library::toggleFavorite(const StoredItem& item)
{
    if (!removeById(m_favorites, item.id))
        m_favorites.prepend(item);
    m_writer.changed(Writer::Part::Library);
}

// Removing the old entry first moves a known channel to the front instead of listing it twice.
// With 20 others held, a new channel makes 21 and the resize drops the last, which is the oldest.
void Library::addRecentChannel(const StoredItem& item)
{
    removeById(m_recentChannels, item.id);
    m_recentChannels.prepend(item);
    if (m_recentChannels.size() > kRecentChannels)
        m_recentChannels.resize(kRecentChannels);
    m_writer.save();
}

// Replaces the category's order whole, or appends the category when it has none yet. The ids are
// stored as given, without a check for duplicates.
void Library::setChannelOrder(const QString& categoryId, const QStringList& ids)
{
    for (auto& [category, order] : m_channelOrder) {
        if (category == categoryId) {
            order = ids;
            return m_writer.save();
        }
    }
    m_channelOrder.append({categoryId, ids});
    m_writer.save();
}

// An unknown category and one stored with an empty order both give an empty list.
QStringList Library::channelOrder(const QString& categoryId) const
{
    for (const auto& [category, order] : m_channelOrder) {
        if (category == categoryId)
            return order;
    }
    return {};
}

// Collections ---------------------------------------------------------------------

QStringList Library::collectionNames() const
{
    QStringList names;
    for (const auto& entry : m_collections)
        names.append(entry.first);
    return names;
}

QList<StoredItem> Library::collection(const QString& name) const
{
    for (const auto& [collectionName, items] : m_collections) {
        if (collectionName == name)
            return items;
    }
    return {};
}

// The iterator points into m_collections and holds only until that list next changes. For a new
// name it is taken after the append, which may move the list's storage.
QList<Library::Collection>::iterator Library::findOrAddCollection(const QString& name)
{
    auto it = std::find_if(m_collections.begin(), m_collections.end(),
                           [&](const Collection& entry) { return entry.first == name; });
    if (it != m_collections.end())
        return it;
    m_collections.append({name, {}});
    return m_collections.end() - 1;
}

// A name of blanks alone is ignored. For a name that exists the collection keeps its entries,
// though the writer is still told.
void Library::createCollection(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    findOrAddCollection(trimmed);
    m_writer.changed(Writer::Part::Library);
}

// Nothing is kept here for an undo: a caller that may call restoreCollection() must take the
// entries and the position beforehand.
void Library::deleteCollection(const QString& name)
{
    m_collections.removeIf([&](const Collection& entry) { return entry.first == name; });
    m_writer.changed(Writer::Part::Library);
}

// Searches by itself rather than through findOrAddCollection(), which would put a missing
// collection at the end instead of at `position`.
void Library::restoreCollection(const QString& name, const QList<StoredItem>& entries,
                                qsizetype position)
{
    auto existing = std::find_if(m_collections.begin(), m_collections.end(),
                                 [&](const Collection& entry) { return entry.first == name; });
    if (existing == m_collections.end()) {
        // The list may have shrunk since the deletion, so the position is clamped: among 3
        // collections, 7 becomes 3 (the end) and -1 becomes 0.
        m_collections.insert(std::clamp<qsizetype>(position, 0, m_collections.size()),
                             Collection{name, entries});
    } else {
        for (const StoredItem& item : entries)
            if (!containsId(existing->second, item.id))
                existing->second.append(item);
    }
    m_writer.changed(Writer::Part::Library);
}

// Makes the collection when it is missing. An item already in it keeps its place and its stored
// data.
void Library::addToCollection(const QString& name, const StoredItem& item)
{
    auto it = findOrAddCollection(name);
    if (!containsId(it->second, item.id))
        it->second.prepend(item);
    m_writer.changed(Writer::Part::Library);
}

void Library::removeFromCollection(const QString& name, const QString& id)
{
    for (auto& [collectionName, items] : m_collections) {
        if (collectionName == name)
            removeById(items, id);
    }
    m_writer.changed(Writer::Part::Library);
}

// An unknown collection reads as an empty list, so the answer is false.
bool Library::inCollection(const QString& name, const QString& id) const
{
    return containsId(collection(name), id);
}

// Cloud library -------------------------------------------------------------------

void Library::exportTo(Json& library) const
{
    library["favorites"] = listToJson(m_favorites);
    library["collections"] = collectionsJson();
}

// Each part is optional: a library without favourites can still bring collections, and the other
// way round.
void Library::mergeFrom(const Json& library)
{
    if (has(library, "favorites"))
        appendMissing(m_favorites, readableEntries<StoredItem>(library.at("favorites")),
                      kMaxMergedEntries);
    if (!has(library, "collections") || !library.at("collections").is_object())
        return;
    const Json& incoming = library.at("collections");
    for (auto it = incoming.begin(); it != incoming.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        const bool known =
            std::any_of(m_collections.begin(), m_collections.end(),
                        [&](const Collection& entry) { return entry.first == name; });
        // At the cap only new names are skipped. The loop goes on, because a later name may be a
        // collection held here that can still take entries.
        if (!known && m_collections.size() >= kMaxMergedCollections)
            continue;
        // Looked up anew for each name, since adding a collection can invalidate an earlier
        // iterator.
        auto target = findOrAddCollection(name);
        appendMissing(target->second, readableEntries<StoredItem>(*it), kMaxMergedEntries);
    }
}

} // namespace velmora::store
