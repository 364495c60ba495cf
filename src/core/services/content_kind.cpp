/*
 * Constant tables pair enum values with their texts, and two templates search them from either
 * side, so writing and reading a kind use the same row. The tables are separate because the
 * spelling depends on the use: a movie is "vod" as a kind but "movie" as a progress entry.
 * Changing a text here makes values stored under the old one unreadable.
 */
#include "content_kind.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

// Linear search; a value with no row gives a null QString, as
// progressKindText(ContentKind::Channel) does.
template <typename Enum, size_t N>
QString textOf(const std::array<std::pair<Enum, const char16_t*>, N>& names, Enum value)
{
    for (const auto& [kind, text] : names)
        if (kind == value)
            return QString::fromUtf16(text);
    return {};
}

// The match is exact and case-sensitive: "vod" gives Movie from kKindNames, while "VOD" or an
// empty text gives none.
template <typename Enum, size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, const char16_t*>, N>& names,
                            QStringView text)
{
    for (const auto& [kind, name] : names)
        if (text == QStringView(name))
            return kind;
    return std::nullopt;
}

constexpr std::array<std::pair<ContentKind, const char16_t*>, 3> kKindNames{{
    {ContentKind::Channel, u"channel"},
    {ContentKind::Movie, u"vod"},
    {ContentKind::Series, u"series"},
}};

constexpr std::array<std::pair<ContentKind, const char16_t*>, 2> kProgressNames{{
    {ContentKind::Movie, u"movie"},
    {ContentKind::Series, u"series"},
}};

constexpr std::array<std::pair<PlaybackKind, const char16_t*>, 5> kPlaybackNames{{
    {PlaybackKind::Live, u"live"},
    {PlaybackKind::Catchup, u"catchup"},
    {PlaybackKind::Movie, u"vod"},
    {PlaybackKind::Episode, u"episode"},
    {PlaybackKind::Recording, u"recording"},
}};

constexpr std::array<std::pair<LockKind, const char16_t*>, 4> kLockNames{{
    {LockKind::LiveCategory, u"live"},
    {LockKind::MovieCategory, u"vod"},
    {LockKind::SeriesCategory, u"series"},
    {LockKind::Channel, u"channel"},
}};

} // namespace

QString kindText(ContentKind kind)
{
    return textOf(kKindNames, kind);
}

std::optional<ContentKind> kindFromText(QStringView text)
{
    return valueOf(kKindNames, text);
}

QString progressKindText(ContentKind kind)
{
    return textOf(kProgressNames, kind);
}

std::optional<ContentKind> progressKindFromText(QStringView text)
{
    return valueOf(kProgressNames, text);
}

QString playbackText(PlaybackKind kind)
{
    return textOf(kPlaybackNames, kind);
}

std::optional<PlaybackKind> playbackFromText(QStringView text)
{
    return valueOf(kPlaybackNames, text);
}

QString lockText(LockKind kind)
{
    return textOf(kLockNames, kind);
}

LockKind categoryLock(ContentKind kind)
{
    switch (kind) {
    case ContentKind::Movie:
        return LockKind::MovieCategory;
    case ContentKind::Series:
        return LockKind::SeriesCategory;
    case ContentKind::Channel:
        // Channel leaves the switch for the shared return below it; without a default label,
        // compilers can warn when a new kind is left out.
        break;
    }
    return LockKind::LiveCategory;
}

} // namespace velmora
