/*
 * Builds a repeatable, made-up catalogue of channels, movies and shows from a seed and writes it
 * as JSON in the differing shapes that IPTV panels use. The constructor fills the lists once;
 * after that the methods read them. Each item carries a random `quirks` number whose bits choose
 * how its fields are written, so an item keeps its oddities from one answer to the next. Ids are a
 * base plus the position in the list, which turns lookups into index arithmetic. Movie and series
 * lists are kept as finished text in a cache behind a mutex, while guide programmes are drawn
 * again from seed, channel and day.
 */
#include "catalogue.h"

#include "json_out.h"
#include "random.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace velmora::peers {

namespace {

// With 18 adjectives and 18 nouns there are 324 pairs, the limit from which titleFor() adds a
// number to every title. Episode titles are picked from this list too, so changing it alters both.
constexpr std::array kAdjectives{"Silent", "Golden",   "Broken",   "Hidden", "Last",     "Crimson",
                                 "Frozen", "Electric", "Midnight", "Wild",   "Distant",  "Secret",
                                 "Iron",   "Velvet",   "Burning",  "Lonely", "Northern", "Paper"};
constexpr std::array kNouns{"Harbor",  "Signal",  "Empire",  "Garden",  "River",    "Horizon",
                            "Kingdom", "Orbit",   "Station", "Witness", "Frontier", "Echo",
                            "Canyon",  "Lantern", "Voyage",  "Circuit", "Meadow",   "Tide"};
// Movies and shows store a position in this list, not the text. The separators differ on purpose
// of variety: comma, slash, and both in one entry.
constexpr std::array kGenres{"Drama",
                             "Comedy",
                             "Action, Thriller",
                             "Drama, Crime / Thriller",
                             "Science Fiction",
                             "Documentary",
                             "Animation / Family",
                             "Horror",
                             "Romance, Drama",
                             ""};
constexpr std::array kPrefixes{"", "", "", "", "EN - ", "FR| ", "DE: "};
// Ids follow the position, starting at 1. The constructor compares against the text of the last
// entry to name its channels differently, so the two must change together.
constexpr std::array kLiveCategories{"News",  "Sports",        "Movies 24/7", "Kids",
                                     "Music", "Documentaries", "XXX Adult"};
constexpr std::array kVodCategories{"Action",   "Comedy",      "Drama",           "Family",
                                    "Horror",   "Documentary", "Science Fiction", "Romance",
                                    "Thriller", "Classics",    "New Releases",    "4K Movies"};
constexpr std::array kSeriesCategories{"Drama Series", "Comedy Series",      "Crime",
                                       "Kids Series",  "Documentary Series", "Reality",
                                       "Anime",        "Mini-Series"};
// Large panels repeat their genres per language or country.
constexpr std::array kRegions{"EN", "FR", "DE", "ES", "IT", "PT", "NL", "PL", "TR", "AR",
                              "RU", "SE", "NO", "DK", "FI", "GR", "RO", "HU", "CZ", "SK",
                              "HR", "RS", "BG", "UA", "IN", "PK", "BD", "CN", "JP", "KR",
                              "TH", "VN", "PH", "ID", "MY", "BR", "MX", "AF", "CA", "AU"};
// The position also decides a programme's description and whether it has a second title. Some
// names contain an ampersand or angle brackets, which XML output has to escape.
constexpr std::array kShowTitles{
    "Morning Briefing", "World Report",    "Match Day Live", "Cartoon Hour",     "Top 40 Countdown",
    "Nature's Secrets", "The Late Debate", "Cooking & Co",   "Weather <Update>", "Cinema Classics"};

// The number of draws depends on the outcomes: from index 324 on, the 20 per cent draw is skipped.
// Any change here shifts all later random values and so the rest of the catalogue. The number lies
// between 2 and 98; index 324 gives 324 % 97 + 2 = 35.
std::string titleFor(Random& random, int index)
{
    std::string name = kPrefixes[random.below(kPrefixes.size())];
    if (random.chance(50))
        name += "The ";
    name += kAdjectives[random.below(kAdjectives.size())];
    name += ' ';
    name += kNouns[random.below(kNouns.size())];
    // A number keeps large catalogues from repeating titles too often.
    if (index >= int(kAdjectives.size() * kNouns.size()) || random.chance(20))
        name += ' ' + std::to_string(index % 97 + 2);
    if (random.chance(15))
        name += " (" + std::to_string(1980 + random.below(45)) + ")";
    return name;
}

// The first names as they stand, then the same names per region: "FR | Drama".
template <size_t N> std::string categoryName(const std::array<const char*, N>& names, int index)
{
    // With the 12 movie names, index 1 is "Comedy". Index 25 gives region 25 / 12 - 1 = 1 and name
    // 25 % 12 = 1, so "FR | Comedy". After 40 regions the names start to repeat, from index 492
    // on, though the ids still differ.
    if (index < int(N))
        return names[size_t(index)];
    const size_t region = size_t(index / int(N) - 1) % kRegions.size();
    return std::string(kRegions[region]) + " | " + names[size_t(index) % N];
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Bits 3 and 4 both zero, one value in four, put two spaces before the name and one after it. The
// info answers write the name without this padding.
void writeName(JsonOut& json, const std::string& name, std::uint32_t quirks)
{
    const bool padded = ((quirks >> 3) & 0x3) == 0;
    json.str(padded ? "  " + name + " " : name);
}

// Most images are web addresses; some panels leave them out or send a path.
void writeImage(JsonOut& json, const char* key, const std::string& url, std::uint32_t quirks)
{
    // Bits 12 to 14 choose: 0 leaves the key out, 1 sends empty text, 2 a bare path, and the other
    // five values the real URL. This function writes the key itself so that it can leave it out.
    switch ((quirks >> 12) & 0x7) {
    case 0:
        return;
    case 1:
        json.key(key).str("");
        return;
    case 2:
        json.key(key).str("/images/missing.jpg");
        return;
    default:
        json.key(key).str(url);
    }
}

// `rating10` holds tenths: 73 goes out as the text "7.3", as the number 7.3, as empty text or not
// at all, depending on bits 1 and 2. An unrated title sends a zero instead, as text or number by
// bit 0.
void writeRating(JsonOut& json, int rating10, std::uint32_t quirks, bool unrated = false)
{
    if (unrated) {
        (quirks & 0x1) ? json.key("rating").str("0") : json.key("rating").real(0.0);
        return;
    }
    switch ((quirks >> 1) & 0x3) {
    case 0:
        json.key("rating").str(std::to_string(rating10 / 10) + "." + std::to_string(rating10 % 10));
        break;
    case 1:
        json.key("rating").real(rating10 / 10.0);
        break;
    case 2:
        json.key("rating").str("");
        break;
    default:
        break; // no rating at all
    }
}

// As panels of the most common family send it: the id as text, and the list
// of all the title's categories as numbers.
void writeCategoryId(JsonOut& json, int categoryId)
{
    json.key("category_id");
    // Category 0 means the title belongs to none, and both fields are sent empty. Category 105
    // gives "105" and [105].
    if (categoryId == 0) {
        json.str("");
        json.key("category_ids").beginArray().endArray();
        return;
    }
    json.str(std::to_string(categoryId));
    json.key("category_ids").beginArray().num(categoryId).endArray();
}

// None means no filter, while -1 is a filter that no item passes, as category ids start at 0.
// "105" gives 105; "12abc" stops after two characters, so it gives -1, as do plain words and
// numbers too large for int.
std::optional<int> parseCategory(const std::optional<std::string>& text)
{
    if (!text || text->empty()) // panels ignore an empty category
        return std::nullopt;
    try {
        size_t used = 0;
        const int value = std::stoi(*text, &used);
        return used == text->size() ? std::optional<int>(value) : std::optional<int>(-1);
    } catch (...) {
        return -1; // matches nothing
    }
}

} // namespace

// Bits 16 and 17 both set, one value in four, mean the channel has no guide id. Otherwise channel
// 1000 is "ch1000.velmora".
std::string LiveChannel::epgId() const
{
    if (((quirks >> 16) & 0x3) == 0x3)
        return {};
    return "ch" + std::to_string(id) + ".velmora";
}

// The same arguments give the same catalogue, because everything comes from one generator in a
// fixed order. Adding, removing or moving a draw changes all that follows. The seed is kept for
// programmes(), which starts generators of its own.
Catalogue::Catalogue(int titles, std::uint64_t seed, int categories, int channels) : m_seed(seed)
{
    Random random(seed);
    for (size_t i = 0; i < kLiveCategories.size(); ++i)
        m_live.push_back({int(i + 1), kLiveCategories[i]});
    // Zero or less selects the built-in names once each; a larger count makes categoryName()
    // repeat them per region.
    const int vodCount = categories > 0 ? categories : int(kVodCategories.size());
    for (int i = 0; i < vodCount; ++i)
        m_vod.push_back({100 + i, categoryName(kVodCategories, i)});
    const int seriesCount = categories > 0 ? categories : int(kSeriesCategories.size());
    for (int i = 0; i < seriesCount; ++i)
        m_series.push_back({200 + i, categoryName(kSeriesCategories, i)});

    // A large provider lists thousands of channels in one category; the rest
    // share what is left.
    const int liveCount = int(m_live.size());
    // Without a requested count each category gets 8 channels. For 20, the first gets (20 + 1) / 2
    // = 10 and the other six share 10: 10 / 6 = 1 each, and the remainder of 4 gives one more to
    // indexes 1 to 4. The shares add up to 20 again.
    const auto channelsIn = [&](int index) {
        if (channels <= 0)
            return 8;
        const int big = (channels + 1) / 2;
        if (index == 0)
            return big;
        const int rest = channels - big;
        return rest / (liveCount - 1) + (index - 1 < rest % (liveCount - 1) ? 1 : 0);
    };
    int channelId = 1000;
    for (int index = 0; index < liveCount; ++index) {
        const Category& category = m_live[size_t(index)];
        for (int i = 0; i < channelsIn(index); ++i) {
            const std::string name = category.name == "XXX Adult"
                                         ? "Late Night " + std::to_string(i + 1)
                                         : category.name + " " + std::to_string(i + 1) + " HD";
            // Ids run on across categories without gaps, which channel() relies on. The quirks
            // keep the low 32 bits of the draw.
            m_channels.push_back({channelId++, name, category.id, std::uint32_t(random.next())});
        }
    }

    m_movies.reserve(size_t(titles));
    for (int i = 0; i < titles; ++i) {
        const std::uint32_t quirks = std::uint32_t(random.next());
        // Category 0 leaves a few movies without one. The second draw happens just when the first
        // does not choose 0.
        int category = random.chance(3) ? 0 : m_vod[random.below(m_vod.size())].id;
        // A large panel has one category far bigger than the rest, as a
        // provider's "New Releases" is; the choice uses bits already drawn so
        // that the default catalogue stays as it was.
        if (category != 0 && categories > int(kVodCategories.size()) && (quirks >> 26) == 0)
            category = m_vod.front().id;
        // The parts of a braced list are evaluated from left to right, so title, rating, year and
        // genre are drawn in that order. The same values in an ordinary function call would have
        // no fixed order, and the result could differ between compilers.
        m_movies.push_back({10000 + i, titleFor(random, i), category, int(random.below(91)),
                            1960 + int(random.below(65)), int(random.below(kGenres.size())),
                            quirks});
    }
    // A third as many shows as movies, rounded down, but at least one: 100 titles give 33 shows
    // and 2 titles give 1.
    const int showCount = std::max(1, titles / 3);
    m_shows.reserve(size_t(showCount));
    for (int i = 0; i < showCount; ++i) {
        const std::uint32_t quirks = std::uint32_t(random.next());
        // Seasons run from 1 to 4 and episodes from 2 to 6. Both must stay single digits, because
        // episodeId() has one decimal place for each.
        m_shows.push_back({500 + i, titleFor(random, i), m_series[random.below(m_series.size())].id,
                           int(random.below(91)), 1990 + int(random.below(35)),
                           int(random.below(kGenres.size())), 1 + int(random.below(4)),
                           2 + int(random.below(5)), quirks});
    }
}

// Photos come as JPEG, logos as PNG, posters and covers as either.
std::string Catalogue::imageUrl(const char* kind, long long id) const
{
    // A string_view compares characters; comparing the raw pointers with == would compare
    // addresses. Posters and covers go by the id: 10001 is odd and gets .jpg, 10000 gets .png.
    const std::string_view name(kind);
    const bool jpeg =
        name == "backdrop" || name == "still" || ((name == "poster" || name == "cover") && id % 2);
    return m_imageBase + "/" + kind + "/" + std::to_string(id) + (jpeg ? ".jpg" : ".png");
}

const std::vector<Category>& Catalogue::categories(Kind kind) const
{
    return kind == Kind::Live ? m_live : kind == Kind::Vod ? m_vod : m_series;
}

// Valid while m_channels is neither reordered nor thinned out, since the id minus 1000 is taken as
// the position. An id outside the list gives null, which callers have to check.
const LiveChannel* Catalogue::channel(long long id) const
{
    const long long index = id - 1000;
    return index >= 0 && index < (long long)m_channels.size() ? &m_channels[size_t(index)]
                                                              : nullptr;
}

const Movie* Catalogue::movie(long long id) const
{
    const long long index = id - 10000;
    return index >= 0 && index < (long long)m_movies.size() ? &m_movies[size_t(index)] : nullptr;
}

// Show 512 is at position 12. The base must match the one the constructor uses.
const Show* Catalogue::show(long long id) const
{
    const long long index = id - 500;
    return index >= 0 && index < (long long)m_shows.size() ? &m_shows[size_t(index)] : nullptr;
}

// Packs the three numbers into decimal places: show 512, season 2, episode 3 gives 51200 + 20 + 3
// = 51223. An episode of 10 or more would spill into the season's digit. Season 0 holds the
// specials.
long long Catalogue::episodeId(int showId, int season, int episode)
{
    return (long long)showId * 100 + season * 10 + episode;
}

// Reverses episodeId(): 51223 gives 512, 2 and 3. Ids under 100 would have no show number and give
// none. Whether such a show or episode exists is not checked, so the caller has to look it up.
std::optional<std::tuple<int, int, int>> Catalogue::splitEpisodeId(long long id)
{
    if (id < 100)
        return std::nullopt;
    return std::make_tuple(int(id / 100), int(id / 10 % 10), int(id % 10));
}

std::string Catalogue::categoriesJson(Kind kind) const
{
    std::string out;
    JsonOut json(out);
    json.beginArray();
    for (const Category& category : categories(kind)) {
        json.beginObject();
        json.key("category_id").str(std::to_string(category.id));
        json.key("category_name").str(category.name);
        json.key("parent_id").num(0);
        json.endObject();
    }
    json.endArray();
    return out;
}

// Written anew on each call, unlike the movie and series lists. `num` counts the entries that pass
// the filter, so a channel can have different numbers in the full list and in its category's list.
std::string Catalogue::liveStreamsJson(const std::optional<std::string>& categoryId) const
{
    const auto category = parseCategory(categoryId);
    std::string out;
    JsonOut json(out);
    json.beginArray();
    int number = 1;
    for (const LiveChannel& channel : m_channels) {
        if (category && channel.categoryId != *category)
            continue;
        const std::uint32_t q = channel.quirks;
        json.beginObject();
        json.key("num").num(number++);
        json.key("name");
        writeName(json, channel.name, q);
        json.key("stream_type").str("live");
        json.key("stream_id").num(channel.id);
        writeImage(json, "stream_icon", imageUrl("logo", channel.id), q);
        json.key("epg_channel_id");
        // The key is already written, so exactly one value must follow in each branch. A missing
        // guide id is sent as null or as empty text, by bit 2.
        if (channel.epgId().empty())
            (q & 0x4) ? json.null() : json.str("");
        else
            json.str(channel.epgId());
        // Bits 9 and 10 choose a number, a text, or for 2 and 3 a key that appears just when there
        // is an archive. A reader must take a missing key as no archive.
        switch ((q >> 9) & 0x3) { // archive flag in the shapes panels use
        case 0:
            json.key("tv_archive").num(channel.archive() ? 1 : 0);
            break;
        case 1:
            json.key("tv_archive").str(channel.archive() ? "1" : "0");
            break;
        default:
            if (channel.archive())
                json.key("tv_archive").num(1);
            break;
        }
        json.key("tv_archive_duration").str(channel.archive() ? "3" : "0");
        json.key("added").str(std::to_string(1500000000 + channel.id));
        json.key("custom_sid");
        (q & 0x20) ? json.null() : json.str("");
        writeCategoryId(json, channel.categoryId);
        json.endObject();
    }
    json.endArray();
    return out;
}

// The lock is held while the list is built, so a second request for the same list waits and then
// finds it. The text is copied out before the lock is released. All unreadable category ids become
// -1 and share one entry.
std::string Catalogue::vodStreamsJson(const std::optional<std::string>& categoryId) const
{
    const auto category = parseCategory(categoryId);
    const std::string key = "vod:" + (category ? std::to_string(*category) : std::string("all"));
    std::lock_guard lock(m_cacheMutex);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.emplace(key, buildVodList(category)).first;
    return it->second;
}

std::string Catalogue::buildVodList(const std::optional<int>& category) const
{
    std::string out;
    // A rough size per movie, to avoid repeated growth of a large text. A wrong guess costs time
    // or memory but does not change the result.
    out.reserve(category ? 4096 : m_movies.size() * 330);
    JsonOut json(out);
    json.beginArray();
    int number = 1;
    for (const Movie& movie : m_movies) {
        if (category && movie.categoryId != *category)
            continue;
        const std::uint32_t q = movie.quirks;
        json.beginObject();
        json.key("num").num(number++);
        json.key("name");
        writeName(json, movie.name, q);
        json.key("stream_type").str("movie");
        json.key("stream_id").num(movie.id);
        writeImage(json, "stream_icon", imageUrl("poster", movie.id), q);
        writeRating(json, movie.rating10, q, movie.unrated());
        // Tenths on a scale of ten become a scale of five: 73 / 20.0 = 3.65. This field is always
        // sent, even when writeRating() leaves "rating" out.
        json.key("rating_5based").real(movie.unrated() ? 0 : movie.rating10 / 20.0);
        json.key("added").str(std::to_string(1600000000 + movie.id));
        writeCategoryId(json, movie.categoryId);
        // One value in four of bits 18 and 19 leaves the extension out of the list. vodInfoJson()
        // sends it for each known movie, so it can still be found there.
        if (((q >> 18) & 0x3) != 0)
            json.key("container_extension").str(movie.extension());
        json.key("custom_sid").str("");
        json.key("direct_source").str("");
        json.endObject();
    }
    json.endArray();
    return out;
}

std::string Catalogue::seriesJson(const std::optional<std::string>& categoryId) const
{
    const auto category = parseCategory(categoryId);
    // Both kinds of list share one cache map, and the prefix keeps their keys apart.
    const std::string key = "series:" + (category ? std::to_string(*category) : std::string("all"));
    std::lock_guard lock(m_cacheMutex);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.emplace(key, buildSeriesList(category)).first;
    return it->second;
}

std::string Catalogue::buildSeriesList(const std::optional<int>& category) const
{
    std::string out;
    out.reserve(category ? 4096 : m_shows.size() * 400);
    JsonOut json(out);
    json.beginArray();
    int number = 1;
    for (const Show& show : m_shows) {
        if (category && show.categoryId != *category)
            continue;
        const std::uint32_t q = show.quirks;
        json.beginObject();
        json.key("num").num(number++);
        json.key("name");
        writeName(json, show.name, q);
        json.key("series_id").num(show.id);
        writeImage(json, "cover", imageUrl("cover", show.id), q);
        json.key("plot").str("A story of " + lower(show.name) + ".");
        json.key("genre").str(kGenres[size_t(show.genre)]);
        json.key("releaseDate").str(std::to_string(show.year) + "-01-15");
        // Bits 8 and 9: 0 and 3 give a list with one image, 1 an empty list and 2 no key.
        // seriesInfoJson() sends the image regardless.
        switch ((q >> 8) & 0x3) {
        case 0:
        case 3:
            json.key("backdrop_path").beginArray().str(imageUrl("backdrop", show.id)).endArray();
            break;
        case 1:
            json.key("backdrop_path").beginArray().endArray();
            break;
        default:
            break; // absent
        }
        writeRating(json, show.rating10, q);
        writeCategoryId(json, show.categoryId);
        json.key("last_modified").str(std::to_string(1650000000 + show.id));
        json.endObject();
    }
    json.endArray();
    return out;
}

std::string Catalogue::vodInfoJson(long long id) const
{
    const Movie* movie = this->movie(id);
    std::string out;
    JsonOut json(out);
    // For an unknown id both members are empty arrays, while a known movie has objects there. A
    // reader has to allow for either type.
    if (!movie) {
        // Panels answer an unknown id with empty members rather than an error.
        json.beginObject().key("info").beginArray().endArray();
        json.key("movie_data").beginArray().endArray().endObject();
        return out;
    }
    const std::uint32_t q = movie->quirks;
    // Bits 21 to 23 all zero, one value in eight, write the date with slashes, as 1999/05/12
    // instead of 1999-05-12.
    const bool slashes = ((q >> 21) & 0x7) == 0;
    const int minutes = movie->extension() == "mkv" ? 5 : 1; // the media's real length
    json.beginObject().key("info").beginObject();
    json.key("name").str(movie->name);
    if ((q >> 20) & 0x1)
        json.key("movie_image").str(imageUrl("poster", movie->id));
    json.key("cover_big").str(imageUrl("cover", movie->id));
    json.key("backdrop_path").beginArray().str(imageUrl("backdrop", movie->id)).endArray();
    json.key("plot").str("In " + std::to_string(movie->year) + ", " + lower(movie->name) +
                         " changes everything. A film of " + kGenres[size_t(movie->genre)] + ".");
    // Both spellings of the date appear, on panels of the same family.
    json.key(((q >> 24) & 0x1) ? "release_date" : "releasedate")
        .str(std::to_string(movie->year) + (slashes ? "/05/12" : "-05-12"));
    // The running time from the metadata source, when it had one; the file's
    // own length is always there.
    switch ((q >> 5) & 0x3) {
    // The key is absent for 0, a numeric zero for 1, and the minutes as text for 2 and 3.
    case 0:
        break;
    case 1:
        json.key("episode_run_time").num(0);
        break;
    default:
        json.key("episode_run_time").str(std::to_string(minutes));
    }
    // Five minutes give 300 and "00:05:00". The text below has a fixed zero before the minutes, so
    // it holds for lengths under ten minutes.
    json.key("duration_secs").num(minutes * 60);
    json.key("duration").str("00:0" + std::to_string(minutes) + ":00");
    json.key("genre").str(kGenres[size_t(movie->genre)]);
    writeRating(json, movie->rating10, q, movie->unrated());
    json.key("cast").str("Ada North, Ben Lake");
    json.key("director").str("C. Rivers");
    json.endObject();
    json.key("movie_data").beginObject();
    json.key("stream_id").num(movie->id);
    json.key("name").str(movie->name);
    json.key("added").str(std::to_string(1600000000 + movie->id));
    json.key("container_extension").str(movie->extension());
    writeCategoryId(json, movie->categoryId);
    json.endObject().endObject();
    return out;
}

// Writes the season summaries, then the show's details, then its episodes. Calls to `json` must
// stay in document order, since the text is produced as they are made.
std::string Catalogue::seriesInfoJson(long long id) const
{
    const Show* show = this->show(id);
    std::string out;
    JsonOut json(out);
    if (!show) {
        // What panels answer for an id they do not have: every field null
        // and no episodes at all.
        json.beginObject().key("seasons").beginArray().endArray();
        json.key("info").beginObject();
        for (const char* key :
             {"name", "cover", "plot", "cast", "director", "genre", "releaseDate", "last_modified",
              "rating", "backdrop_path", "youtube_trailer", "episode_run_time", "category_id"})
            json.key(key).null();
        json.key("rating_5based").num(0);
        json.endObject().endObject();
        return out;
    }
    const std::uint32_t q = show->quirks;
    json.beginObject().key("seasons").beginArray();
    for (int s = 1; s <= show->seasons; ++s) {
        json.beginObject()
            .key("season_number")
            .num(s)
            .key("name")
            .str("Season " + std::to_string(s));
        json.key("episode_count").num(show->episodesPerSeason).endObject();
    }
    json.endArray();
    json.key("info").beginObject();
    json.key("name").str(show->name);
    json.key("cover").str(imageUrl("cover", show->id));
    json.key("plot").str("A story of " + lower(show->name) + ".");
    json.key(((q >> 24) & 0x1) ? "releasedate" : "releaseDate")
        .str(std::to_string(show->year) + "-09-01");
    json.key("genre").str(kGenres[size_t(show->genre)]);
    json.key("backdrop_path").beginArray().str(imageUrl("backdrop", show->id)).endArray();
    writeRating(json, show->rating10, q);
    json.endObject();
    // Writes one season as an array and leaves the key to the caller, because the two layouts
    // below place seasons differently. Season 0 takes its length from specials().
    const auto season = [&](int s) {
        const int count = s == 0 ? show->specials() : show->episodesPerSeason;
        json.beginArray();
        for (int e = 1; e <= count; ++e) {
            const long long episodeId = Catalogue::episodeId(show->id, s, e);
            json.beginObject();
            json.key("id").str(std::to_string(episodeId));
            // Odd episodes send a number and even ones text, here and for duration_secs, so a
            // reader meets both types within one season.
            json.key("episode_num");
            (e % 2) ? json.num(e) : json.str(std::to_string(e));
            // The word depends on show and episode, not on the season: for show 512, episode 1,
            // (512 + 1) % 18 = 9 gives "Episode 1: Wild" in each season.
            json.key("title").str((s == 0 ? std::string("Special ") : std::string("Episode ")) +
                                  std::to_string(e) + ": " +
                                  kAdjectives[size_t((show->id + e) % kAdjectives.size())]);
            json.key("container_extension").str(show->extension());
            json.key("season").num(s);
            json.key("info").beginObject();
            json.key("movie_image").str(imageUrl("still", episodeId));
            json.key("plot").str(
                (s == 0 ? std::string("Special ") : "Season " + std::to_string(s) + ", episode ") +
                std::to_string(e) + " of " + show->name + ".");
            json.key("duration_secs");
            (e % 2) ? json.num(20) : json.str("20");
            json.key("duration").str("00:00:20");
            json.endObject();
            json.endObject();
        }
        json.endArray();
    };
    if (show->specials() > 0) {
        // Seasons 0, 1, … : the panel's JSON encoder writes a list of lists.
        json.key("episodes").beginArray();
        // In this layout a season is known by its position alone, so the loop must begin at 0 and
        // skip none.
        for (int s = 0; s <= show->seasons; ++s)
            season(s);
        json.endArray();
    } else {
        json.key("episodes").beginObject();
        // Some panels list seasons out of order; the client sorts them.
        for (int k = 0; k < show->seasons; ++k) {
            // With bit 25 set, a show of three seasons is written as 3, 2, 1. The keys name the
            // seasons, so the order carries no meaning.
            const int s = ((q >> 25) & 0x1) ? show->seasons - k : k + 1;
            json.key(std::to_string(s));
            season(s);
        }
        json.endObject();
    }
    json.endObject();
    return out;
}

// Returns the programmes that overlap the span from `from` up to but not including `to`, in
// seconds. Whole days are generated and then filtered, so two overlapping requests agree on the
// programmes they share.
std::vector<Programme> Catalogue::programmes(const LiveChannel& channel, std::int64_t from,
                                             std::int64_t to) const
{
    std::vector<Programme> result;
    constexpr std::int64_t day = 86400;
    // The texts hold ampersands, quotes, angle brackets and two-byte UTF-8 letters, which an XML
    // writer has to escape or pass on intact.
    const std::array descriptions{
        std::string("Live coverage & analysis from our studio."),
        std::string("Today's episode: \"Caf\xc3\xa9 culture\" in M\xc3\xbcnchen & Z\xc3\xbcrich."),
        std::string("Highlights, interviews <and> more."),
        std::string("A look at the week's top stories.")};
    // The last channel's programmes last a few minutes, so that scheduled
    // recordings can be tried in real time.
    const bool shortProgrammes = !m_channels.empty() && channel.id == m_channels.back().id;
    // Rounds down to the start of the day: 100000 / 86400 is 1, so generation begins at 86400 even
    // though earlier programmes are filtered out.
    for (std::int64_t dayStart = (from / day) * day; dayStart < to; dayStart += day) {
        // Each channel and day has its own generator, so a day can be produced without the days
        // before it.
        Random random(m_seed ^ (std::uint64_t(channel.id) << 20) ^ std::uint64_t(dayStart));
        for (std::int64_t start = dayStart; start < dayStart + day;) {
            // Two to four minutes on the last channel, otherwise 30, 60 or 90 minutes. The next
            // line cuts a programme at midnight, so none crosses into a day that is drawn
            // separately.
            const std::int64_t length =
                shortProgrammes ? 60 * (2 + random.below(3)) : 1800 * (1 + random.below(3));
            const std::int64_t stop = std::min(start + length, dayStart + day);
            if (stop > from && start < to) {
                const size_t pick = random.below(kShowTitles.size());
                Programme programme{
                    start, stop, kShowTitles[pick], {}, descriptions[pick % descriptions.size()]};
                if (pick % 3 == 0)
                    programme.altTitle = "Titre " + std::to_string(pick);
                result.push_back(std::move(programme));
            } else {
                // A skipped programme still uses up the draw for its title. Without it, the
                // lengths and titles that follow would depend on the requested span.
                random.below(kShowTitles.size());
            }
            start = stop;
        }
    }
    return result;
}

// Returns up to ten pairs of id and name, the first matches in catalogue order, ignoring upper and
// lower case. An empty query is found in any name and so yields the first ten titles.
std::vector<std::pair<std::string, std::string>>
Catalogue::searchTitles(bool series, const std::string& query) const
{
    std::vector<std::pair<std::string, std::string>> hits;
    const std::string needle = lower(query);
    auto consider = [&](long long imdb, const std::string& name) {
        if (hits.size() < 10 && lower(name).find(needle) != std::string::npos) {
            char id[16];
            // Movie 10000 becomes "tt1010000" and show 512 "tt5000512"; the different bases keep
            // the two kinds apart. snprintf does not write past the buffer, which has room for 15
            // characters and the closing zero.
            std::snprintf(id, sizeof id, "tt%07lld", imdb);
            hits.emplace_back(id, name);
        }
    };
    if (series) {
        for (const Show& show : m_shows)
            consider(5000000 + show.id, show.name);
    } else {
        for (const Movie& movie : m_movies)
            consider(1000000 + movie.id, movie.name);
    }
    return hits;
}

std::string base64(const std::string& bytes)
{
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 = 2 groups, so 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Testing i + 2 against the size avoids size() - 2, which would wrap round to a huge number
    // for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8 matter where char is signed: a byte above 127 would otherwise turn
        // negative and overwrite the higher bits. The 24 bits are then cut into four groups of
        // six, so "Man" gives "TWFu".
        const std::uint32_t n = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) |
                                std::uint8_t(bytes[i + 2]);
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One byte left over gives two characters and two signs of padding, two bytes give three and
    // one: "M" becomes "TQ==" and "Ma" becomes "TWE=". When the length is a multiple of three,
    // including zero, nothing is added.
    if (i < bytes.size()) {
        std::uint32_t n = std::uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= std::uint8_t(bytes[i + 1]) << 8;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace velmora::peers
