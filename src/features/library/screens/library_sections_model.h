#pragma once

#include "core/services/store_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The titles of one library row, as tiles.
class LibraryEntriesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library's sections")

public:
    enum Role { ItemIdRole = Qt::UserRole + 1, NameRole, ImageRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<StoredItem>& items() const { return m_items; }
    void setItems(const QList<StoredItem>& items);

private:
    QList<StoredItem> m_items;
};

// One library row: the favourites or a collection.
struct LibrarySection
{
    QString title;
    bool collection = false;
    QList<StoredItem> entries;
    bool operator==(const LibrarySection&) const = default;
};

// The rows of the library screen. A redraw that keeps the rows keeps their
// models, so the tile that has the keys keeps them.
class LibrarySectionsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library screen")

public:
    enum Role { TitleRole = Qt::UserRole + 1, CollectionRole, CountRole, EntriesRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LibrarySection>& sections() const { return m_sections; }
    void setSections(QList<LibrarySection> sections);

private:
    QList<LibrarySection> m_sections;
    QList<LibraryEntriesModel*> m_entries; // one per section, owned
};

} // namespace velmora
