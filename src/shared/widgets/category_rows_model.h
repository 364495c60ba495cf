/*
 * A flat list model that exposes each category's id and title to QML. The owner fills it through
 * setCategories, which resets the model, and views then read through rowCount, roleNames and data.
 */
#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The categories of a home screen, one lazily filled row each.
class CategoryRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screens")

public:
    // Starts above Qt::UserRole to stay clear of Qt's own roles.
    enum Role { CatIdRole = Qt::UserRole + 1, TitleRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : int(m_categories.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override
    {
        return {{CatIdRole, "catId"}, {TitleRole, "title"}};
    }

    const QList<Category>& categories() const { return m_categories; }
    void setCategories(QList<Category> categories);

private:
    QList<Category> m_categories;
};

} // namespace velmora
