/*
 * Backs the favourite button and the collection picker for one title. LibraryActions owns the
 * title's record, and CollectionChoices reads that same record by reference, so a new id reaches
 * the picker without copying. Edits go to the store first; the state shown is then read back from
 * it, through readLibrary() or the picker's own refresh(). While the id is empty nothing is a
 * favourite, nothing is ticked and edits are refused.
 */
#include "library_actions.h"

#include "core/services/local_store.h"

namespace velmora {

CollectionChoices::CollectionChoices(const StoredItem& item, QObject* parent)
    : QAbstractListModel(parent), m_item(item)
{}

int CollectionChoices::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant CollectionChoices::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    if (role == NameRole)
        return m_names[index.row()];
    if (role == TickedRole)
        return m_ticked[index.row()];
    return {};
}

QHash<int, QByteArray> CollectionChoices::roleNames() const
{
    return {{NameRole, "name"}, {TickedRole, "ticked"}};
}

void CollectionChoices::refresh()
{
    QStringList names = m_store ? m_store->collectionNames() : QStringList();
    QList<bool> ticked;
    // Ticks run parallel to names: m_ticked[i] belongs to m_names[i], so the two lists are always
    // replaced together.
    for (const QString& name : names)
        ticked.append(!m_item.id.isEmpty() && m_store->inCollection(name, m_item.id));
    if (names == m_names) {
        // Same rows: only the ticks change, so the focused row keeps the keys.
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (ticked[i] != m_ticked[i]) {
                m_ticked[i] = ticked[i];
                emit dataChanged(index(int(i)), index(int(i)), {TickedRole});
            }
        }
        return;
    }
    // Names were added, removed or reordered, so old row numbers no longer fit and the whole model
    // is reset.
    beginResetModel();
    m_names = std::move(names);
    m_ticked = std::move(ticked);
    endResetModel();
}

void CollectionChoices::toggle(int row)
{
    if (row < 0 || row >= m_names.size() || m_item.id.isEmpty())
        return;
    if (m_ticked[row])
        m_store->removeFromCollection(m_names[row], m_item.id);
    else
        m_store->addToCollection(m_names[row], m_item);
    // Reads the tick back from the store instead of flipping it here; a repeated refresh finds no
    // difference and emits nothing.
    refresh();
}

bool CollectionChoices::create(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Also false while the title has no id. A name such as "  Noir " is stored as "Noir"; one of
    // blanks alone creates nothing.
    if (trimmed.isEmpty() || m_item.id.isEmpty())
        return false;
    m_store->createCollection(trimmed);
    m_store->addToCollection(trimmed, m_item);
    refresh();
    return true;
}

// m_item is declared before m_collections, so it is already constructed when the model binds its
// reference to it.
LibraryActions::LibraryActions(QObject* parent) : QObject(parent), m_collections(m_item, this)
{
    setServices(Services::instances());
}

void LibraryActions::setServices(Services services)
{
    m_services = std::move(services);
    m_collections.setStore(m_services.store);
    disconnect(m_watch);
    // A cloud merge or another page may change the library while it shows.
    m_watch =
        connect(m_services.store, &LocalStore::libraryChanged, this, &LibraryActions::readLibrary);
    readLibrary();
}

void LibraryActions::readLibrary()
{
    m_collections.refresh();
    emit libraryChanged();
}

void LibraryActions::setItemId(const QString& id)
{
    if (id == m_item.id)
        return;
    m_item.id = id;
    emit itemIdChanged();
    // Favourite and ticks are looked up by id, so a new id needs a fresh read; the setters for
    // kind, name and image don't.
    readLibrary();
}

void LibraryActions::setKind(ContentKind kind)
{
    if (kind == m_item.kind)
        return;
    m_item.kind = kind;
    emit kindChanged();
}

void LibraryActions::setName(const QString& name)
{
    if (name == m_item.name)
        return;
    m_item.name = name;
    emit nameChanged();
}

void LibraryActions::setImageUrl(const QString& url)
{
    // An empty URL is held as no image, so setting "" on a title without one counts as unchanged
    // and emits nothing.
    const std::optional<QString> image = url.isEmpty() ? std::nullopt : std::optional(url);
    if (image == m_item.imageUrl)
        return;
    m_item.imageUrl = image;
    emit imageUrlChanged();
}

bool LibraryActions::favorite() const
{
    return !m_item.id.isEmpty() && m_services.store->isFavorite(m_item.id);
}

void LibraryActions::toggleFavorite()
{
    if (m_item.id.isEmpty())
        return;
    m_services.store->toggleFavorite(m_item);
    readLibrary();
}

} // namespace velmora
