#include "catalogue.h"
#include "core/services/subtitle_addon_service.h"
#include "faults.h"
#include "peers_context.h"
#include "support/await.h"
#include "support/peers_fixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

TEST(SubtitleAddon, CleansTitlesInItsOrder)
{
    const struct
    {
        const char* title;
        const char* searched;
    } cases[] = {
        {"EN - The Matrix (1999) [4K]", "The Matrix ("}, // the year goes first, with what follows
        {"US| Breaking Bad S02E05 720p", "Breaking Bad"},
        {"Avatar [Multi-Sub] 2009", "Avatar"},
        {"Blade Runner 2049", "Blade Runner"},
        {"2012", ""},
        {"FR: Amélie   (Director's cut)", "Amélie"},
        {"en - lower case is no tag", "en - lower case is no tag"},
        {"Dark s1e2 extra", "Dark"},
        {"ABCD - four letters stay", "ABCD - four letters stay"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubtitleAddonService::clean(QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.searched))
            << c.title;
}

TEST(SubtitleAddon, EpisodesAreSearchedBySeasonAndEpisodeWhenBothAreKnown)
{
    EXPECT_EQ(SubtitleAddonService::searchId("tt1234567", true, 2, 3), "tt1234567:2:3");
    EXPECT_EQ(SubtitleAddonService::searchId("tt1234567", true, std::nullopt, 3), "tt1234567");
    EXPECT_EQ(SubtitleAddonService::searchId("tt1234567", false, 2, 3), "tt1234567");
}

TEST(SubtitleAddon, ReadsTheAnswers)
{
    const Json answer = Json::parse(R"({"subtitles": [
        {"url": "http://s/a.srt", "lang": "fr"},
        {"url": "http://s/b.srt"},
        {"url": "http://s/wrap?from=http%3A%2F%2Fs%2Fc.srt%3Fk%3D1", "fileName": "C.srt",
         "releaseName": "C.WEB", "lang": "eng"},
        {"label": 7, "url": 5},
        "not an entry"
    ]})");
    const QList<OnlineSubtitle> expected = {{"fr", "fr", "http://s/a.srt"},
                                            {"Subtitle", "", "http://s/b.srt"},
                                            {"C.srt", "eng", "http://s/c.srt?k=1"},
                                            {"7", "", "5"}};
    EXPECT_EQ(SubtitleAddonService::subtitlesFrom(answer), expected);
    for (const char* shape : {"[]", "{}", R"({"subtitles": {}})", "null"})
        EXPECT_TRUE(SubtitleAddonService::subtitlesFrom(Json::parse(shape)).isEmpty()) << shape;

    EXPECT_EQ(
        SubtitleAddonService::imdbIdFrom(Json::parse(R"({"metas":[{"id":"tt1"},{"id":"tt2"}]})")),
        "tt1");
    EXPECT_EQ(SubtitleAddonService::imdbIdFrom(Json::parse(R"({"metas":[{"id":1234}]})")), "1234");
    for (const char* shape : {R"({"metas":[]})", R"({"metas":[{}]})", R"({"metas":{}})", "[]"})
        EXPECT_EQ(SubtitleAddonService::imdbIdFrom(Json::parse(shape)), std::nullopt) << shape;
}

TEST(SubtitleAddon, DecodesFiles)
{
    const std::string text = "1\n00:00:01,000 --> 00:00:02,000\nÉté\n";
    EXPECT_EQ(SubtitleAddonService::decodeFile(QByteArray::fromStdString(text)),
              QString::fromStdString(text));
    EXPECT_EQ(SubtitleAddonService::decodeFile(QByteArray::fromStdString(peers::gzip(text))),
              QString::fromStdString(text));
    // Latin-1 bytes are not UTF-8: they become replacement characters.
    EXPECT_EQ(SubtitleAddonService::decodeFile("caf\xe9"), QString::fromUtf8("caf\xef\xbf\xbd"));
    const std::string gz = peers::gzip(text);
    EXPECT_EQ(
        SubtitleAddonService::decodeFile(QByteArray::fromStdString(gz.substr(0, gz.size() / 2))),
        std::nullopt)
        << "a cut-off gzip file";
    const std::string bomb = peers::gzip(std::string(SubtitleAddonService::kMaxFileBytes + 1, ' '));
    EXPECT_EQ(SubtitleAddonService::decodeFile(QByteArray::fromStdString(bomb)), std::nullopt)
        << "a file that inflates beyond any subtitle";
}

