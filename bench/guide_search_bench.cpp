// Searching the guide for what is on, beside a baseline measured in the same
// run over the same titles:
//   the title index's answer  vs  a plain substring scan over every programme's title
//   the search page's whole answer ("On TV" cards, grouped)  vs  a 60 Hz frame
// and what building the index costs: its time beside the guide's parse, and its memory.
// Usage: guide_search_bench [--channels N] [--days D]
#include "alternated_timing.h"
#include "core/catalogue_index/index_rows.h"
#include "core/xmltv/title_index.h"
#include "core/xmltv/xmltv_parse.h"
#include "features/search/screens/on_tv_hits.h"
#include "xmltv_generator.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace velmora;

int main(int argc, char** argv)
{
    int channels = 1600, days = 7;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--channels") && i + 1 < argc)
            channels = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--days") && i + 1 < argc)
            days = std::atoi(argv[++i]);
    }
    const std::int64_t start = QDateTime::currentSecsSinceEpoch() - 86400;
    std::string xml;
    bench::generateGuide({channels, days, start, 1}, xml);
    std::shared_ptr<xmltv::Guide> guide;
    const double parse = bench::seconds(
        [&] { guide = std::make_shared<xmltv::Guide>(xmltv::parseXmltvBuffer(xml, 0)); });
    xml = {};
    size_t programmes = 0;
    for (const auto& [channel, rows] : *guide)
        programmes += rows.size();

    std::shared_ptr<xmltv::TitleIndex> index;
    const double build = bench::medianSeconds(
        [&] { index = std::make_shared<xmltv::TitleIndex>(guide, index::appendFolded); }, 5);
    std::printf("guide: %d channels x %d days, %zu programmes, %zu titles\n", channels, days,
                programmes, index->titles());
    std::printf("  index build = %.1f ms (the guide's parse from memory: %.1f ms)\n", build * 1e3,
                parse * 1e3);
    std::printf("  index memory = %.1f MB (the guide's rows: %.1f MB)\n",
                double(index->bytes()) / 1e6, double(guide->bytes()) / 1e6);

    // The account's channels: one per guide channel, every third with an archive.
    QList<ListedChannel> listed;
    int number = 0;
    for (const auto& [id, rows] : *guide) {
        ListedChannel channel;
        channel.channel.id = QString::number(++number);
        channel.channel.name = QString::fromStdString(id);
        channel.channel.epgChannelId = QString::fromStdString(id);
        channel.channel.tvArchive = number % 3 == 0;
        channel.number = number;
        listed.append(channel);
    }

    // A word of a title in the middle of the guide, and one found nowhere.
    const xmltv::Row& middle = guide->begin()->second[guide->begin()->second.size() / 2];
    const std::string_view title = middle.title;
    const std::string common(title.substr(0, title.find(' ')));
    std::printf("\nratios (median of rounds timed in alternation):\n");
    for (const std::string& word : {common, std::string("Zzqx")}) {
        const std::vector<std::string> folded{index::foldForSearch(word)};
        size_t found = 0, scanned = 0;
        const auto viaIndex = [&] { found = index->find(folded).size(); };
        const auto plainScan = [&] {
            scanned = 0;
            for (const auto& [channel, rows] : *guide)
                for (const xmltv::Row& row : rows)
                    scanned += row.title.find(word) != std::string_view::npos;
        };
        const double scan = bench::alternatedRatio(viaIndex, plainScan, 15);
        std::printf(
            "  \"%s\": index / plain scan    = %.3f  (goal <= 1; %zu programmes, the scan %zu)\n",
            word.c_str(), scan, found, scanned);
        const QDateTime now = QDateTime::currentDateTime();
        const double answer = bench::medianSeconds(
            [&] {
                OnTvSearch::find(*index, listed, QString::fromStdString(word), now,
                                 [](const ListedChannel&) { return false; });
            },
            15);
        std::printf("  \"%s\": search answer / 60 Hz frame = %.3f  (goal <= 1)\n", word.c_str(),
                    answer / (1.0 / 60));
    }
}
