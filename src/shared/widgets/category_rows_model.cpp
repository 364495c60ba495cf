/*
 * Serves categories to a view by role, one per row, and replaces the whole list at once.
 */
#include "category_rows_model.h"

namespace velmora {

QVariant CategoryRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_categories.size())
        return {};
    const Category& category = m_categories[index.row()];
    switch (role) {
    case CatIdRole:
        return category.id;
    case TitleRole:
        return category.name;
    default:
        return {};
    }
}

void CategoryRowsModel::setCategories(QList<Category> categories)
{
    // The swap must stay between the reset calls, or views would keep indexes into the old list.
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
}

} // namespace velmora
