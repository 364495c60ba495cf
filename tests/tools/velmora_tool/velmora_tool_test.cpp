// The command-line tool as a whole process: what it prints and how it fails.
#include "faults.h"
#include "support/peers_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The outcome of one finished run. An exitCode of -1 stands for a process that ended by crashing,
// so a test that expects exactly 0, 1, 2 or 3 cannot mistake a crash for that result.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the tool to its end and blocks the test meanwhile, for at most 30 seconds. VELMORA_TOOL has
// to expand to a string literal, as QStringLiteral takes nothing else. QProcess keeps the two
// output channels apart by default, which lets tests require an error on one and silence on the
// other.
ToolRun tool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELMORA_TOOL), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Opening with WriteOnly empties an existing file, so a test can reuse one name for several
// inputs. The bytes are flushed when the QFile goes out of scope, before the caller starts the
// tool. A failed ASSERT leaves only this helper, not the calling test, and needs the void return
// type.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// googletest builds a new fixture object for each test, so every test begins with an empty
// directory of its own, removed again with the object.
class VelmoraToolTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The slash in the password goes into stream addresses as it stands: the expected ones below
    // read /me/se/cret/.
    const QStringList account{"--base", "http://h:8080", "--user", "me", "--pass", "se/cret"};
};

TEST_F(VelmoraToolTest, IndexAndSearch)
{
    // The two films differ on purpose in form: a numeric id, padded name and given extension
    // against a text id with no poster, category or extension.
    write(path("vod.json"), R"([{"stream_id":1,"name":" Dune ","stream_icon":"http://p/1.jpg",
        "category_id":5,"container_extension":"mkv"},{"stream_id":"2","name":"Dune Two"}])");
    // Found by "DUNE" too: accents are set aside as in the product.
    write(path("series.json"), R"([{"series_id":9,"name":"Düne Show","cover":"http://c"}])");
    const ToolRun vod = tool(QStringList{"index", "vod", path("vod.json")} + account +
                             QStringList{"--write", path("vod.idx")});
    ASSERT_EQ(vod.exitCode, 0) << vod.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(vod.out).array();
    ASSERT_EQ(rows.size(), 2);
    // A row holds the id, the folded name that searches match, the title, poster, stream address
    // and category. The numbers 1 and 5 come out as text, and " Dune " loses its padding.
    EXPECT_EQ(rows[0].toArray().toVariantList(),
              (QVariantList{"1", "dune", "Dune", "http://p/1.jpg",
                            "http://h:8080/movie/me/se/cret/1.mkv", "5"}));
    // Without a container_extension the address ends in .mp4.
    EXPECT_EQ(rows[1].toArray()[4].toString(), "http://h:8080/movie/me/se/cret/2.mp4");
    QFile written(path("vod.idx"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Looking for "cret" alone finds the password whether its slash is written plainly or
    // percent-encoded.
    EXPECT_FALSE(written.readAll().contains("cret")) << "no credential in the index file";

    ASSERT_EQ(tool(QStringList{"index", "series", path("series.json")} + account +
                   QStringList{"--write", path("series.idx")})
                  .exitCode,
              0);
    // The account is passed again because the index files hold no credentials; the stream
    // addresses in the hits need it.
    const ToolRun search = tool(
        QStringList{"search", "DUNE", "--vod", path("vod.idx"), "--series", path("series.idx")} +
        account);
    ASSERT_EQ(search.exitCode, 0) << search.err.toStdString();
    const QJsonArray hits = QJsonDocument::fromJson(search.out).array();
    // Two films and one series match, with the films listed first.
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].toObject()["streamUrl"], "http://h:8080/movie/me/se/cret/1.mkv");
    EXPECT_EQ(hits[1].toObject()["posterUrl"], QJsonValue::Null);
    EXPECT_EQ(hits[2].toObject()["kind"], "series");
    // A series has no address of its own to play, so the hit carries null.
    EXPECT_EQ(hits[2].toObject()["streamUrl"], QJsonValue::Null);
}

