#pragma once

#include "core/services/store_records.h"
#include "shared/services.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The unfinished movies or series of the store, newest first: a view of the
// store that follows every change it announces.
class ContinueWatchingRow : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::Content::Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, SubtitleRole, ImageRole, FractionRole };

    explicit ContinueWatchingRow(QObject* parent = nullptr);

    void setServices(Services services);
    ContentKind kind() const { return m_kind; }
    void setKind(ContentKind kind);
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void resume(int row);
    Q_INVOKABLE void remove(int row);

    // The player's route for an entry, its parameters in their fixed order.
    static QString resumeLocation(const WatchProgress& entry);

signals:
    void kindChanged();
    void countChanged();

private:
    void rebuild();

    Services m_services;
    ContentKind m_kind = ContentKind::Movie;
    QList<WatchProgress> m_entries;
    QMetaObject::Connection m_watch;
};

} // namespace velmora
