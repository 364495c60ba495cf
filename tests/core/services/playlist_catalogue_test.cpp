/*
 * Builds catalogues from playlist text held in memory and checks what comes back out: categories,
 * channels, films, series, index rows and playback addresses. Text goes through m3u::parse into
 * PlaylistCatalogue::build, and the tests then look things up by the ids the catalogue gave. They
 * share kPlaylist, so its entry order and group names are part of the expected values, and an
 * entry added there shifts counts and positions in several tests. Each test builds its own
 * catalogue, so none depends on another having run.
 */
#include "core/services/playlist_catalogue.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const char* const kPlaylist =
    "#EXTM3U url-tvg=\"http://g/1.xml,http://g/2.xml\"\n"
    "#EXTINF:-1 tvg-id=\"one.uk\" tvg-logo=\"http://l/1.png\" group-title=\"News;UK\" "
    "catchup=\"xc\" catchup-days=\"30\",One\n"
    "http://p:8080/live/u/p/1.ts\n"
    "#EXTINF:-1 tvg-name=\"Two Name\" group-title=\"UK\" catchup=\"default\",Two\n"
    "#EXTVLCOPT:http-user-agent=Agent/1.0\n"
    "#EXTVLCOPT:http-referrer=http://ref/\n"
    "http://stream/two.m3u8\n"
    "#EXTINF:-1 group-title=\"UK\" catchup=\"shift\" catchup-days=\"2\",Three\n"
    "http://stream/three.ts\n"
    "#EXTINF:-1,Loose\n"
    "http://stream/loose.ts\n"
    "#EXTINF:0 group-title=\"Films\" tvg-logo=\"http://l/f.png\",A Film\n"
    "http://cdn/a.mkv?token=t\n"
    "#EXTINF:0 group-title=\"Films;Classics\",Old Film\n"
    "http://p:8080/movie/u/p/9.avi\n"
    "#EXTINF:0 group-title=\"Shows\",The Show S02E01\n"
    "http://cdn/show/201.mp4\n"
    "#EXTINF:0 group-title=\"Shows\",The Show S01E02\n"
    "http://cdn/show/102.mp4\n"
    "#EXTINF:0 group-title=\"Shows\",The Show S01E01\n"
    "http://p:8080/series/u/p/101.mp4\n";

// Other text can be passed in for a single rule; the short texts below show that a playlist
// without an #EXTM3U line is read too.
std::shared_ptr<const PlaylistCatalogue> read(const char* text = kPlaylist)
{
    return PlaylistCatalogue::build(m3u::parse(text));
}

// Keeps the catalogue's order, so a comparison checks the order of the groups as well as their
// names.
QStringList names(const QList<Category>& categories)
{
    QStringList list;
    for (const Category& category : categories)
        list.append(category.name);
    return list;
}

TEST(PlaylistCatalogue, GroupsBecomeCategoriesOfEachKind)
{
    const auto catalogue = read();
    // Groups stand in the order they first appear. One's "News;UK" makes two categories, and
    // Loose, with no group-title, falls under "Ungrouped".
    EXPECT_EQ(names(catalogue->categories(ContentKind::Channel)),
              QStringList({"News", "UK", "Ungrouped"}));
    EXPECT_EQ(names(catalogue->categories(ContentKind::Movie)), QStringList({"Films", "Classics"}));
    EXPECT_EQ(names(catalogue->categories(ContentKind::Series)), QStringList({"Shows"}));

    // Index 1 is UK by the order checked above. One is in it through the second half of "News;UK".
    const QString uk = catalogue->categories(ContentKind::Channel)[1].id;
    QStringList inUk;
    for (const Channel& channel : catalogue->channels(uk))
        inUk.append(channel.name);
    EXPECT_EQ(inUk, QStringList({"One", "Two", "Three"}));
    // An empty id asks for the whole list. The groups hold 1 + 3 + 1 = 5 places, but One fills two
    // of them, so the list has 4 channels.
    EXPECT_EQ(catalogue->channels(QString()).size(), 4);
    EXPECT_TRUE(catalogue->channels("no such group").isEmpty());

    // Each channel once in the whole list, under its first group, numbered there.
    const QList<ListedChannel> all = catalogue->allChannels();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].channel.name, "One");
    EXPECT_EQ(all[0].categoryId, catalogue->categories(ContentKind::Channel)[0].id);
    EXPECT_EQ(all[2].channel.name, "Three");
    EXPECT_EQ(all[2].number, 3);

    QStringList films;
    for (const ContentItem& item :
         catalogue->movies(catalogue->categories(ContentKind::Movie)[0].id))
        films.append(item.title);
    EXPECT_EQ(films, QStringList({"A Film", "Old Film"}));
}

