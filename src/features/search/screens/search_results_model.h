/*
 * Declares a read-only list model of search hits, whose whole content is swapped through setItems.
 */
#pragma once

#include "core/services/search_service.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The hits of a search, in order, as the poster grid shows them.
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SearchScreen")

public:
    // Starting above Qt::UserRole keeps these clear of Qt's own roles.
    enum Role { ItemIdRole = Qt::UserRole + 1, TitleRole, PosterRole, IsSeriesRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Returns a reference into the model: the next setItems call replaces what it refers to.
    const QList<SearchResultItem>& items() const { return m_items; }
    void setItems(QList<SearchResultItem> items);

private:
    QList<SearchResultItem> m_items;
};

} // namespace velmora
