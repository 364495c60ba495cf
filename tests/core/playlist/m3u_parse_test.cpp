/*
 * Parses playlists held in strings and files and checks the entries, guide addresses and count of
 * skipped entries that come out. One long playlist of awkward cases is compared field by field
 * with a table, then read again in pieces, which must give the same result. The other tests cover
 * text that is refused, a different encoding, and the bounds on lines, names, entries and groups.
 * Entries hold spans, not text, so they are read through the playlist they belong to.
 */
#include "core/playlist/m3u_parse.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace velmora::m3u;

namespace {

// The playlist of the tricky cases, as users' playlists are written: a byte
// order mark and CRLF, header defaults, quotes of both kinds and none, a
// comma inside a quoted value, several groups, #EXTGRP, VLC options and the
// "|User-Agent=" suffix, entries without an address, a bare address, and
// every kind.
const char* const kTricky =
    "\xEF\xBB\xBF#EXTM3U url-tvg=\"http://g1/epg.xml.gz, http://g2/epg.xml\" "
    "x-tvg-url=\"http://g2/epg.xml,http://g3/e.xml\" catchup=\"shift\" catchup-days=\"3\"   \r\n"
    "\r\n"
    "#EXTINF:-1 tvg-id=\"one.uk\" tvg-name='One HD' tvg-logo=\"http://l/1.png\" tvg-chno=7 "
    "group-title=\"News;UK ; \",One HD, the first\r\n"
    "http://host:8080/live/u/p/1.ts\r\n"
    "#EXTINF:-1 tvg-id=\"two\" group-title=\"Sport, Live\" catchup=\"flussonic\" "
    "catchup-source=\"http://a/{utc}/{duration}\" radio=\"true\",Two\n"
    "#EXTVLCOPT:http-user-agent=Agent/1.0\n"
    "#EXTVLCOPT:http-referrer=http://ref/\n"
    "http://stream/two.m3u8   \n"
    "#EXTINF:-1,No address\n"
    "#EXTINF:-1 tvg-id=\"three\",Three\n"
    "#EXTGRP:Grouped\n"
    "http://stream/three|User-Agent=UA 2&Referer=http://r2/\n"
    "# a comment\n"
    "#EXTINF:0 group-title=\"Films\",A Film (2020)\n"
    "http://cdn/films/a%20film.MKV?token=x\n"
    "#EXTINF:0 group-title=\"Shows\",The Show S01 E02\n"
    "http://cdn/shows/show-s01e02.mp4\n"
    "#EXTINF:0,Other Show - s2e10 Title\n"
    "http://cdn/other.avi\n"
    "#EXTINF:-1,Xtream film\n"
    "http://host:8080/movie/u/p/9.mkv\n"
    "#EXTINF:-1,Xtream Show S03E04\n"
    "http://host:8080/series/u/p/77.mp4\n"
    "http://plain/list/entry.ts\n"
    "#EXTINF:-1,Last without address\n";

// Writes an entry as one line, so that a difference in any field shows in a single comparison. An
// empty span becomes "-", and each group is followed by ";". The entry must come from this
// playlist, since its spans mean nothing in another.
std::string describe(const Playlist& p, const Entry& e)
{
    const auto opt = [&](Span span) { return span.size ? std::string(p.view(span)) : "-"; };
    std::string groups;
    for (const std::string_view g : p.groupsOf(e))
        groups += std::string(g) + ";";
    return opt(e.name) + " | " + opt(e.url) + " | " + kindText(e.kind) + " | " + opt(e.group) +
           " | " + groups + " | " + opt(e.tvgId) + " | " + opt(e.tvgName) + " | " + opt(e.logo) +
           " | " + opt(e.chno) + " | " + opt(e.catchup) + " | " + opt(e.catchupDays) + " | " +
           opt(e.catchupSource) + " | " + opt(e.userAgent) + " | " + opt(e.referrer) + " | " +
           (e.radio ? "radio" : "tv") + " | " + opt(e.series) + " | " +
           (p.season(e) ? std::to_string(*p.season(e)) : "-") + " | " +
           (p.episode(e) ? std::to_string(*p.episode(e)) : "-");
}

TEST(M3uParse, TheTrickyCasesTable)
{
    const Playlist playlist = parse(kTricky);
    // The header names g2 in both of its attributes, yet it is listed once, at its first place.
    EXPECT_EQ(
        playlist.guideUrls,
        (std::vector<std::string>{"http://g1/epg.xml.gz", "http://g2/epg.xml", "http://g3/e.xml"}));
    // "No address" is followed by another #EXTINF and "Last without address" by the end of the
    // text, so neither becomes an entry.
    EXPECT_EQ(playlist.skipped, 2u);
    // The header's catchup and catchup-days stand for entries that give none: "Two" has its own
    // mode, flussonic, but still takes the 3 days. "News;UK ; " gives the groups News and UK, and
    // the blank one is dropped. #EXTGRP fills the group but not the list of groups. An episode
    // mark such as s2e10 makes a series, whose name is the text before the mark, and a bare
    // address is named after its last part.
    const std::vector<std::string> expected = {
        "One HD, the first | http://host:8080/live/u/p/1.ts | live | News | News;UK; | one.uk | "
        "One HD | http://l/1.png | 7 | shift | 3 | - | - | - | tv | - | - | -",
        "Two | http://stream/two.m3u8 | live | Sport, Live | Sport, Live; | two | - | - | - | "
        "flussonic | 3 | http://a/{utc}/{duration} | Agent/1.0 | http://ref/ | radio | - | - | -",
        "Three | http://stream/three | live | Grouped |  | three | - | - | - | shift | 3 | - | UA "
        "2 | "
        "http://r2/ | tv | - | - | -",
        "A Film (2020) | http://cdn/films/a%20film.MKV?token=x | movie | Films | Films; | - | - | "
        "- | "
        "- | shift | 3 | - | - | - | tv | - | - | -",
        "The Show S01 E02 | http://cdn/shows/show-s01e02.mp4 | series | Shows | Shows; | - | - | - "
        "| "
        "- | shift | 3 | - | - | - | tv | The Show | 1 | 2",
        "Other Show - s2e10 Title | http://cdn/other.avi | series | - |  | - | - | - | - | shift | "
        "3 "
        "| - | - | - | tv | Other Show | 2 | 10",
        "Xtream film | http://host:8080/movie/u/p/9.mkv | movie | - |  | - | - | - | - | shift | 3 "
        "| "
        "- | - | - | tv | - | - | -",
        "Xtream Show S03E04 | http://host:8080/series/u/p/77.mp4 | series | - |  | - | - | - | - | "
        "shift | 3 | - | - | - | tv | Xtream Show | 3 | 4",
        "entry.ts | http://plain/list/entry.ts | live | - |  | - | - | - | - | shift | 3 | - | - | "
        "- "
        "| tv | - | - | -",
    };
    ASSERT_EQ(playlist.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(describe(playlist, playlist.entries[i]), expected[i]) << i;
}

// The same playlist from a file read in pieces, and fed a byte at a time.
TEST(M3uParse, PiecesDoNotMatter)
{
    const Playlist whole = parse(kTricky);
    // Single bytes split the byte order mark, the line ends and every quoted value between two
    // calls, so the parser has to carry its state from one to the next.
    Parser bytes;
    for (const char* c = kTricky; *c; ++c)
        bytes.feed(std::string_view(c, 1));
    const Playlist fed = bytes.finish();
    QTemporaryDir dir;
    const std::string path = dir.filePath("list.m3u").toStdString();
    // Binary mode keeps the mixed line ends as they are. The stream is a temporary, closed at the
    // end of this statement, so the file is complete before it is read.
    std::ofstream(path, std::ios::binary) << kTricky;
    const Playlist read = parseFile(path);
    // Each entry is described through its own playlist, because the spans of one do not apply to
    // the text of another.
    for (const Playlist* other : {&fed, &read}) {
        ASSERT_EQ(other->entries.size(), whole.entries.size());
        for (size_t i = 0; i < whole.entries.size(); ++i)
            EXPECT_EQ(describe(*other, other->entries[i]), describe(whole, whole.entries[i]));
        EXPECT_EQ(other->skipped, whole.skipped);
        EXPECT_EQ(other->guideUrls, whole.guideUrls);
    }
    // A file that cannot be opened is an error of its own kind, not an empty playlist.
    EXPECT_THROW(parseFile(dir.filePath("missing.m3u").toStdString()), std::runtime_error);
}

// Text that is no playlist is told as such; a playlist without its header,
// without entries, in Windows-1252 or with a line past the bound still reads.
TEST(M3uParse, BadInput)
{
    // An address alone does not make a playlist, and neither do a byte order mark and blank lines.
    for (const char* text : {"", "<html><body>Not found</body></html>", "{\"user_info\":{}}",
                             "http://a/b.ts\n", "\xEF\xBB\xBF\r\n\r\n"})
        EXPECT_THROW(parse(text), NotAPlaylist) << text;
    EXPECT_STREQ(NotAPlaylist().what(), "This is not an M3U playlist");

    EXPECT_TRUE(parse("#EXTM3U\n").entries.empty());
    // The byte E9 before a line end is not valid UTF-8; read as Windows-1252 it is é, which comes
    // out as the two bytes C3 A9.
    const Playlist headless = parse("#EXTINF:-1,Caf\xe9\nhttp://a/1.ts\n");
    ASSERT_EQ(headless.entries.size(), 1u);
    EXPECT_EQ(headless.view(headless.entries[0].name), "Caf\xc3\xa9")
        << "Windows-1252 read as such";

    // Ten bytes past the bound on a line. The two bounds act differently: an address line that is
    // too long costs its entry, while a name that is too long is only cut to kMaxNameBytes.
    const std::string longLine(kMaxLineBytes + 10, 'x');
    const Playlist bounded = parse("#EXTM3U\n#EXTINF:-1,Long\n" + longLine + "\n#EXTINF:-1," +
                                   std::string(kMaxNameBytes + 50, 'n') + "\nhttp://a/2.ts\n");
    ASSERT_EQ(bounded.entries.size(), 1u);
    EXPECT_EQ(bounded.skipped, 1u) << "the entry whose address is past the bound";
    EXPECT_EQ(bounded.entries[0].name.size, kMaxNameBytes);
}

} // namespace

namespace {

// A hostile playlist of endless tiny entries: past the count the rest are
// skipped and counted, with their options, and memory stays bounded.
TEST(M3uParse, EntriesPastTheBoundAreCountedNotKept)
{
    std::string text;
    // Each entry takes two bytes, "a" and the line end; the 100 more hold the lines added after
    // the loop.
    text.reserve(kMaxEntries * 2 + 100);
    for (size_t i = 0; i < kMaxEntries; ++i)
        text += "a\n";
    text += "#EXTINF:-1,Past\n#EXTVLCOPT:http-user-agent=X\nhttp://b/1.ts\nhttp://b/2.ts\n"
            "#EXTINF:-1,Also past\n";
    const Playlist playlist = parse(text);
    EXPECT_EQ(playlist.entries.size(), kMaxEntries);
    // The three are "Past" with its address, the bare address after it, and "Also past", which has
    // no address at all.
    EXPECT_EQ(playlist.skipped, 3u);
    // The last entry kept is still one of the small ones, so nothing past the bound has replaced
    // it.
    EXPECT_EQ(playlist.view(playlist.entries.back().url), "a");
}

// An entry in thousands of groups is in the first few: the catalogue lists
// it once per group.
TEST(M3uParse, AnEntryIsInAtMostSixteenGroups)
{
    // Makes G0 to G4999 in one attribute; the first sixteen, G0 to G15, are kept in their order.
    std::string groups;
    for (int i = 0; i < 5000; ++i)
        groups += "G" + std::to_string(i) + ";";
    const Playlist playlist = parse("#EXTINF:-1 group-title=\"" + groups + "\",A\nhttp://a/1.ts\n");
    ASSERT_EQ(playlist.entries.size(), 1u);
    // The views own no text, so the playlist has to live as long as they are read.
    const std::vector<std::string_view> kept = playlist.groupsOf(playlist.entries[0]);
    ASSERT_EQ(kept.size(), kMaxGroups);
    EXPECT_EQ(kept.front(), "G0");
    EXPECT_EQ(kept.back(), "G15");
}

} // namespace
