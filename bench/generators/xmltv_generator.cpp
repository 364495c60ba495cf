/*
 * Builds a synthetic TV guide as XML text whose bytes depend only on the shape passed in, so equal
 * shapes give equal input to a benchmark. The text grows front to back: the header, the channels,
 * then for each channel an unbroken chain of programmes. Two kinds of random stream feed it: one
 * seeded from the shape picks titles, lengths and variants, and a separate short-lived one writes
 * each description. Both draw words from one shared table, which is built on the first call and
 * only read afterwards.
 */
#include "xmltv_generator.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string_view>
#include <vector>

namespace velmora::bench {

namespace {

// A SplitMix64 generator: the state moves on by a fixed odd step, wrapping on overflow, and the
// output is a scrambled copy of it. Any seed works, zero included, and the same seed gives the
// same sequence.
struct Random
{
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must not be zero, since the remainder would divide by it.
    size_t below(size_t n) { return size_t(next() % n); }
};

// The commonest English words first; the rest of the vocabulary is made of
// syllables. Words are drawn with the frequencies of natural text (rank r
// about 1/r as often as the first), so that descriptions compress the way
// real ones do, about three to one, rather than to nothing.
constexpr std::array kCommonWords{
    "the",    "of",    "and",     "a",      "to",    "in",   "is",      "his",   "with",
    "her",    "for",   "on",      "as",     "at",    "by",   "from",    "their", "an",
    "this",   "who",   "after",   "when",   "new",   "into", "must",    "two",   "family",
    "while",  "finds", "years",   "life",   "world", "old",  "home",    "first", "young",
    "team",   "last",  "city",    "love",   "story", "help", "friends", "takes", "series",
    "season", "final", "against", "secret", "night"};
constexpr std::array kSyllables{"ka",  "lo",  "ren", "mar", "tis", "vel", "an",  "dor",
                                "pe",  "sun", "ri",  "bel", "co",  "ta",  "min", "gra",
                                "hol", "ve",  "sto", "ne",  "lin", "ber", "ga",  "mon",
                                "tra", "si",  "ul",  "qua", "zen", "fo"};
// Texts real guides carry: entities, numeric references and raw UTF-8.
constexpr std::array kSpecialWords{
    "&amp;",     "M\xc3\xbcnchen", "&#8212;",       "&quot;live&quot;",
    "caf&#233;", "Z\xc3\xbcrich",  "&lt;uncut&gt;", "12+"};

class Vocabulary
{
public:
    Vocabulary()
    {
        // A fixed seed, apart from the shape's, so guides of every seed share the same words.
        Random random{42};
        for (const char* word : kCommonWords)
            m_words.emplace_back(word);
        // Repeats are kept: about a third of these words have one syllable and there are just 30
        // syllables, so many words hold several ranks.
        while (m_words.size() < 3000) {
            std::string word;
            const size_t syllables = 1 + random.below(3);
            for (size_t s = 0; s < syllables; ++s)
                word += kSyllables[random.below(kSyllables.size())];
            m_words.push_back(word);
        }
        double total = 0;
        // Running sums of 1/rank: 1, 1.5, 1.83 and so on. They must rise for the binary search in
        // draw, and ranks start at 1 to avoid dividing by zero.
        for (size_t rank = 1; rank <= m_words.size(); ++rank)
            m_cumulative.push_back(total += 1.0 / double(rank));
    }