TEST_F(VelmoraToolTest, GuideRowsByChannel)
{
    write(path("guide.xml"),
          R"(<tv><programme channel="b" start="20240101120000 +0000" stop="20240101130000 +0000">
             <title>Noon &amp; after</title><desc>D</desc></programme>
             <programme channel="a" start="20240101100000 +0000" stop="20240101110000 +0000">
             <title>Ten</title></programme></tv>)");
    // The given time is 2024-01-01 09:06:40 UTC in milliseconds, so both programmes still lie
    // ahead and the result does not hang on the day the test runs.
    const ToolRun run = tool({"xmltv", path("guide.xml"), "--now", "1704100000000"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject guide = QJsonDocument::fromJson(run.out).object();
    // QJsonObject returns its keys sorted, so this checks which channels are present, not the
    // order in which the guide named them.
    EXPECT_EQ(guide.keys(), (QStringList{"a", "b"}));
    // Times are milliseconds since 1970: 1704110400000 is 12:00 UTC and 1704114000000 is an hour
    // later. The &amp; entity arrives as a plain ampersand.
    EXPECT_EQ(guide["b"].toArray()[0].toArray().toVariantList(),
              (QVariantList{1704110400000.0, 1704114000000.0, "Noon & after", "D"}));
}

// A playlist as JSON: its guides and its entries in file order, every field
// named, absent ones null; from a file and from an address.
TEST_F(VelmoraToolTest, PlaylistEntries)
{
    const QByteArray playlist = "#EXTM3U x-tvg-url=\"http://g/e.xml\"\r\n"
                                "#EXTINF:-1 tvg-id=\"one\" group-title=\"News;UK\",One\r\n"
                                "http://h/live/u/p/1.ts|User-Agent=UA\r\n"
                                "#EXTINF:-1,No address\r\n"
                                "#EXTINF:0,Show S01E02\r\nhttp://h/show.mkv\r\n";
    write(path("list.m3u"), playlist);
    velmora::test::RunningPeers peers;
    // The server hands out the same bytes as the file, so one set of expectations serves both
    // sources in the loop.
    peers->faults().setAnswer("/list.m3u", 200, playlist.toStdString());
    const QString address = QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(peers->port());
    for (const QString& source : {path("list.m3u"), address}) {
        const ToolRun run = tool({"m3u", source});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject read = QJsonDocument::fromJson(run.out).object();
        EXPECT_EQ(read["guideUrls"].toArray().toVariantList(), QVariantList{"http://g/e.xml"});
        // "No address" is followed by the next #EXTINF instead of an address, so it is counted
        // here and left out of the two entries.
        EXPECT_EQ(read["skipped"].toInt(), 1);
        const QJsonArray entries = read["entries"].toArray();
        ASSERT_EQ(entries.size(), 2);
        const QJsonObject one = entries[0].toObject();
        // Adding or dropping a field of the entry record changes this count.
        EXPECT_EQ(one.keys().size(), 17);
        EXPECT_EQ(one["kind"], "live");
        EXPECT_EQ(one["group"], "News");
        // A group-title is split at semicolons: "News;UK" gives both groups, and "group" holds the
        // first.
        EXPECT_EQ(one["groups"].toArray().toVariantList(), (QVariantList{"News", "UK"}));
        // The part after the bar in the address line is read as a request option.
        EXPECT_EQ(one["userAgent"], "UA");
        // On a const QJsonObject a missing key reads as undefined, not null, so this also proves
        // that the key is written.
        EXPECT_TRUE(one["logo"].isNull());
        const QJsonObject episode = entries[1].toObject();
        EXPECT_EQ(episode["kind"], "series");
        // "Show S01E02" is taken apart into the series name, season 1 and episode 2.
        EXPECT_EQ(episode["series"], "Show");
        EXPECT_EQ(episode["season"], 1);
        EXPECT_EQ(episode["episode"], 2);
    }
}

TEST_F(VelmoraToolTest, BadInputFailsWithOneLine)
{
    write(path("object.json"), R"({"a":1})");
    // The byte 0xFF can never occur in UTF-8, the encoding XML assumes when none is declared.
    write(path("broken.xml"), "<tv>\xff</tv>");
    write(path("page.m3u"), "<html>Not found</html>");
    const QList<QStringList> runs{
        QStringList{"m3u", path("page.m3u")},
        QStringList{"m3u", path("missing.m3u")},
        QStringList{"index", "vod", path("object.json")} + account,
        QStringList{"index", "vod", path("missing.json")} + account,
        QStringList{"xmltv", path("broken.xml")},
        QStringList{"search", "x", "--vod", path("missing.idx"), "--series", path("missing.idx")} +
            account,
    };
    for (const QStringList& arguments : runs) {
        const ToolRun run = tool(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        // Nothing may reach standard output on failure, so a caller that parses it never meets
        // half a result.
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// Hostile input ends with a clear line, not a crash or a memory blow-up: an
// answer nested 100,000 deep, a guide whose one title is 20 MB, a sign-in
// answer that inflates to 300 MB.
TEST_F(VelmoraToolTest, HostileInputEndsWithAClearError)
{
    // The brackets balance, so depth is the only thing wrong with this answer.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    write(path("deep.json"), R"([{"category_id":"1","category_name":)" + deep + "}]");
    const ToolRun nested = tool({"map", "get_live_categories", path("deep.json")});
    EXPECT_EQ(nested.exitCode, 1);
    EXPECT_EQ(nested.err, "velmora-tool: the answer nests deeper than any real answer\n");

    // 20 << 20 is 20,971,520 bytes of title. Unlike the other two inputs, this one must still
    // succeed, with the title shortened.
    write(path("long-title.xml"), R"(<tv><programme channel="c" start="20300101000000 +0000" )"
                                  R"(stop="20300101010000 +0000"><title>)" +
                                      QByteArray(20 << 20, 'a') + "</title></programme></tv>");
    const ToolRun guide = tool({"xmltv", path("long-title.xml"), "--now", "0"});
    ASSERT_EQ(guide.exitCode, 0) << guide.err.toStdString();
    EXPECT_TRUE(guide.out.contains(QByteArray(4096, 'a')));
    // A run of 4096 letters is present and one of 4097 is not, which pins the cut to exactly 4096
    // bytes.
    EXPECT_FALSE(guide.out.contains(QByteArray(4097, 'a'))) << "a title is cut at 4 KiB";

    velmora::test::RunningPeers peers;
    peers->faults().set("/player_api.php", "gzipbomb:300");
    const ToolRun bomb = tool(
        {"check", QString::fromStdString(peers->baseUrl()), "--user", "demo", "--pass", "demo"});
    EXPECT_NE(bomb.exitCode, 0);
    EXPECT_TRUE((bomb.out + bomb.err).contains("The provider sent more than 256 MB."))
        << bomb.out.toStdString() << bomb.err.toStdString();
}

// The provider check against the stand-in panel: one line per action, every
// one read, the tolerant readings named, the password nowhere.
TEST_F(VelmoraToolTest, ProviderCheck)
{
    velmora::test::RunningPeers peers;
    const QString base = QString::fromStdString(peers->baseUrl());
    // The panel accepts this password for "viewer". It is unusual enough not to turn up in the
    // report by chance, so finding it there means it was printed.
    const QString password = "Zq8vT3xK";
    const ToolRun run = tool({"check", base, "--user", "viewer", "--pass", password});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    QStringList actions;
    for (const QByteArray& line : lines) {
        // Action lines start in the first column and their details are indented. The empty piece
        // that split leaves after the last newline is skipped before line[0] is read.
        if (!line.isEmpty() && line[0] != ' ') {
            actions.append(QString::fromUtf8(line.left(18)).trimmed());
            // The name fills 18 columns, a space follows, and the state takes six: "ok" is padded
            // to the width of "FAILED".
            EXPECT_EQ(line.mid(19, 6), "ok    ") << line.toStdString();
        }
    }
    EXPECT_EQ(actions, (QStringList{"account", "live categories", "live channels",
                                    "movie categories", "movies", "series categories", "series",
                                    "movie detail", "series detail", "short EPG", "guide"}));
    const auto said = [&](const char* text) { return run.out.contains(text); };
    EXPECT_TRUE(said("120 movies in 12 categories")) << run.out.toStdString();
    EXPECT_TRUE(said("read the tolerant way: \"tv_archive\" sent as text"));
    EXPECT_TRUE(said("read the tolerant way: rating 0 read as no rating"));
    EXPECT_TRUE(said(" channels, ") && said(" days, ")) << "the guide's size";
    for (const QByteArray& secret : {password.toUtf8(), base.toUtf8()}) {
        EXPECT_FALSE(run.out.contains(secret) || run.err.contains(secret));
    }

    // A refused sign-in stops the check; a list that cannot be read is named.
    const ToolRun refused = tool({"check", base, "--user", "viewer", "--pass", "x" + password});
    // Exit codes tell the cases apart: 1 for a refused sign-in, 3 for a check that ran but had an
    // action fail, 2 for an address it does not take, such as ftp.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.startsWith("account ")) << refused.out.toStdString();
    EXPECT_EQ(refused.out.count('\n'), 1);
    // The refused password contains the real one, so this search covers both.
    EXPECT_FALSE(refused.out.contains(password.toUtf8()));
    // Set only after the good runs, since it replaces the series list. Status 200 with an object
    // for a body makes the shape of the answer the sole fault.
    peers->faults().setAnswer("/player_api.php?action=get_series", 200, R"({"not":"a list"})");
    const ToolRun broken = tool({"check", base, "--user", "viewer", "--pass", password});
    EXPECT_EQ(broken.exitCode, 3);
    EXPECT_TRUE(broken.out.contains("series             FAILED")) << broken.out.toStdString();
    EXPECT_TRUE(broken.out.contains("the answer is not a list"));
    EXPECT_TRUE(tool({"check", "ftp://x", "--user", "u", "--pass", "p"}).exitCode == 2);
}

// Saved answers as the records the product makes of them.
TEST_F(VelmoraToolTest, MapSavedAnswers)
{
    // Each case saves an answer, maps it and compares the records. No account is given, so the
    // addresses carry the tool's own sample host, user and password. Among the conversions,
    // exp_date "1790000000" becomes 2026-09-21T14:13:20Z, and the second episode group, which
    // names no season, takes number 1 from its position.
    const struct
    {
        const char* action;
        const char* answer;
        const char* expected; // the records, compact
    } cases[] = {
        {"get_live_streams",
         R"([{"stream_id":7,"name":" One ","tv_archive":"1","tv_archive_duration":2}])",
         R"([{"id":"7","name":"One","streamUrl":"http://provider.example:8080/live/user/pass/7.ts",)"
         R"("logoUrl":null,"epgChannelId":null,"tvArchive":true,"archiveDays":2}])"},
        {"get_vod_categories", R"([{"category_id":12,"category_name":"Drama"}])",
         R"([{"id":"12","name":"Drama"}])"},
        {"get_series_info",
         R"({"info":{"name":"S"},"episodes":[[{"id":"1","season":0}],[{"id":"2"}]]})",
         R"({"seriesId":"1","title":"S","posterUrl":null,"backdropUrl":null,"plot":"",)"
         R"("rating":null,"year":null,"seasonCount":2,"seasons":[{"number":0,"episodes":[{"id":"1",)"
         R"("episodeNum":0,"title":"Episode","streamUrl":"http://provider.example:8080/series/user/)"
         R"(pass/1.mp4","imageUrl":null,"plot":"","durationMins":null}]},{"number":1,"episodes":)"
         R"([{"id":"2","episodeNum":0,"title":"Episode","streamUrl":"http://provider.example:8080/)"
         R"(series/user/pass/2.mp4","imageUrl":null,"plot":"","durationMins":null}]}]})"},
        {"account",
         R"({"user_info":{"auth":1,"status":"Active","exp_date":"1790000000",)"
         R"("max_connections":"2","active_cons":1,"is_trial":"1"}})",
         R"({"signedIn":true,"status":"Active","expiresAt":"2026-09-21T14:13:20Z",)"
         R"("maxConnections":2,"activeConnections":1,"isTrial":true})"},
        {"get_short_epg",
         R"({"epg_listings":[{"title":"TmV3cw==","start_timestamp":"0","stop_timestamp":60}]})",
         R"([{"title":"News","description":"","start":"1970-01-01T00:00:00Z",)"
         R"("stop":"1970-01-01T00:01:00Z"}])"},
    };
    for (const auto& c : cases) {
        write(path("answer.json"), c.answer);
        const ToolRun run = tool({"map", c.action, path("answer.json")});
        ASSERT_EQ(run.exitCode, 0) << c.action << run.err.toStdString();
        // Both sides are parsed before comparing, so spacing and key order do not matter, while a
        // missing or extra field does.
        EXPECT_EQ(QJsonDocument::fromJson(run.out), QJsonDocument::fromJson(c.expected))
            << c.action << "\n"
            << run.out.toStdString();
    }
    write(path("answer.json"), R"([{"stream_id":1,"rating":"0"}])");
    // Here the notes on tolerant readings go to the error channel, which keeps standard output
    // pure JSON; the provider check prints them in its report.
    EXPECT_TRUE(tool({"map", "get_vod_streams", path("answer.json")})
                    .err.contains("read the tolerant way: rating 0 read as no rating"));

    // An unknown title, an answer of the wrong shape, an action not known.
    write(path("answer.json"), R"({"info":[],"movie_data":[]})");
    EXPECT_EQ(tool({"map", "get_vod_info", path("answer.json")}).exitCode, 1);
    write(path("answer.json"), R"({"episodes":{"1":[3]}})");
    EXPECT_EQ(tool({"map", "get_series_info", path("answer.json")}).exitCode, 1);
    // An action the tool does not know gives 2, while an answer it cannot use gives 1, as in the
    // two cases above.
    EXPECT_EQ(tool({"map", "get_everything", path("answer.json")}).exitCode, 2);
}

} // namespace
