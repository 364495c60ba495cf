#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace velmora {

class PlaylistCatalogue;

// The provider server in use, the account's credentials and what the provider
// said about the account. In memory only.
class XtreamSession
{
public:
    static XtreamSession* instance();

    std::optional<QString> baseUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> epgUrl;
    std::optional<QDateTime> expiresAt;
    QString status;
    std::optional<int> maxConnections;
    std::optional<int> activeConnections;
    bool isTrial = false;
    // Signed in with a playlist: baseUrl is its address (a web address or a
    // file), with no user name or password, and what it holds is here. The
    // stream addresses below are then the playlist's own.
    std::shared_ptr<const PlaylistCatalogue> playlist;
    bool isPlaylist() const { return playlist != nullptr; }

    // Host trimmed and stripped of every trailing "/", user name trimmed,
    // password as typed. The account fields are left as they are.
    void configure(const QString& host, const QString& user, const QString& pass);
    void clear();

    // Which account this is, as a name for what is kept of it on disk: a
    // hash of the server and the user name (never the password). Empty when
    // signed out.
    QString accountKey() const;
    // The same server, user and password: what is built for one serves the
    // other (addresses in memory hold the password).
    bool sameAccount(const XtreamSession& other) const;

    // Stream URLs. Providers expect the credentials and ids unencoded in the
    // path; only what would end a path segment ("/", "?", "#", "%", a space,
    // control characters) is percent-encoded.
    QString liveUrl(const QString& streamId) const;
    QString movieUrl(const QString& streamId, const QString& ext) const;
    QString episodeUrl(const QString& episodeId, const QString& ext) const;
    // The panel's own guide of this account (a playlist: the first guide it names).
    QString xmltvUrl() const;
    // `start` is written in its own time zone as 2024-03-05:20-00.
    QString timeshiftUrl(const QString& streamId, const QDateTime& start, int minutes) const;

    // A stream URL as it may be kept on disk or sent elsewhere: without the
    // server and the account ("movie/77.mkv"); other addresses as they are.
    static QString withoutAccount(const QString& url);
    // The same, stripping this session's own server and account first.
    QString keptForm(const QString& url) const;
    // The kept form completed with this session's server and account.
    QString withAccount(const QString& kept) const;
    // A picture's address as it may be kept on disk or sent elsewhere: one on
    // this session's server loses the server ("/images/cover/7.jpg"); others
    // stay as they are. withServer() completes it again.
    QString keptPicture(const QString& url) const;
    QString withServer(const QString& kept) const;

private:
    // "USER/PASS" as the path of a stream address holds them.
    QString accountPath() const;
};

} // namespace velmora
