/*
 * Turns the player's subtitle tracks and the state of an online search into one flat list of rows,
 * and acts on the row that is chosen. Track changes in the player and every step of the search end
 * in a full rebuild of that list, which the model compares with the one it holds. A chosen row
 * either goes straight to the player or starts a coroutine that searches or downloads. The
 * coroutines outlive a call, so each compares the opening it began in with the current one before
 * it touches the sheet's state.
 */
#include "subtitle_sheet.h"

#include "player_screen.h"
#include "shared/services/notices.h"

namespace velmora {

using namespace std::chrono_literals;

int SubtitleRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, being a row itself, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SubtitleRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case LabelRole:
        return row.label;
    case BadgeRole:
        return row.badge;
    case SelectedRole:
        return row.selected;
    case ChoosableRole:
        return row.kind != Kind::Status;
    default:
        return {};
    }
}

QHash<int, QByteArray> SubtitleRows::roleNames() const
{
    return {{KindRole, "kind"},
            {LabelRole, "label"},
            {BadgeRole, "badge"},
            {SelectedRole, "selected"},
            {ChoosableRole, "choosable"}};
}

void SubtitleRows::setRows(QList<Row> rows)
{
    if (rows == m_rows)
        return;
    // The same rows with other texts keep their delegates (and the focus).
    const bool sameShape = rows.size() == m_rows.size();
    // Starting a search with two embedded tracks swaps the button for a status: four rows before
    // and after, so only rows 0 to 3 are reported as changed. Two empty lists are equal and have
    // returned above, so the last index is never -1.
    if (sameShape) {
        m_rows = std::move(rows);
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

SubtitleSheet::SubtitleSheet(QObject* parent) : QObject(parent) {}

void SubtitleSheet::setPlayer(PlayerScreen* player)
{
    if (m_player == player)
        return;
    // Without this the former player's track signals would go on rebuilding the rows.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player) {
        m_service = m_player->services().subtitles;
        m_notices = m_player->services().notices;
        connect(m_player, &PlayerScreen::tracksChanged, this, &SubtitleSheet::rebuildRows);
        connect(m_player, &PlayerScreen::currentTracksChanged, this, &SubtitleSheet::rebuildRows);
    }
    rebuildRows();
    emit playerChanged();
}

QString SubtitleSheet::trackLabel(const QVariantMap& track)
{
    QStringList parts;
    for (const char* key : {"title", "lang"}) {
        const QString text = track.value(QString::fromLatin1(key)).toString().trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    // Blank parts are skipped: "Commentary" and "en" give "Commentary · en", "en" alone gives
    // "en", and a track with neither but id 3 gives "Embedded 3".
    if (parts.isEmpty())
        return QStringLiteral("Embedded ") + track.value(QStringLiteral("id")).toString();
    return parts.join(QStringLiteral(" · "));
}

void SubtitleSheet::reset()
{
    // A search still waiting holds the old number and drops its answer when it resumes.
    ++m_opening;
    m_hits.clear();
    setState(false, false, QString());
}

void SubtitleSheet::setState(bool busy, bool searched, const QString& status)
{
    // All three are stored before the rebuild, which reads them to pick the search row.
    m_busy = busy;
    m_searched = searched;
    m_status = status;
    rebuildRows();
    emit searchChanged();
}

void SubtitleSheet::rebuildRows()
{
    using Row = SubtitleRows::Row;
    const auto row = [](SubtitleRows::Kind kind, const QString& label) {
        Row r;
        r.kind = kind;
        r.label = label;
        return r;
    };
    QList<Row> rows;
    const QString current = m_player ? m_player->currentSubtitleId() : QString();
    Row off = row(SubtitleRows::Kind::Off, QStringLiteral("Off"));
    // The player reports no id as an empty string, and "no" is the id it selects to turn subtitles
    // off.
    off.selected = current.isEmpty() || current == u"no";
    rows.append(off);
    if (m_player) {
        for (const QVariant& value : m_player->streamSubtitleTracks()) {
            const QVariantMap track = value.toMap();
            Row embedded = row(SubtitleRows::Kind::Track, trackLabel(track));
            embedded.id = track.value(QStringLiteral("id")).toString();
            embedded.selected = embedded.id == current;
            rows.append(embedded);
        }
    }
    // At most one search row appears: a status while busy, the button before a search, then the
    // closing text if there is one. A search with hits leaves no text, so its hits follow the
    // tracks directly.
    if (m_busy)
        rows.append(row(SubtitleRows::Kind::Status,
                        m_status.isEmpty() ? QStringLiteral("Working…") : m_status));
    else if (!m_searched)
        rows.append(row(SubtitleRows::Kind::Search, QStringLiteral("Download subtitles online")));
    else if (!m_status.isEmpty())
        rows.append(row(SubtitleRows::Kind::Status, m_status));
    for (int i = 0; i < m_hits.size(); ++i) {
        Row hit = row(SubtitleRows::Kind::Hit, m_hits[i].label);
        hit.badge = m_hits[i].lang.toUpper();
        // An index into the hits, not a row number: after "Off" and two tracks, hit 0 sits at row
        // 3.
        hit.hit = i;
        rows.append(hit);
    }
    m_rows.setRows(std::move(rows));
}

bool SubtitleSheet::choosable(int row) const
{
    return row >= 0 && row < m_rows.rows().size() &&
           m_rows.rows()[row].kind != SubtitleRows::Kind::Status;
}

void SubtitleSheet::choose(int index)
{
    if (index < 0 || index >= m_rows.rows().size() || !m_player)
        return;
    // A copy, since the calls below can rebuild the list while the row is still in use.
    const SubtitleRows::Row row = m_rows.rows()[index];
    if (row.kind == SubtitleRows::Kind::Off) {
        m_player->subtitlesOff();
        emit closeRequested();
    } else if (row.kind == SubtitleRows::Kind::Track) {
        m_player->selectSubtitle(row.id);
        emit closeRequested();
    } else if (row.kind == SubtitleRows::Kind::Search && !m_busy && !m_searched) {
        searchOnline();
    } else if (row.kind == SubtitleRows::Kind::Hit && !m_busy && row.hit < m_hits.size()) {
        pick(m_hits[row.hit]);
    }
}

QCoro::Task<> SubtitleSheet::searchOnline()
{
    QPointer<SubtitleSheet> self(this);
    const int opening = m_opening;
    // The sheet may be destroyed during a wait, so `self` is tested before any member is read.
    const auto stillOurs = [&] { return self && m_player && m_opening == opening; };
    const QString title = m_player->searchTitle();
    const bool episode = m_player->isSeries();
    const std::optional<int> season = m_player->season();
    const std::optional<int> number = m_player->episodeNumber();
    setState(true, false, QStringLiteral("Finding your title…"));
    try {
        QCoro::Task<std::optional<QString>> resolving = m_service->resolveImdb(title, episode);
        const std::optional<QString> id = co_await std::move(resolving);
        if (!stillOurs())
            co_return;
        if (!id) {
            // Marked as searched even on failure, so the button stays away until reset().
            setState(false, true, QStringLiteral("Couldn't identify this title online."));
            co_return;
        }
        setState(true, false, QStringLiteral("Searching subtitles…"));
        QCoro::Task<QList<OnlineSubtitle>> searching =
            m_service->search(*id, episode, season, number);
        QList<OnlineSubtitle> hits = co_await std::move(searching);
        if (!stillOurs())
            co_return;
        m_hits = std::move(hits);
        setState(false, true, m_hits.isEmpty() ? QStringLiteral("No subtitles found.") : QString());
    } catch (...) {
        if (stillOurs())
            setState(false, true, QStringLiteral("Search failed."));
    }
}

// The hit is taken by value, because a reset() during the download clears the list it came from.
QCoro::Task<> SubtitleSheet::pick(OnlineSubtitle hit)
{
    QPointer<SubtitleSheet> self(this);
    const int opening = m_opening;
    // Being busy blocks a second download, though the hits stay listed.
    setState(true, true, QStringLiteral("Downloading subtitle…"));
    QCoro::Task<std::optional<QString>> downloading = m_service->download(hit.url);
    const std::optional<QString> text = co_await std::move(downloading);
    if (!self || !m_player)
        co_return;
    // Only the sheet's own state depends on this; a later opening is neither overwritten nor
    // closed by an earlier download.
    const bool shown = m_opening == opening;
    if (!text || text->trimmed().isEmpty()) {
        if (shown)
            setState(false, true, QStringLiteral("Could not download that subtitle."));
        co_return;
    }
    // What was asked for is loaded even when the sheet was closed meanwhile.
    m_player->loadSubtitle(*text, hit.label, hit.lang);
    if (!shown)
        co_return;
    setState(false, true, QString());
    emit closeRequested();
    m_notices->post(QStringLiteral("Subtitle loaded"), 4s);
}

} // namespace velmora
