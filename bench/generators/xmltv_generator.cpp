#include "xmltv_generator.h"

#include <array>
#include <ctime>

namespace velmora::bench {

namespace {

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
    size_t below(size_t n) { return size_t(next() % n); }
};

constexpr std::array kTitles{"Evening News",        "Football: Derby Day",
                             "Cooking &amp; Co",    "Planet &lt;Earth&gt;",
                             "Caf&#233; Society",   "The Late Show",
                             "Kids&#x2019; Corner", "Weather",
                             "Documentary: Oceans", "Movie: The Long Road Home"};
constexpr std::array kSentences{
    "A gripping look at the events that shaped the week, with guests from around the world. ",
    "Our reporters travel from M\xc3\xbcnchen to Z\xc3\xbcrich &amp; back again. ",
    "Highlights, interviews and analysis &#8212; all in one hour. ",
    "Rated 12+ for mild peril &amp; \"strong\" language. ",
    "Stars Ada North, Ben Lake and the Orchestra of the Northern Lights. "};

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
    const std::int64_t end = shape.startSeconds + std::int64_t(shape.days) * 86400;
    for (int c = 0; c < shape.channels; ++c) {
        for (std::int64_t start = shape.startSeconds; start < end;) {
            const std::int64_t stop = start + 900 * std::int64_t(1 + random.below(8));
            out += "  <programme start=\"";
            stamp(start, out);
            out += "\" stop=\"";
            stamp(stop, out);
            out += "\" channel=\"c" + std::to_string(c) + ".bench\">\n";
            const size_t kind = random.below(10);
            if (kind == 0)
                out += "    <title lang=\"en\"><![CDATA[Live & <Uncut>]]></title>\n";
            else
                out += std::string("    <title lang=\"en\">") +
                       kTitles[random.below(kTitles.size())] + "</title>\n";
            if (kind == 1)
                out += "    <title lang=\"fr\">Titre &#233;tranger</title>\n";
            out += "    <sub-title>Episode " + std::to_string(random.below(40)) + "</sub-title>\n";
            out += "    <desc lang=\"en\">";
            const size_t sentences = 1 + random.below(4);
            for (size_t s = 0; s < sentences; ++s)
                out += kSentences[random.below(kSentences.size())];
            out += "</desc>\n    <category lang=\"en\">General</category>\n";
            out += "    <rating system=\"FSK\"><value>12</value></rating>\n  </programme>\n";
            start = stop;
        }
    }
    out += "</tv>\n";
}

} // namespace velmora::bench
