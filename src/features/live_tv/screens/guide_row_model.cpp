/*
 * Supplies one guide row per channel to QML, joining stored channel data with state that lives
 * elsewhere. Favourite and lock flags come from the store; focus, guide readiness and programme
 * blocks come from the screen. None of that is cached here, so whoever changes it must call a
 * refresh method with the roles concerned. setChannels is for a new list and resets the view.
 */
#include "guide_row_model.h"

#include "core/services/local_store.h"
#include "live_tv_screen.h"

namespace velmora {

GuideRowModel::GuideRowModel(const LiveTvScreen& screen) : m_screen(screen) {}

int GuideRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant GuideRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const int row = index.row();
    const Channel& channel = m_channels[row];
    switch (role) {
    case NumberRole:
        // Numbers follow the position in this list, starting at 1, not anything stored in the
        // channel.
        return row + 1;
    case ChannelIdRole:
        return channel.id;
    case NameRole:
        return channel.name;
    case LogoRole:
        return channel.logoUrl.value_or(QString());
    case FavoriteRole:
        return m_screen.services().store->isFavorite(channel.id);
    case LockedRole:
        return m_screen.services().store->isChannelLocked(channel.id);
    case ArchiveRole:
        return channel.tvArchive;
    case FocusedRole:
        return m_screen.rowFocused(row);
    case GuideLoadingRole:
        // Reported as loading for as long as the screen has no guide for this channel.
        return !m_screen.hasGuide(channel.id);
    case ProgrammesRole:
        return m_screen.programmeBlocks(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideRowModel::roleNames() const
{
    return {{NumberRole, "number"},
            {ChannelIdRole, "channelId"},
            {NameRole, "name"},
            {LogoRole, "logo"},
            {FavoriteRole, "favorite"},
            {LockedRole, "locked"},
            {ArchiveRole, "archive"},
            {FocusedRole, "focused"},
            {GuideLoadingRole, "guideLoading"},
            {ProgrammesRole, "programmes"}};
}

void GuideRowModel::setChannels(QList<Channel> channels)
{
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
}

void GuideRowModel::refreshRow(int row, const QList<int>& roles)
{
    // Rows outside the list are skipped without a signal.
    if (row >= 0 && row < m_channels.size())
        emit dataChanged(index(row), index(row), roles);
}

void GuideRowModel::refreshChannel(const QString& channelId, const QList<int>& roles)
{
    // The loop goes on after a match, so a channel listed twice is refreshed in both rows.
    for (int row = 0; row < m_channels.size(); ++row)
        if (m_channels[row].id == channelId)
            emit dataChanged(index(row), index(row), roles);
}

void GuideRowModel::refreshAll(const QList<int>& roles)
{
    // An empty list has no first or last row to name in the signal.
    if (!m_channels.isEmpty())
        emit dataChanged(index(0), index(int(m_channels.size()) - 1), roles);
}

} // namespace velmora
