#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora::peers {

struct Category
{
    int id;
    std::string name;
};

// Each item carries `quirks`, random bits that choose how a real panel would
// have sent it: ids as numbers or strings, ratings as text, numbers or
// nothing, missing keys, padded names.
struct LiveChannel
{
    int id;
    std::string name;
    int categoryId;
    std::uint32_t quirks;
    std::string epgId() const; // empty: the channel has no guide id
    bool archive() const { return quirks & 0x100; }
};

struct Movie
{
    int id;
    std::string name;
    int categoryId; // 0: none
    int rating10;   // rating times ten
    int year;
    int genre;
    std::uint32_t quirks;
    std::string extension() const { return (quirks & 0x800) ? "mkv" : "mp4"; }
    // Panels write 0 where their metadata source had no rating.
    bool unrated() const { return ((quirks >> 27) & 0x7) == 0; }
};

struct Show
{
    int id;
    std::string name;
    int categoryId;
    int rating10;
    int year;
    int genre;
    int seasons;
    int episodesPerSeason;
    std::uint32_t quirks;
    std::string extension() const { return (quirks & 0x800) ? "mkv" : "mp4"; }
    // Specials, as season 0, before the numbered seasons; none for most.
    int specials() const { return ((quirks >> 28) & 0x3) == 0 ? 1 + int((quirks >> 30) & 0x1) : 0; }
};

struct Programme
{
    std::int64_t start; // seconds since the epoch
    std::int64_t stop;
    std::string title;
    std::string altTitle; // a second title in another language, or empty
    std::string description;
};

enum class Kind { Live, Vod, Series };

// The generated catalogue: the same seed and size always give the same items.
class Catalogue
{
public:
    // `categories` movie and series categories each; 0 keeps the usual 12 and 8.
    // `channels` live channels, half of them in the first live category; 0
    // keeps the usual eight in each.
    Catalogue(int titles, std::uint64_t seed, int categories = 0, int channels = 0);

    const std::vector<Category>& categories(Kind kind) const;
    const std::vector<LiveChannel>& channels() const { return m_channels; }
    const std::vector<Movie>& movies() const { return m_movies; }
    const std::vector<Show>& shows() const { return m_shows; }
    const LiveChannel* channel(long long id) const;
    const Movie* movie(long long id) const;
    const Show* show(long long id) const;

    // Episode ids encode their series, season and number.
    static long long episodeId(int showId, int season, int episode);
    static std::optional<std::tuple<int, int, int>> splitEpisodeId(long long id);

    // Provider answers, as JSON text.
    std::string categoriesJson(Kind kind) const;
    std::string liveStreamsJson(const std::optional<std::string>& categoryId) const;
    std::string vodStreamsJson(const std::optional<std::string>& categoryId) const;
    std::string seriesJson(const std::optional<std::string>& categoryId) const;
    std::string vodInfoJson(long long id) const;
    std::string seriesInfoJson(long long id) const;
    // The channel's programmes overlapping [from, to).
    std::vector<Programme> programmes(const LiveChannel& channel, std::int64_t from,
                                      std::int64_t to) const;

    // Where the answers point pictures: the server's own image routes once it
    // listens; before that (and for benchmarks) a host that does not exist.
    // Set before the first answer is built.
    void setImageBase(std::string base) { m_imageBase = std::move(base); }
    std::string imageUrl(const char* kind, long long id) const;

    // Metadata-catalogue ids ("tt" and seven digits) of titles containing `query`.
    std::vector<std::pair<std::string, std::string>> searchTitles(bool series,
                                                                  const std::string& query) const;

private:
    std::string buildVodList(const std::optional<int>& category) const;
    std::string buildSeriesList(const std::optional<int>& category) const;

    std::uint64_t m_seed;
    std::string m_imageBase = "http://images.invalid";
    std::vector<Category> m_live, m_vod, m_series;
    std::vector<LiveChannel> m_channels;
    std::vector<Movie> m_movies;
    std::vector<Show> m_shows;
    // The whole-catalogue answers are large; build each once.
    mutable std::mutex m_cacheMutex;
    mutable std::map<std::string, std::string> m_cache;
};

std::string base64(const std::string& bytes);

} // namespace velmora::peers
