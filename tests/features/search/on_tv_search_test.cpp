/*
 * Checks how a typed query becomes a list of programmes on the account's channels. Small builders
 * write guide entries as XMLTV text, which is parsed and indexed by title; OnTvSearch::find then
 * matches the query against that index for a given channel list, moment and hidden-channel test.
 * In most checks the hits are flattened to lines of group, title, channel id and time, so one
 * expected list pins content and order together. The moment is the fixed kNow, so the day of the
 * run does not matter.
 */
#include "core/catalogue_index/index_rows.h"
#include "core/xmltv/title_index.h"
#include "core/xmltv/xmltv_parse.h"
#include "features/search/screens/on_tv_hits.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// 2024-01-31 20:30 local time, a Wednesday.
const QDateTime kNow = QDateTime(QDate(2024, 1, 31), QTime(20, 30));

// A guide time stamp for "yyyyMMddHHmmss" read as local time.
std::string stamp(const char* local)
{
    // Read in the machine's own zone and written out in UTC, so entries keep their distance from
    // kNow, which is local too, in whatever zone the tests run.
    const QDateTime time = QDateTime::fromString(local, "yyyyMMddHHmmss");
    return time.toUTC().toString("yyyyMMddHHmmss").toStdString() + " +0000";
}

std::string show(const char* channel, const char* start, const char* stop, const char* title)
{
    // The title goes in unescaped, so it must hold no ampersand or angle bracket.
    return std::string("<programme channel=\"") + channel + "\" start=\"" + stamp(start) +
           "\" stop=\"" + stamp(stop) + "\"><title>" + title + "</title></programme>";
}

xmltv::TitleIndex titlesOf(const std::string& programmes)
{
    auto guide =
        std::make_shared<xmltv::Guide>(xmltv::parseXmltvBuffer("<tv>" + programmes + "</tv>", 0));
    return xmltv::TitleIndex(std::move(guide), index::appendFolded);
}

ListedChannel listed(const char* id, const char* guideId, int number, bool archive = false)
{
    ListedChannel channel;
    channel.channel.id = id;
    channel.channel.name = QStringLiteral("Channel ") + id;
    channel.channel.epgChannelId = QString(guideId);
    channel.channel.tvArchive = archive;
    // Three days back from kNow is 28 January 20:30: the showing on the 29th is within reach, the
    // one on the 26th is not.
    channel.channel.archiveDays = archive ? 3 : 0;
    channel.categoryId = "1";
    channel.number = number;
    return channel;
}

QStringList described(const QList<OnTvHit>& hits)
{
    QStringList out;
    for (const OnTvHit& hit : hits)
        out.append(OnTvSearch::groupText(hit.when) + " | " + hit.title + " | " +
                   hit.channel.channel.id + " | " + OnTvSearch::timeText(hit, kNow, true));
    return out;
}

