/*
 * Lists the store's unfinished entries of one kind and opens or removes them by row. The store
 * stays the source: its change signal, a new kind and a removal all lead to rebuild(), which
 * filters afresh and replaces the rows when they differ. The row numbers QML passes back index
 * that same filtered list, so they hold until the next reset.
 */
#include "continue_watching_row.h"

#include "core/router/route_table.h"
#include "core/services/local_store.h"

namespace velmora {

ContinueWatchingRow::ContinueWatchingRow(QObject* parent) : QAbstractListModel(parent)
{
    setServices(Services::instances());
}

void ContinueWatchingRow::setServices(Services services)
{
    m_services = std::move(services);
    // The old store's connection goes first, or a replaced store would go on triggering rebuilds.
    // On the first call the handle is empty and this does nothing.
    disconnect(m_watch);
    m_watch = connect(m_services.store, &LocalStore::progressChanged, this,
                      &ContinueWatchingRow::rebuild);
    rebuild();
}

void ContinueWatchingRow::setKind(ContentKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
    rebuild();
}

void ContinueWatchingRow::rebuild()
{
    QList<WatchProgress> entries;
    for (const WatchProgress& entry : m_services.store->continueWatching())
        if (entry.kind == m_kind)
            entries.append(entry);
    // An unchanged list causes no reset, so views keep their delegates and position when the store
    // announces something that leaves this kind's entries alone.
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    emit countChanged();
}

int ContinueWatchingRow::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ContinueWatchingRow::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const WatchProgress& entry = m_entries[index.row()];
    switch (role) {
    case KeyRole:
        return entry.key;
    case TitleRole:
        return entry.title;
    case SubtitleRole:
        return entry.subtitle;
    case ImageRole:
        return entry.imageUrl.value_or(QString());
    case FractionRole:
        return entry.fraction();
    default:
        return {};
    }
}

QHash<int, QByteArray> ContinueWatchingRow::roleNames() const
{
    return {{KeyRole, "key"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {ImageRole, "image"},
            {FractionRole, "fraction"}};
}

QString ContinueWatchingRow::resumeLocation(const WatchProgress& entry)
{
    PlayerArgs args;
    args.url = entry.streamUrl.value_or(QString());
    // An entry titled "Drama" with subtitle "S1 E2" plays under "S1 E2"; one without a subtitle
    // plays under its own title. Both texts also travel separately as ctitle and sub.
    args.title = entry.subtitle.isEmpty() ? entry.title : entry.subtitle;
    args.type = entry.kind == ContentKind::Series ? PlaybackKind::Episode : PlaybackKind::Movie;
    args.contentId = entry.contentId;
    args.poster = entry.imageUrl;
    args.key = entry.key;
    args.ctitle = entry.title;
    args.sub = entry.subtitle;
    return args.toLocation();
}

void ContinueWatchingRow::resume(int row)
{
    if (row >= 0 && row < m_entries.size())
        m_services.navigator.push(resumeLocation(m_entries[row]));
}

void ContinueWatchingRow::remove(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    m_services.store->removeWatching(m_entries[row].key);
    // If the store's signal has already rebuilt the rows, this second pass finds equal lists and
    // returns early.
    rebuild();
}

} // namespace velmora
