#pragma once

#include "core/services/catalogue_records.h"
#include "shared/load_failure.h"
#include "shared/screens/screen.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// "/movies/:id": one movie with its artwork and facts, "Play" and the
// library buttons.
class VodDetailScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(QString movieId READ movieId WRITE setMovieId NOTIFY movieIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool found READ found NOTIFY movieChanged)
    // Why nothing is shown: "Movie not found", "Could not reach the provider" or
    // "The provider answered with an error"; the last two offer Retry.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY failureChanged)
    Q_PROPERTY(QString title READ title NOTIFY movieChanged)
    Q_PROPERTY(QString artwork READ artwork NOTIFY movieChanged)
    Q_PROPERTY(QStringList genres READ genres NOTIFY movieChanged)
    Q_PROPERTY(QString rating READ rating NOTIFY movieChanged)
    Q_PROPERTY(QString year READ year NOTIFY movieChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY movieChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY movieChanged)
    Q_PROPERTY(QString poster READ poster NOTIFY movieChanged)

public:
    explicit VodDetailScreen(QObject* parent = nullptr);

    QString movieId() const { return m_id; }
    void setMovieId(const QString& id);
    Q_INVOKABLE void open() { load(); }
    QCoro::Task<> load();
    Q_INVOKABLE void retry();

    Q_INVOKABLE void play();
    // Back to the previous page; with none, to "/movies".
    Q_INVOKABLE void back();

    // The player's route for a movie: the poster, else the backdrop, else none.
    static QString playLocation(const ContentItem& movie);
    // The genre chips: the first three.
    static QStringList shownGenres(const std::optional<QStringList>& genres);
    // "104m"; empty when not known.
    static QString durationText(const std::optional<int>& minutes);

    bool loading() const { return m_loading; }
    bool found() const { return m_movie.has_value(); }
    QString failure() const { return m_failure.text; }
    bool canRetry() const { return m_failure.retryable; }
    QString title() const { return m_movie ? m_movie->title : QString(); }
    // The backdrop, or the poster when there is none; empty for the placeholder.
    QString artwork() const;
    QStringList genres() const { return m_movie ? shownGenres(m_movie->genres) : QStringList(); }
    QString rating() const;
    QString year() const;
    QString duration() const { return m_movie ? durationText(m_movie->durationMins) : QString(); }
    QString plot() const { return m_movie ? m_movie->plot.value_or(QString()) : QString(); }
    // The poster, or the backdrop when there is none: the library's picture.
    QString poster() const;
    const std::optional<ContentItem>& movie() const { return m_movie; }

signals:
    void movieIdChanged();
    void loadingChanged();
    // Why nothing is shown, and whether Retry is offered.
    void failureChanged();
    // Whether a movie was found, and each of its facts: they come in one
    // answer.
    void movieChanged();

private:
    QString m_id;
    LoadFailure m_failure;
    bool m_loading = true;
    std::optional<ContentItem> m_movie;
};

} // namespace velmora
