/*
 * Loads one series and keeps three things in step: the chosen season, the episode list and the
 * point where the user stopped. load fetches the series, finds the resume point and opens on its
 * season; later progress changes come in through findResumePoint, which moves the mark but not the
 * chosen season. m_season and m_resume hold positions in the loaded series, not the season and
 * episode numbers shown to the user. Playing builds a queue from the chosen season and a player
 * route from one item of it.
 */
#include "series_detail_screen.h"

#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "shared/widgets/content_item_model.h"

#include <QPointer>

namespace velmora {

SeriesDetailScreen::SeriesDetailScreen(QObject* parent) : Screen(parent)
{
    watchServices();
}

void SeriesDetailScreen::watchServices()
{
    // The player moves the continue-watching entry on while this page waits
    // under it; coming back, "Resume" names the episode reached.
    watch(connect(m_services.store, &LocalStore::progressChanged, this,
                  &SeriesDetailScreen::findResumePoint));
}

// Only stores the id; load reads it when the page is opened or retried.
void SeriesDetailScreen::setSeriesId(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit seriesIdChanged();
}

QCoro::Task<> SeriesDetailScreen::load()
{
    QPointer<SeriesDetailScreen> self(this);
    std::optional<SeriesDetail> series;
    LoadFailure failure;
    try {
        QCoro::Task<SeriesDetail> fetching = m_services.catalogue->getSeriesDetail(m_id);
        series = co_await std::move(fetching);
    } catch (const std::exception& error) {
        failure = LoadFailure::of(error, QStringLiteral("Series not found"));
    }
    // The page may have been closed during the fetch, so this comes before any member is used.
    if (!self)
        co_return;
    // After a failure `series` is empty, so an earlier series goes and the page shows the failure
    // alone.
    m_series = std::move(series);
    m_failure = failure;
    m_loading = false;
    m_season = 0;
    // Has to follow the new m_series, since the resume point is a pair of positions in it, and
    // come before the season is chosen from it.
    findResumePoint();
    if (m_resume)
        m_season = m_resume->first; // the page opens on the season being watched
    // Needed even though findResumePoint may have filled the list: it did so for season 0, or not
    // at all if the point was unchanged.
    showSeason();
    emit seriesChanged();
    emit failureChanged();
    emit loadingChanged();
    emit seasonChanged();
}

void SeriesDetailScreen::retry()
{
    // m_loading starts out true, so a retry during the first load is ignored as well. load only
    // ever lowers the flag, which is why it is raised here.
    if (m_loading)
        return;
    m_loading = true;
    m_failure = {};
    emit failureChanged();
    emit loadingChanged();
    load();
}

void SeriesDetailScreen::findResumePoint()
{
    std::optional<std::pair<int, int>> point;
    if (m_series) {
        const QString key = QStringLiteral("series:") + m_series->seriesId;
        // The first entry with this series' key decides. If its episode is no longer listed, the
        // point is none and the search still ends.
        for (const WatchProgress& entry : m_services.store->continueWatching()) {
            if (entry.key == key) {
                point = resumePoint(*m_series, entry.contentId);
                break;
            }
        }
    }
    // Progress may change without moving the user to another episode; the list is then not
    // rebuilt.
    if (point == m_resume)
        return;
    m_resume = point;
    showSeason();
    emit resumeChanged();
}

void SeriesDetailScreen::showSeason()
{
    // Also covers a series without seasons, where position 0 is already past the end.
    if (!m_series || m_season >= m_series->seasons.size()) {
        m_episodes.setEpisodes({}, {});
        return;
    }
    const QList<Episode>& episodes = m_series->seasons[m_season].episodes;
    QString resumeId;
    // The mark belongs to one season only: with a resume point of {1, 4}, season 0 is listed
    // without a mark and season 1 marks its fifth episode.
    if (m_resume && m_resume->first == m_season)
        resumeId = episodes[m_resume->second].id;
    m_episodes.setEpisodes(episodes, resumeId);
}

void SeriesDetailScreen::selectSeason(int index)
{
    if (!m_series || index < 0 || index >= m_series->seasons.size() || index == m_season)
        return;
    m_season = index;
    showSeason();
    emit seasonChanged();
}

QString SeriesDetailScreen::seasonCountText(int count)
{
    if (count <= 0)
        return {};
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" Season") : QStringLiteral(" Seasons"));
}

QStringList SeriesDetailScreen::seasonChips() const
{
    QStringList chips;
    // Seasons numbered 0, 1 and 3 get the chips "1", "2" and "3"; the chip at position i stands
    // for selectSeason(i).
    if (m_series)
        for (qsizetype i = 0; i < m_series->seasons.size(); ++i)
            chips.append(QString::number(i + 1));
    return chips;
}

