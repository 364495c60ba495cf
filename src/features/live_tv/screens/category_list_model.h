/*
 * Declares a category list that keeps its own categories but reads lock and selection state from
 * the live TV screen.
 */
#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// A declaration is enough for the reference held here; the source file includes the full class.
class LiveTvScreen;

// The live TV categories, the two pseudo-categories first.
class CategoryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live TV screen")

public:
    enum Role { CategoryIdRole = Qt::UserRole + 1, NameRole, PseudoRole, LockedRole, SelectedRole };

    explicit CategoryListModel(const LiveTvScreen& screen);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Category>& categories() const { return m_categories; }
    void setCategories(QList<Category> categories);
    // Announces changed roles of one row without replacing the list.
    void refreshRow(int row, const QList<int>& roles);

    static bool isPseudo(const Category& category);

private:
    // Not owned: the screen must outlive each read made through this model.
    const LiveTvScreen& m_screen;
    QList<Category> m_categories;
};

} // namespace velmora
