#pragma once

#include "core/services/catalogue_records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The reorder dialog's working copy of a category's channels. A drag moves
// one row; the numbers shown are the positions in the current order.
class ChannelOrderModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live TV screen")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PositionRole };

    explicit ChannelOrderModel(QList<Channel> channels, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Moves the row at `from` to `drop`, where `drop` (0 … count) counts the
    // rows as they were before the dragged one was taken out.
    Q_INVOKABLE void drag(int from, int drop);

    const QList<Channel>& channels() const { return m_channels; }

private:
    QList<Channel> m_channels;
};

} // namespace velmora
