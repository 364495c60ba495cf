/*
 * Turns the library's sections into two levels of Qt list models: an outer one with a row per
 * section, and for each section an inner one with its tiles. The outer model hands out the inner
 * one through EntriesRole, so a view nests a row of tiles in each section. setSections() is the
 * way in for new data; it compares old and new and updates in place when the same rows remain,
 * else it rebuilds both levels. m_sections and m_entries must stay the same length and order,
 * since one index serves both.
 */
#include "library_sections_model.h"

namespace velmora {

QList<LibraryTileEntry> LibrarySection::tiles() const
{
    // Recordings bring tiles made beforehand, because their detail text needs services this struct
    // can't reach. Titles are converted on the spot, and one without an image gets an empty
    // string.
    if (kind != Kind::Titles)
        return recordingTiles;
    QList<LibraryTileEntry> tiles;
    for (const StoredItem& item : entries)
        tiles.append({item.id, item.name, item.imageUrl.value_or(QString()), {}, false});
    return tiles;
}

int LibraryEntriesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant LibraryEntriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const LibraryTileEntry& item = m_items[index.row()];
    switch (role) {
    case ItemIdRole:
        return item.id;
    case NameRole:
        return item.name;
    case ImageRole:
        return item.image;
    case DetailRole:
        return item.detail;
    case RecordingNowRole:
        return item.recordingNow;
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryEntriesModel::roleNames() const
{
    return {{ItemIdRole, "itemId"},
            {NameRole, "name"},
            {ImageRole, "image"},
            {DetailRole, "detail"},
            {RecordingNowRole, "recordingNow"}};
}

void LibraryEntriesModel::setItems(const QList<LibraryTileEntry>& items)
{
    // A reset makes views drop and rebuild their tiles, so an equal list must not cause one.
    if (items == m_items)
        return;
    beginResetModel();
    m_items = items;
    endResetModel();
}

int LibrarySectionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant LibrarySectionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_sections.size())
        return {};
    const LibrarySection& section = m_sections[index.row()];
    switch (role) {
    case TitleRole:
        return section.title;
    case CollectionRole:
        return section.collection;
    case CountRole:
        return section.count();
    case KindRole:
        switch (section.kind) {
        case LibrarySection::Kind::Titles:
            return QStringLiteral("titles");
        case LibrarySection::Kind::Recordings:
            return QStringLiteral("recordings");
        case LibrarySection::Kind::Scheduled:
            return QStringLiteral("scheduled");
        }
        // Reached only by a value outside the enum; the inner switch has no default, which lets a
        // compiler warn when a kind is added.
        return {};
    case EntriesRole:
        return QVariant::fromValue<QObject*>(m_entries[index.row()]);
    default:
        return {};
    }
}

QHash<int, QByteArray> LibrarySectionsModel::roleNames() const
{
    return {{TitleRole, "title"},
            {CollectionRole, "collection"},
            {CountRole, "count"},
            {EntriesRole, "entries"},
            {KindRole, "kind"}};
}

void LibrarySectionsModel::setSections(QList<LibrarySection> sections)
{
    // Rows count as the same when number, order, title, collection flag and kind all match; their
    // contents may differ. A favourite added to an existing row passes, while a new, renamed or
    // moved collection fails and leads to the full reset.
    const auto sameRows = [&] {
        if (sections.size() != m_sections.size())
            return false;
        for (qsizetype i = 0; i < sections.size(); ++i)
            if (sections[i].title != m_sections[i].title ||
                sections[i].collection != m_sections[i].collection ||
                sections[i].kind != m_sections[i].kind)
                return false;
        return true;
    };
    if (sameRows()) {
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (sections[i] == m_sections[i])
                continue;
            // Stored first, as the tiles on the next line are made from the stored section.
            m_sections[i] = sections[i];
            m_entries[i]->setItems(m_sections[i].tiles());
            // Only the count can differ at this level: title, flag and kind were just found equal,
            // and the inner model is the same object. It reports its own tiles through setItems().
            emit dataChanged(index(int(i)), index(int(i)), {CountRole});
        }
        return;
    }
    beginResetModel();
    // Later: the rows' views still hold the old models until they are redrawn.
    for (LibraryEntriesModel* entries : std::as_const(m_entries))
        entries->deleteLater();
    m_entries.clear();
    m_sections = std::move(sections);
    for (const LibrarySection& section : m_sections) {
        // Parented to this model, which therefore deletes the inner models that are left when it
        // goes.
        auto* entries = new LibraryEntriesModel(this);
        entries->setItems(section.tiles());
        m_entries.append(entries);
    }
    endResetModel();
}

} // namespace velmora
