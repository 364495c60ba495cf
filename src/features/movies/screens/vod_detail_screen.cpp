/*
 * Fetches one movie by its id and turns its facts into text for the page. load stores either the
 * movie or a failure, and the getters read that stored result, giving empty text while there is no
 * movie. retry resets the state and runs load again, and play hands the stored movie to the
 * player's route.
 */
#include "vod_detail_screen.h"

#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/services/xtream_service.h"
#include "shared/widgets/content_item_model.h"

#include <QPointer>

namespace velmora {

VodDetailScreen::VodDetailScreen(QObject* parent) : Screen(parent) {}

// Only stores the id: load has to be called afterwards to fetch the movie.
void VodDetailScreen::setMovieId(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit movieIdChanged();
}

QCoro::Task<> VodDetailScreen::load()
{
    QPointer<VodDetailScreen> self(this);
    std::optional<ContentItem> movie;
    LoadFailure failure;
    try {
        QCoro::Task<ContentItem> fetching = m_services.catalogue->getVodDetail(m_id);
        movie = co_await std::move(fetching);
    } catch (const std::exception& error) {
        failure = LoadFailure::of(error, QStringLiteral("Movie not found"));
    }
    if (!self)
        co_return;
    // After a failure movie is still empty, so this also clears an earlier result. All three
    // members are set before the first signal, so a handler reading any property sees one
    // consistent answer.
    m_movie = std::move(movie);
    m_failure = failure;
    m_loading = false;
    emit movieChanged();
    emit failureChanged();
    emit loadingChanged();
}

void VodDetailScreen::retry()
{
    if (m_loading)
        return;
    m_loading = true;
    m_failure = {};
    emit failureChanged();
    emit loadingChanged();
    load();
}

QString VodDetailScreen::artwork() const
{
    if (!m_movie)
        return {};
    // Only a missing URL falls through to the next choice; one that is present but empty is
    // returned as it is.
    return m_movie->backdropUrl.value_or(m_movie->posterUrl.value_or(QString()));
}

QStringList VodDetailScreen::shownGenres(const std::optional<QStringList>& genres)
{
    return genres ? genres->mid(0, 3) : QStringList();
}

QString VodDetailScreen::rating() const
{
    return m_movie ? ContentItemModel::ratingText(m_movie->rating) : QString();
}

QString VodDetailScreen::year() const
{
    return m_movie && m_movie->year ? QString::number(*m_movie->year) : QString();
}

QString VodDetailScreen::durationText(const std::optional<int>& minutes)
{
    // A known 0 gives "0m", not empty text.
    return minutes ? QString::number(*minutes) + u'm' : QString();
}

QString VodDetailScreen::playLocation(const ContentItem& movie)
{
    PlayerArgs args;
    args.url = movie.streamUrl;
    args.title = movie.title;
    args.type = PlaybackKind::Movie;
    args.contentId = movie.id;
    args.poster = movie.posterUrl ? movie.posterUrl : movie.backdropUrl;
    return args.toLocation();
}

void VodDetailScreen::play()
{
    if (m_movie)
        m_services.navigator.push(playLocation(*m_movie));
}

QString VodDetailScreen::poster() const
{
    if (!m_movie)
        return {};
    return m_movie->posterUrl.value_or(m_movie->backdropUrl.value_or(QString()));
}

void VodDetailScreen::back()
{
    m_services.navigator.back(QStringLiteral("/movies"));
}

} // namespace velmora
