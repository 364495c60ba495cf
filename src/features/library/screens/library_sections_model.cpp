#include "library_sections_model.h"

namespace velmora {

int LibraryEntriesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant LibraryEntriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const StoredItem& item = m_items[index.row()];
    switch (role) {
    case ItemIdRole:
        return item.id;
    case NameRole:
        return item.name;
    case ImageRole:
        return item.imageUrl.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryEntriesModel::roleNames() const
{
    return {{ItemIdRole, "itemId"}, {NameRole, "name"}, {ImageRole, "image"}};
}

void LibraryEntriesModel::setItems(const QList<StoredItem>& items)
{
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
        return int(section.entries.size());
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
            {EntriesRole, "entries"}};
}

void LibrarySectionsModel::setSections(QList<LibrarySection> sections)
{
    const auto sameRows = [&] {
        if (sections.size() != m_sections.size())
            return false;
        for (qsizetype i = 0; i < sections.size(); ++i)
            if (sections[i].title != m_sections[i].title ||
                sections[i].collection != m_sections[i].collection)
                return false;
        return true;
    };
    if (sameRows()) {
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (sections[i].entries == m_sections[i].entries)
                continue;
            m_sections[i].entries = sections[i].entries;
            m_entries[i]->setItems(m_sections[i].entries);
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
        auto* entries = new LibraryEntriesModel(this);
        entries->setItems(section.entries);
        m_entries.append(entries);
    }
    endResetModel();
}

} // namespace velmora
