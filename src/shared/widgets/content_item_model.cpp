/*
 * Presents titles to a view, with missing posters, ratings and years given as empty strings.
 * setItems replaces the whole list, and the row count is cut to the limit, which data respects
 * too.
 */
#include "content_item_model.h"

#include <algorithm>

namespace velmora {

int ContentItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::min(m_items.size(), m_limit));
}

QVariant ContentItemModel::data(const QModelIndex& index, int role) const
{
    // Checked against the limited count: with 25 items and a limit of 10, row 12 gives nothing
    // here, though at(12) still returns its item.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ContentItem& item = m_items[index.row()];
    switch (role) {
    case ItemIdRole:
        return item.id;
    case TitleRole:
        return item.title;
    case PosterRole:
        return item.posterUrl.value_or(QString());
    case RatingRole:
        return ratingText(item.rating);
    case YearRole:
        return item.year ? QString::number(*item.year) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> ContentItemModel::roleNames() const
{
    return {{ItemIdRole, "itemId"},
            {TitleRole, "title"},
            {PosterRole, "poster"},
            {RatingRole, "rating"},
            {YearRole, "year"}};
}

void ContentItemModel::setItems(QList<ContentItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

std::optional<ContentItem> ContentItemModel::at(int row) const
{
    if (row < 0 || row >= m_items.size())
        return std::nullopt;
    return m_items[row];
}

QString ContentItemModel::ratingText(const std::optional<double>& rating)
{
    // One decimal in every case: 7 becomes "7.0" and 7.46 becomes "7.5".
    return rating ? QString::number(*rating, 'f', 1) : QString();
}

} // namespace velmora
