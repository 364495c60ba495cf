#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmora {

// What a title, a library entry or a playback is. The store file, the cloud
// library, stored progress keys and addresses spell these as text; the
// texts are read and written here and nowhere else.
namespace Content {
Q_NAMESPACE
QML_NAMED_ELEMENT(Content)

enum class Kind { Channel, Movie, Series };
Q_ENUM_NS(Kind)
} // namespace Content

using ContentKind = Content::Kind;

// What the player plays: a live channel, a programme from catch-up, a movie
// or an episode of a series.
enum class PlaybackKind { Live, Catchup, Movie, Episode, Recording };

// What a parental lock is on: a provider category of channels, of movies or
// of series, or one channel.
enum class LockKind { LiveCategory, MovieCategory, SeriesCategory, Channel };

// Favourites, recent channels, collections, addresses and search hits:
// "channel", "vod" (a movie) or "series".
QString kindText(ContentKind kind);
std::optional<ContentKind> kindFromText(QStringView text);

// A continue-watching entry: "movie" or "series" (a channel has none).
QString progressKindText(ContentKind kind);
std::optional<ContentKind> progressKindFromText(QStringView text);

// The player's "type": "live", "catchup", "vod" or "episode".
QString playbackText(PlaybackKind kind);
std::optional<PlaybackKind> playbackFromText(QStringView text);

// The lock kind as lock keys spell it: "live", "vod", "series" or "channel".
QString lockText(LockKind kind);
// The lock on a provider category of that kind of content.
LockKind categoryLock(ContentKind kind);

} // namespace velmora
