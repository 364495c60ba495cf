#pragma once

#include "core/net/http_client.h"
#include "playlist_catalogue.h"

#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <qcorotask.h>

namespace velmora {

// Reads a playlist from its address, a web address or a file, and makes its
// catalogue. The text is read as it arrives, on a worker: a playlist of a
// hundred megabytes neither stops the interface nor sits in memory twice.
class PlaylistService
{
public:
    static PlaylistService* instance();
    PlaylistService();

    static constexpr std::chrono::seconds kConnectTimeout{20};
    static constexpr std::chrono::seconds kReceiveTimeout{60};
    static constexpr qint64 kMaxBytes = 1024LL * 1024 * 1024;

    // Fails with a UserError whose text is shown as it stands: kNotAPlaylist,
    // kUnreachable, kRefused (the server answered with an error), kNoFile, or
    // that it is larger than kMaxBytes.
    QCoro::Task<std::shared_ptr<const PlaylistCatalogue>> load(QString address,
                                                               QPointer<QObject> abandonWith = {});

    // "http(s)://…" as it stands, "file://…" and a typed path as a file; a
    // path the user typed may start with "~/". Empty for what is neither.
    static QString normalised(const QString& typed);
    static bool isFile(const QString& address) { return address.startsWith(u"file://"); }
    // What the saved logins and the server list call the playlist: its
    // host, or its file's name.
    static QString titleOf(const QString& address);

    static constexpr const char* kNotAPlaylist = "This is not an M3U playlist";
    static constexpr const char* kUnreachable =
        "Cannot reach the playlist. Check its address and your connection.";
    static constexpr const char* kRefused =
        "The server refused this playlist address. Check the address.";
    static constexpr const char* kNoFile = "This playlist file cannot be read.";

private:
    QCoro::Task<std::shared_ptr<const PlaylistCatalogue>> download(QUrl url,
                                                                   QPointer<QObject> abandonWith);
    HttpClient m_client;
};

} // namespace velmora