    const std::string& draw(Random& random) const
    {
        // The top 53 bits make a fraction from 0 up to but not including 1, scaled to the last
        // sum. A value of 1.2 lies above 1 and below 1.5, so it picks index 1, "of".
        const double at = double(random.next() >> 11) / double(1ull << 53) * m_cumulative.back();
        const size_t rank = size_t(std::lower_bound(m_cumulative.begin(), m_cumulative.end(), at) -
                                   m_cumulative.begin());
        return m_words[std::min(rank, m_words.size() - 1)];
    }

private:
    std::vector<std::string> m_words;
    std::vector<double> m_cumulative;
};

// Changes ASCII lower-case letters only, so a word that begins with an entity or a digit stays as
// it is. wordStart must be the length of the text before the word was appended.
void capitalizeLast(std::string& out, size_t wordStart)
{
    if (wordStart < out.size() && out[wordStart] >= 'a' && out[wordStart] <= 'z')
        out[wordStart] = char(out[wordStart] - 'a' + 'A');
}

// A show's name: a few capitalised words, now and then with an entity.
std::string showTitle(const Vocabulary& words, Random& random)
{
    std::string title;
    const size_t count = 1 + random.below(4);
    for (size_t w = 0; w < count; ++w) {
        if (w)
            title += random.below(12) == 0 ? " &amp; " : " ";
        const size_t start = title.size();
        title += words.draw(random);
        capitalizeLast(title, start);
    }
    if (random.below(10) == 0)
        title += ": Caf&#233; Edition";
    return title;
}

// An episode's description: sentences of natural-looking text. Drawn from
// a seed of its own, so that an episode shown again repeats its text, as
// guides do.
void description(const Vocabulary& words, std::uint64_t seed, std::string& out)
{
    // A local generator leaves the caller's stream alone, so the length of a description cannot
    // shift the schedule that follows.
    Random random{seed};
    const size_t sentences = 1 + random.below(4);
    for (size_t s = 0; s < sentences; ++s) {
        const size_t length = 6 + random.below(14);
        for (size_t w = 0; w < length; ++w) {
            const size_t start = out.size();
            if (random.below(40) == 0)
                out += kSpecialWords[random.below(kSpecialWords.size())];
            else
                out += words.draw(random);
            if (w == 0)
                capitalizeLast(out, start);
            // The last word takes the full stop: with length 6, w = 5 fails 6 < 6. Each sentence
            // therefore ends in a space, the final one too.
            out += w + 1 < length ? (random.below(9) == 0 ? ", " : " ") : ". ";
        }
    }
}

// Appends the time in UTC whatever the machine's time zone, which is why the offset can be a
// literal: 1700000000 gives "20231114221320 +0000".
void stamp(std::int64_t seconds, std::string& out)
{
    const std::time_t time = seconds;
    std::tm tm{};
    gmtime_r(&time, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S +0000", &tm);
    out += buffer;
}

} // namespace

void generateGuide(const GuideShape& shape, std::string& out)
{
    static const Vocabulary words;
    // One stream serves all channels in turn, so adding or removing a draw changes everything
    // generated after it.
    Random random{shape.seed};
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv source-info-name=\"bench\" generator-info-name=\"velmora-bench\">\n";
    for (int c = 0; c < shape.channels; ++c) {
        out += "  <channel id=\"c" + std::to_string(c) +
               ".bench\">\n    <display-name lang=\"en\">"
               "Channel " +
               std::to_string(c) + " HD</display-name>\n    <icon src=\"http://logos/" +
               std::to_string(c) + ".png\"/>\n  </channel>\n";
    }
    out += "  <!-- programmes follow -->\n";
    // Programmes must start before this moment but may run past it, by up to 105 minutes. The cast
    // makes the product 64-bit.
    const std::int64_t end = shape.startSeconds + std::int64_t(shape.days) * 86400;
    constexpr size_t kShows = 16;
    for (int c = 0; c < shape.channels; ++c) {
        std::vector<std::string> shows;
        for (size_t s = 0; s < kShows; ++s)
            shows.push_back(showTitle(words, random));
        for (std::int64_t start = shape.startSeconds; start < end;) {
            // A quarter of an hour to two hours, never zero, so the loop always advances.
            const std::int64_t stop = start + 900 * std::int64_t(1 + random.below(8));
            out += "  <programme start=\"";
            stamp(start, out);
            out += "\" stop=\"";
            stamp(stop, out);
            out += "\" channel=\"c" + std::to_string(c) + ".bench\">\n";
            const size_t show = random.below(kShows), episode = random.below(40);
            // Of ten kinds, 0 replaces the show's title with a CDATA one, 1 adds a second title in
            // French, and the rest keep the single title.
            const size_t kind = random.below(10);
            if (kind == 0)
                out += "    <title lang=\"en\"><![CDATA[Live & <Uncut>]]></title>\n";
            else
                out += "    <title lang=\"en\">" + shows[show] + "</title>\n";
            if (kind == 1)
                out += "    <title lang=\"fr\">Titre &#233;tranger</title>\n";
            out += "    <sub-title>Episode " + std::to_string(episode) + "</sub-title>\n";
            out += "    <desc lang=\"en\">";
            // Channel, show and episode get separate ranges in the seed: episodes stay below 64
            // and shows below 64, so no two combinations in a guide collide. Channel 2, show 3,
            // episode 5 adds 8192 + 192 + 5 = 8389.
            description(
                words, shape.seed * 1'000'003 + std::uint64_t(c) * 4096 + show * 64 + episode, out);
            out += "</desc>\n    <category lang=\"en\">General</category>\n";
            out += "    <rating system=\"FSK\"><value>12</value></rating>\n  </programme>\n";
            start = stop;
        }
    }
    out += "</tv>\n";
}

} // namespace velmora::bench
