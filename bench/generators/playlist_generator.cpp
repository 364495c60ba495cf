/*
 * Builds a synthetic playlist as one string, entry by entry, from small word tables and a seeded
 * generator. Each entry first draws a country, genre, word and kind, then the kind picks the live,
 * movie or series layout. The draws share one state, so adding or moving one changes the entries
 * after it.
 */
#include "playlist_generator.h"

#include <array>

namespace velmora::bench {

namespace {

// A 64-bit xorshift generator: a state of 0 would give 0 for ever, so it has to start from another
// value.
struct Random
{
    std::uint64_t state;
    std::uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Gives 0 to n - 1; n must not be 0.
    size_t below(size_t n) { return size_t(next() % n); }
};

constexpr std::array kCountries{"UK", "US", "FR", "DE", "ES", "IT", "NL", "PL", "TR", "AR"};
constexpr std::array kGenres{"News",        "Sports",        "Movies",    "Kids", "Music",
                             "Documentary", "Entertainment", "Religious", "Local"};
constexpr std::array kWords{"Prime",  "One",     "Max",  "Cinema", "World",
                            "Star",   "Gold",    "Plus", "Action", "Family",
                            "Nature", "Classic", "Live", "Extra",  "Royal"};

} // namespace

// Zero or negative `entries` still append the header line.
void generatePlaylist(int entries, std::uint64_t seed, std::string& out)
{
    // The + 1 turns seed 0 into state 1 rather than the stuck 0.
    Random random{seed * 2654435761u + 1};
    const std::string host = "http://panel.example.com:8080";
    out += "#EXTM3U url-tvg=\"" + host + "/xmltv.php?username=user&password=pass\"\n";
    for (int i = 0; i < entries; ++i) {
        const std::string country = kCountries[random.below(kCountries.size())];
        const std::string genre = kGenres[random.below(kGenres.size())];
        const std::string word = kWords[random.below(kWords.size())];
        // 0 to 5 is a live channel, 6 to 8 a movie, 9 a series episode.
        const size_t kind = random.below(10);
        // The entry's position makes the id, so no two entries of one call share a stream address.
        const std::string id = std::to_string(100000 + i);
        if (kind < 6) {
            const std::string name = country + ": " + word + " " + genre + " " +
                                     std::to_string(i % 50 + 1) +
                                     (random.below(3) ? " HD" : " FHD");
            // Guide ids can repeat: 15 words, 9 genres, 50 numbers and 10 countries make 67,500 at
            // most.
            out += "#EXTINF:-1 tvg-id=\"" + word + genre + std::to_string(i % 50) + "." + country +
                   "\" tvg-name=\"" + name + "\" tvg-logo=\"http://logos.example.com/" + id +
                   ".png\" group-title=\"" + country + " | " + genre + "\"";
            if (random.below(4) == 0)
                out +=
                    " catchup=\"xc\" catchup-days=\"" + std::to_string(1 + random.below(7)) + "\"";
            out += "," + name + "\n" + host + "/live/user/pass/" + id + ".ts\n";
        } else if (kind < 9) {
            // Years run from 1970 to 2024.
            const std::string name = word + " " + kWords[random.below(kWords.size())] + " " +
                                     std::to_string(1970 + random.below(55));
            out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + name +
                   "\" tvg-logo=\"http://images.example.com/t/p/w600/" + id +
                   ".jpg\" group-title=\"VOD | " + country + " " + genre + "\"," + name + "\n" +
                   host + "/movie/user/pass/" + id + (random.below(2) ? ".mkv\n" : ".mp4\n");
        } else {
            const std::string show = word + " " + genre + " Story";
            // Seasons run from S01 to S06 and episodes from E00 to E19: draws of 1 and 7 give E07,
            // 0 and 7 give E17.
            const std::string name = show + " S0" + std::to_string(1 + random.below(6)) + " E" +
                                     (random.below(2) ? "0" : "1") +
                                     std::to_string(random.below(10));
            out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + name +
                   "\" tvg-logo=\"http://images.example.com/t/p/w600/s" + id +
                   ".jpg\" group-title=\"Series | " + country + "\"," + name + "\n" + host +
                   "/series/user/pass/" + id + ".mkv\n";
        }
    }
}

} // namespace velmora::bench
