/*
 * Lets a dialog reorder its own copy of a channel list; drag moves one row at a time and then
 * refreshes the positions it shifted, and channels() gives the resulting order.
 */
#include "channel_order_model.h"

namespace velmora {

ChannelOrderModel::ChannelOrderModel(QList<Channel> channels, QObject* parent)
    : QAbstractListModel(parent), m_channels(std::move(channels))
{}

int ChannelOrderModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant ChannelOrderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const Channel& channel = m_channels[index.row()];
    switch (role) {
    case IdRole:
        return channel.id;
    case NameRole:
        return channel.name;
    case PositionRole:
        return index.row() + 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelOrderModel::roleNames() const
{
    return {{IdRole, "channelId"}, {NameRole, "name"}, {PositionRole, "position"}};
}

void ChannelOrderModel::drag(int from, int drop)
{
    const int count = int(m_channels.size());
    if (from < 0 || from >= count)
        return;
    drop = std::clamp(drop, 0, count);
    // Dropping on itself or just below itself leaves the order as it is.
    if (drop == from || drop == from + 1)
        return;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), drop);
    // QList::move wants the final index, while drop counts the rows before removal. Dragging row 1
    // to drop 4 therefore ends at index 3; dragging row 4 to drop 1 ends at 1.
    m_channels.move(from, from < drop ? drop - 1 : drop);
    endMoveRows();
    const int first = std::min(from, drop);
    // A drop at the very end equals count, one past the last row, so it is cut back to a valid
    // index.
    const int last = std::min(std::max(from, drop), count - 1);
    emit dataChanged(index(first), index(last), {PositionRole});
}

} // namespace velmora