class SubtitleAddonPeers : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    QString base = QString::fromStdString(peers->baseUrl());
    SubtitleAddonService service{QUrl(base),
                                 QUrl(base + "/velmora1-%7B%22maxSubtitles%22%3A10%7D")};

    size_t requestsUnder(const std::string& prefix)
    {
        size_t n = 0;
        for (const auto& request : peers->requests())
            n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(SubtitleAddonPeers, FindsAMovieAndLoadsItsSubtitles)
{
    // A title that cleaning leaves as it is, dressed as panels dress them.
    QString name;
    for (const auto& movie : peers->catalogue().movies()) {
        name = QString::fromStdString(movie.name);
        if (SubtitleAddonService::clean(name) == name)
            break;
    }
    const auto id = test::await(service.resolveImdb("EN - " + name + " [4K]", false));
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(id->startsWith("tt"));

    const QList<OnlineSubtitle> hits =
        test::await(service.search(*id, false, std::nullopt, std::nullopt));
    ASSERT_EQ(hits.size(), 4);
    EXPECT_EQ(hits[0].label, "English");
    EXPECT_EQ(hits[1].label, "Feature.2019.FRENCH.srt");
    EXPECT_TRUE(hits[1].url.startsWith(base + "/subfiles/"))
        << "the redirector's link is unwrapped";
    EXPECT_EQ(hits[3].label, "ger");

    for (const OnlineSubtitle& hit : hits) { // plain, and gzip (French and German)
        const auto text = test::await(service.download(hit.url));
        ASSERT_TRUE(text.has_value()) << hit.url.toStdString();
        EXPECT_TRUE(text->contains(*id + " \u2014 line 1")) << hit.url.toStdString();
        EXPECT_TRUE(text->startsWith("1\n00:00:01,000")) << hit.url.toStdString();
    }
}

TEST_F(SubtitleAddonPeers, AnEpisodeIsSearchedWithItsSeasonAndEpisode)
{
    const QList<OnlineSubtitle> hits = test::await(service.search("tt5000001", true, 2, 3));
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_TRUE(hits[0].url.contains("tt5000001:2:3"));
    EXPECT_EQ(requestsUnder("/velmora1-"), 1u);
}

TEST_F(SubtitleAddonPeers, NothingFailsOutward)
{
    EXPECT_EQ(test::await(service.resolveImdb("2012", false)), std::nullopt);
    EXPECT_EQ(requestsUnder("/catalog/"), 0u) << "an empty search text asks nothing";
    EXPECT_EQ(test::await(service.resolveImdb("No such title anywhere", false)), std::nullopt);

    peers->faults().set("/catalog/movie/top/search=Anything.json", "notjson");
    EXPECT_EQ(test::await(service.resolveImdb("Anything", false)), std::nullopt);
    EXPECT_TRUE(
        test::await(service.search("not-an-id", false, std::nullopt, std::nullopt)).isEmpty());

    // Only the web is fetched, whatever the add-on's list says.
    EXPECT_EQ(test::await(service.download("file:///etc/hostname")), std::nullopt);
    EXPECT_EQ(test::await(service.download("not a url")), std::nullopt);
    EXPECT_EQ(test::await(service.download(base + "/subfiles/missing")), std::nullopt);

    SubtitleAddonService unset{QUrl(), QUrl()};
    EXPECT_EQ(test::await(unset.resolveImdb("The Matrix", false)), std::nullopt);
    EXPECT_TRUE(test::await(unset.search("tt1", false, std::nullopt, std::nullopt)).isEmpty());
}

} // namespace

// A subtitle sent compressed ("Content-Encoding: gzip") is bounded once
// inflated too: a small answer that inflates to 20 MB is no subtitle.
TEST_F(SubtitleAddonPeers, AnAnswerThatInflatesPastTheBoundIsNoFile)
{
    peers->faults().set("/subfiles/bomb.srt", "gzipbomb:20");
    EXPECT_EQ(test::await(service.download(base + "/subfiles/bomb.srt")), std::nullopt);
    peers->faults().set("/subfiles/bomb.srt", "gzipbomb:1");
    EXPECT_TRUE(test::await(service.download(base + "/subfiles/bomb.srt")).has_value())
        << "a megabyte of text is still a subtitle";
}