// Programmes whose title holds every typed word, folded as the catalogue
// folds, grouped on now, later today, this week and earlier from catch-up;
// on the account's channels only, once per programme, never on a hidden one.
TEST(OnTvSearch, GroupsTheMatchesOnTheChannelsShown)
{
    // "Evening Newsroom" starts at exactly kNow and must count as on now, so a start is inclusive.
    // It also shows that "news" matches the beginning of a longer word.
    const xmltv::TitleIndex titles = titlesOf(
        show("news", "20240131200000", "20240131210000", "Evening News") +
        show("news", "20240131220000", "20240131230000", "Late Evening News") +
        show("news", "20240201200000", "20240201210000", "Evening News") +
        show("news", "20240130200000", "20240130210000", "Evening News") +
        show("news", "20240129200000", "20240129210000", "EVENING NEWS") +
        show("news", "20240126200000", "20240126210000", "Evening News") +  // past the archive
        show("news", "20240215200000", "20240215210000", "Evening News") +  // past a week
        show("plain", "20240130200000", "20240130210000", "Evening News") + // no archive
        show("plain", "20240131203000", "20240131213000", "Evening Newsroom") +
        show("locked", "20240131200000", "20240131210000", "Evening News") +
        show("nowhere", "20240131200000", "20240131210000", "Evening News") +
        show("news", "20240131210000", "20240131220000", "Évening Sports"));
    // Channels 10 and 11 share a guide id, so each "news" programme could come out twice; it is
    // expected once, under 10.
    const QList<ListedChannel> channels = {listed("10", "news", 3, true),
                                           listed("11", "news", 4, true), // the same guide id
                                           listed("20", "plain", 1), listed("30", "locked", 2)};
    const auto hidden = [](const ListedChannel& c) { return c.channel.id == "30"; };

    // The query has its words in reverse order, in mixed case and with a double space. Channel 20
    // has the lower number yet comes second in "On now", because 20:00 precedes 20:30; the earlier
    // group runs the other way, yesterday before Monday.
    EXPECT_EQ(described(OnTvSearch::find(titles, channels, "news  EVENING", kNow, hidden)),
              (QStringList{"On now | Evening News | 10 | 20:00 – 21:00",
                           "On now | Evening Newsroom | 20 | 20:30 – 21:30",
                           "Later today | Late Evening News | 10 | 22:00 – 23:00",
                           "This week | Evening News | 10 | Tomorrow, 20:00 – 21:00",
                           "Earlier · catch-up | Evening News | 10 | Yesterday, 20:00 – 21:00",
                           "Earlier · catch-up | EVENING NEWS | 10 | Mon 29 Jan, 20:00 – 21:00"}));
    EXPECT_EQ(described(OnTvSearch::find(titles, channels, "evening sports", kNow, hidden)),
              QStringList{"Later today | Évening Sports | 10 | 21:00 – 22:00"})
        << "accents set aside";
    // "evening" alone would match; one word without a match is enough to drop a title.
    EXPECT_TRUE(OnTvSearch::find(titles, channels, "evening weather", kNow, hidden).isEmpty());
    // A query without words finds nothing, rather than everything.
    EXPECT_TRUE(OnTvSearch::find(titles, channels, "   ", kNow, hidden).isEmpty());
}

// A playlist's channel whose guide is an hour off (tvg-shift): its hits are
// placed and timed as live TV shows them.
TEST(OnTvSearch, AShiftedGuideIsPlacedAsTheChannelShowsIt)
{
    const xmltv::TitleIndex titles =
        titlesOf(show("away", "20240131190000", "20240131200000", "Evening News"));
    // No archive, so a programme that has ended has no group to go to.
    ListedChannel shifted = listed("40", "away", 1);
    const auto none = [](const ListedChannel&) { return false; };
    EXPECT_TRUE(OnTvSearch::find(titles, {shifted}, "evening", kNow, none).isEmpty())
        << "ended, with no archive";
    // The same index serves both searches: the shift is taken from the channel at search time.
    // 19:00 to 20:00 plus 60 minutes is 20:00 to 21:00, which spans kNow.
    shifted.channel.guideShiftMinutes = 60;
    EXPECT_EQ(described(OnTvSearch::find(titles, {shifted}, "evening", kNow, none)),
              QStringList{"On now | Evening News | 40 | 20:00 – 21:00"});
}

// A word found in many titles: each group keeps its first kPerGroup.
TEST(OnTvSearch, EachGroupIsBounded)
{
    std::string programmes;
    for (int minute = 0; minute < 60; ++minute) {
        // Minutes 0 to 29 fall in hour 21 and 30 to 59 in hour 22: 5 gives 21:05 and 45 gives
        // 22:15. All 60 start after kNow on the same day, so they compete for one group.
        const std::string start = "202401312" + std::to_string(1 + minute / 30) +
                                  (minute % 30 < 10 ? "0" : "") + std::to_string(minute % 30) +
                                  "00";
        programmes += show("news", start.c_str(), "20240131235900",
                           ("Bulletin " + std::to_string(minute)).c_str());
    }
    const QList<OnTvHit> hits =
        OnTvSearch::find(titlesOf(programmes), {listed("1", "news", 1)}, "bulletin", kNow,
                         [](const auto&) { return false; });
    ASSERT_EQ(hits.size(), OnTvSearch::kPerGroup);
    // The starts are all different, so the first hit is fixed: the earliest programme.
    EXPECT_EQ(hits.front().title, "Bulletin 0") << "by start";
}

} // namespace