TEST(PlaylistCatalogue, IdsStayTheSameFromOneReadingToTheNext)
{
    const auto first = read();
    const auto again = read();
    const QList<Channel> channels = first->channels(QString());
    // A panel's address keeps its stream id; others get one made from the address.
    EXPECT_EQ(channels[0].id, "1");
    EXPECT_EQ(PlaylistCatalogue::streamId("http://p:8080/movie/u/p/9.avi"), "9");
    EXPECT_NE(channels[1].id, channels[2].id);
    // Kept forms such as "live/1.ts" hold these ids, so an id that changed on the next reading
    // would no longer find its channel.
    for (qsizetype i = 0; i < channels.size(); ++i)
        EXPECT_EQ(channels[i].id, again->channels(QString())[i].id);
    EXPECT_EQ(first->categories(ContentKind::Channel), again->categories(ContentKind::Channel));
    EXPECT_EQ(first->categories(ContentKind::Series), again->categories(ContentKind::Series));
    // The same group name of another kind is another category.
    EXPECT_NE(read("#EXTINF:-1 group-title=\"X\",a\nhttp://a/1.ts\n#EXTINF:-1 "
                   "group-title=\"X\",b\nhttp://a/b.mp4\n")
                  ->categories(ContentKind::Channel)[0]
                  .id,
              read("#EXTINF:-1 group-title=\"X\",b\nhttp://a/b.mp4\n")
                  ->categories(ContentKind::Movie)[0]
                  .id);
}

TEST(PlaylistCatalogue, ChannelsCarryTheirGuideNameCatchupAndHeaders)
{
    const auto catalogue = read();
    const QList<Channel> channels = catalogue->channels(QString());
    EXPECT_EQ(channels[0].epgChannelId, "one.uk");
    EXPECT_EQ(channels[1].epgChannelId, "Two Name"); // no tvg-id: its tvg-name
    EXPECT_EQ(channels[2].epgChannelId, "Three");    // nor a tvg-name: its name
    EXPECT_EQ(channels[0].logoUrl, "http://l/1.png");
    // Hours become minutes: -1.5 * 60 = -90. 30 hours would be 1800 but is held to one day, 1440.
    // Text that is no number, and an empty value, count as no shift.
    const struct
    {
        const char* shift;
        int minutes;
    } shifts[] = {{"-1.5", -90}, {"+2", 120}, {"30", 24 * 60}, {"soon", 0}, {"", 0}};
    for (const auto& s : shifts) {
        const std::string text =
            std::string("#EXTINF:-1 tvg-shift=\"") + s.shift + "\",A\nhttp://a/1.ts\n";
        EXPECT_EQ(read(text.c_str())->channels(QString())[0].guideShiftMinutes, s.minutes)
            << s.shift;
    }
    EXPECT_EQ(read("#EXTM3U tvg-shift=1\n#EXTINF:-1,A\nhttp://a/1.ts\n")
                  ->channels(QString())[0]
                  .guideShiftMinutes,
              60)
        << "the header's shift for every entry";

    // An archive needs a catch-up rule that can make an address: "xc" and "shift" can, and Loose
    // names none. One's 30 days are cut to the limit, while Three's 2 stay as they are.
    EXPECT_TRUE(channels[0].tvArchive);
    EXPECT_EQ(channels[0].archiveDays, Channel::kMaxArchiveDays); // 30 claimed
    EXPECT_FALSE(channels[1].tvArchive) << "\"default\" without a source makes no address";
    EXPECT_TRUE(channels[2].tvArchive);
    EXPECT_EQ(channels[2].archiveDays, 2);
    EXPECT_FALSE(channels[3].tvArchive);

    // The #EXTVLCOPT values follow a "|" as name=value pairs joined by "&", with http-referrer
    // renamed Referer. liveUrl has to return the same whole text, or the headers would be lost on
    // the way to playback.
    EXPECT_EQ(channels[1].streamUrl,
              "http://stream/two.m3u8|User-Agent=Agent/1.0&Referer=http://ref/");
    EXPECT_EQ(catalogue->liveUrl(channels[1].id), channels[1].streamUrl);
    EXPECT_EQ(catalogue->liveUrl("nothing"), "");

    // 1709670600 is 2024-03-05 20:30 UTC, written 2024-03-05:20-30 in the "xc" address after the
    // length of 30 minutes. The present time is passed in, an hour later, so lutc is a fixed
    // 1709670600 + 3600 = 1709674200.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1709670600, Qt::UTC);
    const QDateTime now = start.addSecs(3600);
    EXPECT_EQ(catalogue->catchupUrl("1", start, 30, now),
              "http://p:8080/timeshift/u/p/30/2024-03-05:20-30/1.ts");
    EXPECT_EQ(catalogue->catchupUrl(channels[2].id, start, 30, now),
              "http://stream/three.ts?utc=1709670600&lutc=1709674200");
    EXPECT_EQ(catalogue->catchupUrl(channels[3].id, start, 30, now), "");
    EXPECT_EQ(catalogue->guideUrls(), QStringList({"http://g/1.xml", "http://g/2.xml"}));
}

