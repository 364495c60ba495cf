#pragma once

#include "core/services/store_records.h"
#include "store_part.h"

#include <QPair>
#include <QStringList>

namespace velmora::store {

// The user's own lists: favourites, recent channels, the channel order of
// each category, and named collections ("favorites", "recentChannels",
// "channelOrder", "collections").
class Library
{
public:
    explicit Library(Writer& writer) : m_writer(writer) {}

    void read(const Json& root, Reader& reader);
    void write(Json& root) const;

    const QList<StoredItem>& favorites() const { return m_favorites; }
    bool isFavorite(const QString& id) const;
    void toggleFavorite(const StoredItem& item);
    const QList<StoredItem>& recentChannels() const { return m_recentChannels; }
    void addRecentChannel(const StoredItem& item);

    void setChannelOrder(const QString& categoryId, const QStringList& ids);
    QStringList channelOrder(const QString& categoryId) const;

    QStringList collectionNames() const;
    QList<StoredItem> collection(const QString& name) const;
    void createCollection(const QString& name);
    void deleteCollection(const QString& name);
    // Puts back a deleted collection at `position` among the others, with its
    // entries in their order. When one of that name was made since, the
    // entries it lacks are added after its own.
    void restoreCollection(const QString& name, const QList<StoredItem>& entries,
                           qsizetype position);
    void addToCollection(const QString& name, const StoredItem& item);
    void removeFromCollection(const QString& name, const QString& id);
    bool inCollection(const QString& name, const QString& id) const;

    // The cloud library's part: favourites and collections. Merging keeps
    // what is here and adds what is new, in the incoming order, up to
    // kMaxMergedEntries a list and kMaxMergedCollections collections.
    static constexpr qsizetype kMaxMergedEntries = 10000;
    static constexpr qsizetype kMaxMergedCollections = 500;
    void exportTo(Json& library) const;
    void mergeFrom(const Json& library);

private:
    using Collection = QPair<QString, QList<StoredItem>>;
    QList<Collection>::iterator findOrAddCollection(const QString& name);
    Json collectionsJson() const;

    Writer& m_writer;
    QList<StoredItem> m_favorites;
    QList<StoredItem> m_recentChannels;
    QList<QPair<QString, QStringList>> m_channelOrder;
    QList<Collection> m_collections;
};

} // namespace velmora::store
