#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <limits>

namespace velmora {

// Movies or series as a row or a grid of poster cards shows them.
class ContentItemModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screens and rows that list titles")

public:
    enum Role { ItemIdRole = Qt::UserRole + 1, TitleRole, PosterRole, RatingRole, YearRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ContentItem>& items() const { return m_items; }
    void setItems(QList<ContentItem> items);
    std::optional<ContentItem> at(int row) const;
    // Shows at most `limit` items; items() keeps them all.
    void setLimit(qsizetype limit) { m_limit = limit; }

    // "7.5": the badge's text; empty when the item has no rating.
    static QString ratingText(const std::optional<double>& rating);

private:
    QList<ContentItem> m_items;
    qsizetype m_limit = std::numeric_limits<qsizetype>::max();
};

} // namespace velmora
