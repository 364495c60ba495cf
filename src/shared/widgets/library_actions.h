#pragma once

#include "core/services/store_records.h"
#include "shared/services.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The collections as the picker lists them, each ticked when it holds the
// title. Follows the store, so a change made elsewhere shows at once.
class CollectionChoices : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by LibraryActions")

public:
    enum Role { NameRole = Qt::UserRole + 1, TickedRole };

    // `item`: the title, owned by the LibraryActions that makes this model.
    CollectionChoices(const StoredItem& item, QObject* parent);
    void setStore(LocalStore* store) { m_store = store; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Ticks the title into the collection at `row`, or out of it.
    Q_INVOKABLE void toggle(int row);
    // Creates a collection (or takes the one of that name) and ticks the
    // title into it; false when the trimmed name is empty.
    Q_INVOKABLE bool create(const QString& name);

    void refresh();

private:
    const StoredItem& m_item;
    LocalStore* m_store = nullptr;
    QStringList m_names;
    QList<bool> m_ticked;
};

// The favourite and collection buttons of a detail page, for one title.
class LibraryActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(velmora::Content::Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(bool favorite READ favorite NOTIFY libraryChanged)
    Q_PROPERTY(velmora::CollectionChoices* collections READ collections CONSTANT)

public:
    explicit LibraryActions(QObject* parent = nullptr);

    void setServices(Services services);

    QString itemId() const { return m_item.id; }
    void setItemId(const QString& id);
    ContentKind kind() const { return m_item.kind; }
    void setKind(ContentKind kind);
    QString name() const { return m_item.name; }
    void setName(const QString& name);
    QString imageUrl() const { return m_item.imageUrl.value_or(QString()); }
    void setImageUrl(const QString& url);
    const StoredItem& item() const { return m_item; }

    bool favorite() const;
    Q_INVOKABLE void toggleFavorite();
    CollectionChoices* collections() { return &m_collections; }

signals:
    void itemIdChanged();
    void kindChanged();
    void nameChanged();
    void imageUrlChanged();
    // The favourite and the collections that hold the title.
    void libraryChanged();

private:
    void readLibrary();

    Services m_services;
    StoredItem m_item;
    CollectionChoices m_collections;
    QMetaObject::Connection m_watch;
};

} // namespace velmora
