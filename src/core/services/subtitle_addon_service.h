#pragma once

#include "core/json/json.h"
#include "core/net/http_client.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// One hit of the online subtitle search.
struct OnlineSubtitle
{
    QString label; // shown in the list
    QString lang;  // as the service gives it; may be empty
    QString url;   // the file's address, unwrapped (see realUrl)
    bool operator==(const OnlineSubtitle&) const = default;
};

// Subtitles from the internet: a metadata catalogue turns a title into an
// IMDb id, and a subtitle add-on lists the files for that id. Neither is
// contacted unless its address is set. No call fails outward: every failure
// is the call's "nothing".
class SubtitleAddonService
{
public:
    static SubtitleAddonService* instance(); // with the addresses of the settings
    SubtitleAddonService(QUrl metadataUrl, QUrl subtitlesUrl);

    QCoro::Task<std::optional<QString>> resolveImdb(QString title, bool series);
    QCoro::Task<QList<OnlineSubtitle>>
    search(QString imdbId, bool series, std::optional<int> season, std::optional<int> episode);
    // The file as text: gunzipped when it is gzip, malformed UTF-8 replaced.
    // Only http and https addresses are fetched, and at most kMaxFileBytes.
    QCoro::Task<std::optional<QString>> download(QString url);

    // The steps of the calls, plain.

    // The title as the catalogue is searched for it: a leading channel or
    // language tag, an episode tag and what follows, a year and what follows,
    // and bracketed parts taken out, in that order; blanks folded.
    static QString clean(const QString& title);
    // "tt1234567:2:3" for an episode whose season and episode are known.
    static QString searchId(const QString& imdbId, bool series, std::optional<int> season,
                            std::optional<int> episode);
    static std::optional<QString> imdbIdFrom(const Json& answer);
    static QList<OnlineSubtitle> subtitlesFrom(const Json& answer);
    // The "from" query parameter of a redirector's link, else the address.
    static QString realUrl(const QString& address);
    // None when the file is broken gzip or larger than kMaxFileBytes once
    // inflated.
    static std::optional<QString> decodeFile(const QByteArray& bytes);

    // Subtitle files are small; anything larger is not one. Answers of the
    // services are bounded alike.
    static constexpr qsizetype kMaxFileBytes = 8 * 1024 * 1024;

    // Where the two services are; the settings give them at start-up.
    void setAddresses(QUrl metadataUrl, QUrl subtitlesUrl)
    {
        m_metadataUrl = std::move(metadataUrl);
        m_subtitlesUrl = std::move(subtitlesUrl);
    }

private:
    QCoro::Task<Json> getJson(QUrl url);

    HttpClient m_client;
    QUrl m_metadataUrl;
    QUrl m_subtitlesUrl;
};

} // namespace velmora