TEST(PlaylistCatalogue, EpisodesGatherIntoSeriesBySeasonAndNumber)
{
    const auto catalogue = read();
    // With SxxEyy taken off, the three titles are the same, so they make one series.
    const QList<ContentItem> shows =
        catalogue->series(catalogue->categories(ContentKind::Series)[0].id);
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows[0].title, "The Show");
    const std::optional<SeriesDetail> detail = catalogue->seriesDetail(shows[0].id);
    ASSERT_TRUE(detail);
    // The file lists S02E01, S01E02, S01E01; seasons and episodes come back sorted by number. The
    // ASSERTs stop the test before the lines below index into a list that is too short.
    ASSERT_EQ(detail->seasonCount, 2);
    ASSERT_EQ(detail->seasons[0].episodes.size(), 2);
    EXPECT_EQ(detail->seasons[0].number, 1);
    EXPECT_EQ(detail->seasons[0].episodes[0].episodeNum, 1);
    EXPECT_EQ(detail->seasons[0].episodes[0].id, "101");
    EXPECT_EQ(detail->seasons[0].episodes[0].streamUrl, "http://p:8080/series/u/p/101.mp4");
    EXPECT_EQ(detail->seasons[0].episodes[1].streamUrl, "http://cdn/show/102.mp4");
    EXPECT_EQ(detail->seasons[1].number, 2);
    // An episode is found by its id alone, without naming its series.
    EXPECT_EQ(catalogue->episodeUrl("101"), "http://p:8080/series/u/p/101.mp4");
    EXPECT_FALSE(catalogue->seriesDetail("nothing"));
}

TEST(PlaylistCatalogue, TheIndexRowsFindTheTitlesOfEveryGroup)
{
    const auto catalogue = read();
    // Columns are read by position: 1 is the title in lower case, 2 the title as written, 3 the
    // picture and 5 the group ids.
    const index::Rows movies = catalogue->movieRows();
    ASSERT_EQ(movies.size(), 2u);
    EXPECT_EQ(movies[0][2], "A Film");
    EXPECT_EQ(movies[0][1], "a film");
    EXPECT_EQ(movies[0][3], "http://l/f.png");
    EXPECT_EQ(movies[0].streamUrl(), "http://cdn/a.mkv?token=t");
    const QList<Category> groups = catalogue->categories(ContentKind::Movie);
    // Old Film is in two groups yet has one row, with both ids joined by a comma in group order.
    EXPECT_EQ(std::string(movies[1][5]),
              groups[0].id.toStdString() + "," + groups[1].id.toStdString());
    const index::Rows series = catalogue->seriesRows();
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0][2], "The Show");
    // A series has nothing to play itself; its episodes carry the addresses.
    EXPECT_EQ(series[0].streamUrl(), "");
}

TEST(PlaylistCatalogue, AddressesAreKeptByIdAndFoundAgain)
{
    const auto catalogue = read();
    const QList<Channel> channels = catalogue->channels(QString());
    // A kept form is kind/id.extension, with no host or account in it. Two becomes .ts although
    // its address ends in .m3u8; films and episodes keep their own extension, without the query.
    // The last address ends in 1.ts as One's does, but it is not in the playlist, so it has no
    // kept form.
    struct Case
    {
        QString url;
        std::optional<QString> kept;
    } cases[] = {
        {"http://p:8080/live/u/p/1.ts", "live/1.ts"},
        {channels[1].streamUrl, "live/" + channels[1].id + ".ts"},
        {"http://p:8080/movie/u/p/9.avi", "movie/9.avi"},
        {"http://cdn/a.mkv?token=t",
         "movie/" + PlaylistCatalogue::streamId("http://cdn/a.mkv?token=t") + ".mkv"},
        {"http://cdn/show/102.mp4",
         "series/" + PlaylistCatalogue::streamId("http://cdn/show/102.mp4") + ".mp4"},
        {"http://elsewhere/1.ts", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(catalogue->keptForm(c.url), c.kept) << c.url.toStdString();
        // Reading an empty optional is undefined, so the way back is tried just where a kept form
        // is expected.
        if (c.kept) {
            EXPECT_EQ(catalogue->fromKept(*c.kept), c.url) << c.url.toStdString();
        }
    }
    // The first is well formed but names an id the playlist lacks; the second has no kind or id.
    // Both give an empty address.
    EXPECT_EQ(catalogue->fromKept("live/404.ts"), "");
    EXPECT_EQ(catalogue->fromKept("nonsense"), "");
}

} // namespace