QString SeriesDetailScreen::artwork() const
{
    if (!m_series)
        return {};
    return m_series->backdropUrl.value_or(m_series->posterUrl.value_or(QString()));
}

QString SeriesDetailScreen::poster() const
{
    return m_series ? queuePoster(*m_series).value_or(QString()) : QString();
}

QString SeriesDetailScreen::rating() const
{
    return m_series ? ContentItemModel::ratingText(m_series->rating) : QString();
}

QString SeriesDetailScreen::year() const
{
    return m_series && m_series->year ? QString::number(*m_series->year) : QString();
}

QString SeriesDetailScreen::resumeLabel() const
{
    if (!m_series || !m_resume)
        return {};
    // Uses the season's own number, unlike the chips: a first season numbered 0 has the chip "1"
    // but reads "Resume S0 E3" for its episode 3.
    const SeasonDetail& season = m_series->seasons[m_resume->first];
    return QStringLiteral("Resume S%1 E%2")
        .arg(season.number)
        .arg(season.episodes[m_resume->second].episodeNum);
}

std::optional<QString> SeriesDetailScreen::queuePoster(const SeriesDetail& series)
{
    // Only an unset poster gives way to the backdrop; one set to an empty string is still
    // returned.
    return series.posterUrl ? series.posterUrl : series.backdropUrl;
}

QList<PlayItem> SeriesDetailScreen::queueItems(const SeriesDetail& series, int season)
{
    QList<PlayItem> items;
    if (season < 0 || season >= series.seasons.size())
        return items;
    const SeasonDetail& chosen = series.seasons[season];
    // No episode is skipped, so an item's place in the queue is the episode's place in the season.
    // playLocation indexes the queue by that rule.
    for (const Episode& episode : chosen.episodes) {
        // Season 2, episode 3, "Pilot" gives "S2 E3 · Pilot". The title is filled in last, so a
        // "%1" inside it is not taken for a placeholder.
        items.append({episode.streamUrl, episode.title, episode.id,
                      QStringLiteral("S%1 E%2 · %3")
                          .arg(chosen.number)
                          .arg(episode.episodeNum)
                          .arg(episode.title),
                      chosen.number, episode.episodeNum});
    }
    return items;
}

QString SeriesDetailScreen::playLocation(const SeriesDetail& series, int season, int episode)
{
    const QList<PlayItem> items = queueItems(series, season);
    if (episode < 0 || episode >= items.size())
        return {};
    const PlayItem& item = items[episode];
    PlayerArgs args;
    args.url = item.url;
    args.title = item.title;
    args.type = PlaybackKind::Episode;
    args.contentId = item.contentId;
    args.poster = queuePoster(series);
    // findResumePoint looks for this same key and then matches contentId against the episode ids,
    // so the key must be built alike here, there and in play.
    args.key = QStringLiteral("series:") + series.seriesId;
    args.ctitle = series.title;
    args.sub = item.sub;
    args.season = item.season;
    args.episode = item.episode;
    return args.toLocation();
}

std::optional<std::pair<int, int>> SeriesDetailScreen::resumePoint(const SeriesDetail& series,
                                                                   const QString& episodeId)
{
    // Goes by id and returns positions from 0: the third episode of the second season gives {1,
    // 2}. If an id occurs twice, the first one counts.
    for (qsizetype s = 0; s < series.seasons.size(); ++s) {
        const QList<Episode>& episodes = series.seasons[s].episodes;
        for (qsizetype e = 0; e < episodes.size(); ++e)
            if (episodes[e].id == episodeId)
                return std::make_pair(int(s), int(e));
    }
    return std::nullopt;
}

void SeriesDetailScreen::play(int index)
{
    if (!m_series)
        return;
    const QString location = playLocation(*m_series, m_season, index);
    // An index outside the season ends here, before the queue is touched, so whatever was queued
    // stays.
    if (location.isEmpty())
        return;
    // The queue is filled before the player's route is opened, so it already holds this season
    // when the player starts.
    m_services.queue->setSeries(m_series->title, queueItems(*m_series, m_season),
                                QStringLiteral("series:") + m_series->seriesId,
                                queuePoster(*m_series));
    m_services.navigator.push(location);
}

void SeriesDetailScreen::resume()
{
    if (!m_resume)
        return;
    // play reads the chosen season, so this must come first. It does nothing when that season is
    // already chosen.
    selectSeason(m_resume->first);
    play(m_resume->second);
}

void SeriesDetailScreen::back()
{
    m_services.navigator.back(QStringLiteral("/series"));
}

} // namespace velmora
