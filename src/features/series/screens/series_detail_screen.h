#pragma once

#include "core/services/catalogue_records.h"
#include "core/services/play_queue.h"
#include "episode_list_model.h"
#include "shared/load_failure.h"
#include "shared/screens/screen.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// "/series/:id": one series with its artwork and facts, the library buttons,
// the season chips and the episodes of the chosen season. Playing an episode
// hands the whole season to the play queue, so the player goes on to the next
// episode and stops at the season's end.
class SeriesDetailScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(QString seriesId READ seriesId WRITE setSeriesId NOTIFY seriesIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool found READ found NOTIFY seriesChanged)
    // Why nothing is shown: "Series not found", "Could not reach the provider" or
    // "The provider answered with an error"; the last two offer Retry.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY failureChanged)
    Q_PROPERTY(QString title READ title NOTIFY seriesChanged)
    Q_PROPERTY(QString artwork READ artwork NOTIFY seriesChanged)
    Q_PROPERTY(QString poster READ poster NOTIFY seriesChanged)
    Q_PROPERTY(QString rating READ rating NOTIFY seriesChanged)
    Q_PROPERTY(QString year READ year NOTIFY seriesChanged)
    Q_PROPERTY(QString seasonCount READ seasonCount NOTIFY seriesChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY seriesChanged)
    Q_PROPERTY(QStringList seasonChips READ seasonChips NOTIFY seriesChanged)
    Q_PROPERTY(int selectedSeason READ selectedSeason WRITE selectSeason NOTIFY seasonChanged)
    Q_PROPERTY(velmora::EpisodeListModel* episodes READ episodes CONSTANT)
    Q_PROPERTY(QString resumeLabel READ resumeLabel NOTIFY resumeChanged)

public:
    explicit SeriesDetailScreen(QObject* parent = nullptr);

    QString seriesId() const { return m_id; }
    void setSeriesId(const QString& id);
    Q_INVOKABLE void open() { load(); }
    QCoro::Task<> load();
    Q_INVOKABLE void retry();

    // Plays the episode at `index` of the selected season.
    Q_INVOKABLE void play(int index);
    // Plays the episode the user was watching ("Resume S2 E3").
    Q_INVOKABLE void resume();
    // Back to the previous page; with none, to "/series".
    Q_INVOKABLE void back();

    // "3 Seasons", "1 Season"; empty for none.
    static QString seasonCountText(int count);
    // The queue for the player: every episode of the season, in order.
    static QList<PlayItem> queueItems(const SeriesDetail& series, int season);
    // The poster, else the backdrop, else none.
    static std::optional<QString> queuePoster(const SeriesDetail& series);
    // The player's route for one episode of a season.
    static QString playLocation(const SeriesDetail& series, int season, int episode);
    // Where the user stopped in this series, from the continue-watching entry
    // of key "series:" + id: the season and episode indexes; none when the
    // entry's episode is no longer listed.
    static std::optional<std::pair<int, int>> resumePoint(const SeriesDetail& series,
                                                          const QString& episodeId);

    bool loading() const { return m_loading; }
    bool found() const { return m_series.has_value(); }
    QString failure() const { return m_failure.text; }
    bool canRetry() const { return m_failure.retryable; }
    QString title() const { return m_series ? m_series->title : QString(); }
    // The backdrop, or the poster when there is none; empty for no image.
    QString artwork() const;
    // The poster, or the backdrop when there is none: the library's picture.
    QString poster() const;
    QString rating() const;
    QString year() const;
    QString seasonCount() const
    {
        return m_series ? seasonCountText(m_series->seasonCount) : QString();
    }
    QString plot() const { return m_series ? m_series->plot : QString(); }
    // "1", "2", … by position: panels number seasons from 0 or skip numbers.
    QStringList seasonChips() const;
    int selectedSeason() const { return m_season; }
    void selectSeason(int index);
    EpisodeListModel* episodes() { return &m_episodes; }
    QString resumeLabel() const;
    const std::optional<SeriesDetail>& series() const { return m_series; }

signals:
    void seriesIdChanged();
    void loadingChanged();
    // Why nothing is shown, and whether Retry is offered.
    void failureChanged();
    // Whether a series was found, and each of its facts: they come in one
    // answer.
    void seriesChanged();
    void seasonChanged();
    void resumeChanged();

protected:
    void watchServices() override;

private:
    void findResumePoint();
    void showSeason();

    QString m_id;
    LoadFailure m_failure;
    bool m_loading = true;
    std::optional<SeriesDetail> m_series;
    int m_season = 0;
    EpisodeListModel m_episodes;
    std::optional<std::pair<int, int>> m_resume; // season and episode indexes
};

} // namespace velmora
