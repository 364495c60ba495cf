/*
 * Serves the picker's channels to a view, each with its section heading. A new list and the id to
 * mark are swapped in under one model reset, and the marked row is found by comparing ids, so no
 * row number is kept.
 */
#include "channel_pick_model.h"

namespace velmora {

int ChannelPickModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ChannelPickModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& entry = m_entries[index.row()];
    switch (role) {
    case NameRole:
        return entry.channel.name;
    case LogoRole:
        return entry.channel.logoUrl.value_or(QString());
    case SectionRole:
        return entry.section;
    case CurrentRole:
        // An empty id means the cell shows no channel, so nothing is marked.
        return !m_currentId.isEmpty() && entry.channel.id == m_currentId;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelPickModel::roleNames() const
{
    return {
        {NameRole, "name"}, {LogoRole, "logo"}, {SectionRole, "section"}, {CurrentRole, "current"}};
}

void ChannelPickModel::setEntries(QList<Entry> entries, const QString& currentId)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_currentId = currentId;
    endResetModel();
}

int ChannelPickModel::currentRow() const
{
    // The first match wins: a channel listed both as a favourite and in its category is marked
    // twice, but the row returned is the favourite's.
    for (qsizetype row = 0; row < m_entries.size(); ++row)
        if (m_entries[row].channel.id == m_currentId)
            return int(row);
    return 0;
}

} // namespace velmora
