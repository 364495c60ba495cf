/*
 * Lists the live TV categories for a view, mixing the model's own list with state read from the
 * screen and the store on each request. Lock and selection are not kept here, so whoever changes
 * them has to call refreshRow() with the row and role, or the view goes on showing the old value.
 */
#include "category_list_model.h"

#include "core/services/local_store.h"
#include "live_tv_screen.h"

namespace velmora {

// Only a reference is kept, so the screen must outlive the model.
CategoryListModel::CategoryListModel(const LiveTvScreen& screen) : m_screen(screen) {}

bool CategoryListModel::isPseudo(const Category& category)
{
    return category.id == LiveTvScreen::kFavoritesId || category.id == LiveTvScreen::kRecentId;
}

int CategoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_categories.size());
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_categories.size())
        return {};
    const Category& category = m_categories[index.row()];
    switch (role) {
    case CategoryIdRole:
        return category.id;
    case NameRole:
        return category.name;
    case PseudoRole:
        return isPseudo(category);
    case LockedRole:
        // Favourites and recent channels never show as locked; the store isn't even asked about
        // them.
        return !isPseudo(category) &&
               m_screen.services().store->isCatLocked(LockKind::LiveCategory, category.id);
    case SelectedRole:
        return index.row() == m_screen.selectedCategory();
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {{CategoryIdRole, "categoryId"},
            {NameRole, "name"},
            {PseudoRole, "pseudo"},
            {LockedRole, "locked"},
            {SelectedRole, "selected"}};
}

void CategoryListModel::setCategories(QList<Category> categories)
{
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
}

void CategoryListModel::refreshRow(int row, const QList<int>& roles)
{
    // An index outside the list, such as -1, is ignored.
    if (row >= 0 && row < m_categories.size())
        emit dataChanged(index(row), index(row), roles);
}

} // namespace velmora
