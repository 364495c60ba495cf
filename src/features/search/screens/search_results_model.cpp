/*
 * Feeds the catalogue hits to a QML list: setItems replaces the whole list within a model reset,
 * and data and roleNames share the role numbers that tie an item's fields to the names QML uses.
 */
#include "search_results_model.h"

namespace velmora {

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const SearchResultItem& item = m_items[index.row()];
    switch (role) {
    case ItemIdRole:
        return item.id;
    case TitleRole:
        return item.title;
    case PosterRole:
        // A title without a poster gives an empty string, so QML still gets a string to bind.
        return item.posterUrl.value_or(QString());
    case IsSeriesRole:
        return item.kind == ContentKind::Series;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const
{
    return {{ItemIdRole, "itemId"},
            {TitleRole, "title"},
            {PosterRole, "poster"},
            {IsSeriesRole, "isSeries"}};
}

void SearchResultsModel::setItems(QList<SearchResultItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

} // namespace velmora
