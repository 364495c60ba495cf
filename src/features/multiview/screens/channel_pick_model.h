#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The channels a cell can be given, under their section's heading: the
// favourites first, then the category the screen was opened from.
class ChannelPickModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MultiviewScreen")

public:
    enum Role { NameRole = Qt::UserRole + 1, LogoRole, SectionRole, CurrentRole };

    struct Entry
    {
        Channel channel;
        QString section;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Entry>& entries() const { return m_entries; }
    // `currentId`: the channel the cell shows now, marked in the list.
    void setEntries(QList<Entry> entries, const QString& currentId);
    // The row of the marked channel, else 0.
    int currentRow() const;

private:
    QList<Entry> m_entries;
    QString m_currentId;
};

} // namespace velmora
