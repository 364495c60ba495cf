#include "core/net/errors.h"
#include "core/services/epg_guide.h"
#include "faults.h"
#include "support/await.h"
#include "support/peers_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

class EpgGuideTest : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    QTemporaryDir folder;
    std::unique_ptr<EpgGuide> guide = std::make_unique<EpgGuide>(folder.path());
    QString url = QString::fromStdString(peers->baseUrl()) + "/guide/epg.xml.gz";

    size_t guideRequests()
    {
        size_t count = 0;
        for (const auto& request : peers->requests())
            count += request.path.rfind("/guide/", 0) == 0;
        return count;
    }
    // A guide kept as if downloaded from `from` at `modified`.
    void writeCache(const QByteArray& bytes, const QDateTime& modified, const QString& from = {})
    {
        QFile file(guide->cachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        QFile source(guide->cacheSourcePath());
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(EpgGuide::sourceKey(from.isEmpty() ? url : from));
    }
};

TEST_F(EpgGuideTest, LoadsOnceAndAnswersPerChannel)
{
    test::await(guide->loadFromUrl(url));
    EXPECT_TRUE(guide->loaded());
    EXPECT_FALSE(guide->loading());
    EXPECT_EQ(guide->loadedUrl(), url);
    const auto entries = guide->forChannel(QString("ch1000.velmora"));
    ASSERT_TRUE(entries);
    ASSERT_FALSE(entries->isEmpty());
    EXPECT_GT(entries->first().stop, QDateTime::currentDateTime());
    EXPECT_FALSE(guide->forChannel(QString("nope")));
    EXPECT_FALSE(guide->forChannel(QString()));
    EXPECT_FALSE(guide->forChannel(std::nullopt));
    EXPECT_EQ(peers->requests().back().headers.at("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");

    test::await(guide->loadFromUrl(url));
    EXPECT_EQ(guideRequests(), 1u) << "a second load of the same URL does nothing";

    // A channel with catch-up asks back to its archive's start: the guide
    // keeps what ended then (the stand-in's reaches a day back).
    const QDateTime now = QDateTime::currentDateTime();
    const auto archived = guide->forChannel(QString("ch1000.velmora"), now, now.addDays(-3));
    ASSERT_TRUE(archived);
    EXPECT_LT(archived->first().stop, now.addSecs(-20 * 3600));
    EXPECT_EQ(archived->mid(archived->size() - entries->size()), *entries);

    // A playlist's tvg-shift moves the times, and which programmes are kept.
    const auto shifted = guide->forChannel(QString("ch1000.velmora"), now, now.addDays(-3), -90);
    ASSERT_TRUE(shifted);
    ASSERT_FALSE(shifted->isEmpty());
    EXPECT_EQ(shifted->first().title, archived->first().title);
    EXPECT_EQ(shifted->first().start, archived->first().start.addSecs(-90 * 60));
    EXPECT_EQ(shifted->last().stop, archived->last().stop.addSecs(-90 * 60));
    for (const EpgEntry& programme : *shifted)
        EXPECT_GT(programme.stop, now.addDays(-3));

    // Everything ended: the whole list rather than nothing.
    const auto later =
        guide->forChannel(QString("ch1000.velmora"), QDateTime::currentDateTime().addDays(30));
    ASSERT_TRUE(later);
    EXPECT_GT(later->size(), entries->size());
}

// A background load while one runs is dropped; a refresh (the user's, or
// the automatic update that follows every sign-in's load) waits for it and
// then downloads anew: it is never reported done without reading a guide.
TEST_F(EpgGuideTest, ALoadWhileLoadingIsDroppedAnotherAddressAndARefreshWait)
{
    peers->faults().set("/guide/epg.xml.gz", "delay:300");
    auto first = guide->loadFromUrl(url);
    EXPECT_TRUE(guide->loading());
    test::await(guide->loadFromUrl(url)); // the same address: dropped at once
    EXPECT_EQ(guide->loadedUrl(), std::nullopt);
    // Another address (another account's guide) waits, then loads its own.
    const QString other = url + "?other";
    auto another = guide->loadFromUrl(other);
    test::await(std::move(first));
    EXPECT_EQ(guideRequests(), 1u);
    EXPECT_EQ(guide->loadedUrl(), url);
    test::await(std::move(another));
    EXPECT_EQ(guideRequests(), 2u) << "the other address is never served the first one's file";
    EXPECT_EQ(guide->loadedUrl(), other);

    auto refreshing = guide->refresh(url);
    auto during = guide->refresh(url);
    test::await(std::move(refreshing));
    test::await(std::move(during));
    EXPECT_EQ(guideRequests(), 4u) << "a refresh asked for during one downloads once it is done";
    EXPECT_FALSE(guide->loading());
}

// Signing out, or in as another account, lets the guide go: a load under way
// is aborted and keeps nothing, and the next account's guide loads at once.
TEST_F(EpgGuideTest, ForgettingDropsTheGuideAndAbortsALoad)
{
    test::await(guide->loadFromUrl(url));
    ASSERT_TRUE(guide->forChannel(QString("ch1000.velmora")).has_value());
    guide->forget();
    EXPECT_FALSE(guide->loaded());
    EXPECT_EQ(guide->loadedUrl(), std::nullopt);
    EXPECT_FALSE(guide->forChannel(QString("ch1000.velmora")).has_value());

    peers->faults().set("/guide/epg.xml.gz", "hang");
    auto abandoned = guide->refresh(url);
    QTest::qWait(200);
    ASSERT_TRUE(guide->loading());
    guide->forget();
    // The guide server never answers: only the abort ends the load.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !guide->loading(); }, 10000));
    EXPECT_THROW(test::await(std::move(abandoned)), RequestError);
    EXPECT_FALSE(guide->loaded()) << "a load let go keeps nothing";
    peers->faults().clear();
    test::await(guide->loadFromUrl(url + "?next"));
    EXPECT_TRUE(guide->loaded());
    EXPECT_EQ(guide->loadedUrl(), url + "?next");
}

TEST_F(EpgGuideTest, AFailingRefreshKeepsTheGuideAndReports)
{
    test::await(guide->loadFromUrl(url));
    QFile cache(guide->cachePath());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    const QByteArray good = cache.readAll();
    cache.close();
    const auto answers = [&] { return guide->forChannel(QString("ch1000.velmora")).has_value(); };

    // A failed refresh, and one cut off mid-download: the guide in memory keeps
    // answering, and the file on disk stays the whole one.
    for (const char* fault : {"status:500", "truncate"}) {
        peers->faults().clear();
        peers->faults().set("/guide/epg.xml.gz", fault);
        EXPECT_THROW(test::await(guide->refresh(url)), RequestError) << fault;
        EXPECT_FALSE(guide->loading());
        EXPECT_TRUE(guide->loaded()) << fault;
        EXPECT_TRUE(answers()) << fault;
        ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
        EXPECT_EQ(cache.readAll(), good) << fault;
        cache.close();
        EXPECT_FALSE(QFile::exists(guide->cachePath() + ".download"));
    }
    test::await(guide->loadFromUrl(url)); // fails quietly
    EXPECT_FALSE(guide->loading());

    peers->faults().clear();
    peers->faults().set("/guide/epg.xml.gz", "hang");
    guide->setReceiveTimeout(std::chrono::milliseconds(300));
    EXPECT_THROW(test::await(guide->refresh(url)), RequestError);

    // An answer that is no guide at all (a page, garbage) never replaces the
    // file kept.
    peers->faults().setAnswer("/guide/epg.xml.gz", 200, std::string(5000, 'g'));
    EXPECT_THROW(test::await(guide->refresh(url)), FormatError);
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll(), good);
    cache.close();
    EXPECT_TRUE(answers());

    peers->faults().setAnswer("/guide/epg.xml.gz", 200, std::string(2000, ' ') + "<tv>\xff</tv>");
    EXPECT_THROW(test::await(guide->refresh(url)), FormatError);
}

TEST_F(EpgGuideTest, CacheRules)
{
    QByteArray cached =
        "<tv><programme channel=\"x\" start=\"20990101000000\" stop=\"20990101010000\">"
        "<title>Cached</title></programme>";
    cached += QByteArray(1100, ' ') + "</tv>";

    writeCache(cached, QDateTime::currentDateTime().addSecs(-3600));
    test::await(guide->loadFromUrl(url));
    EXPECT_EQ(guideRequests(), 0u) << "a fresh cache is used";
    EXPECT_EQ(guide->forChannel(QString("x"))->first().title, "Cached");

    guide = std::make_unique<EpgGuide>(folder.path());
    writeCache(cached, QDateTime::currentDateTime().addSecs(-13 * 3600));
    test::await(guide->loadFromUrl(url));
    EXPECT_EQ(guideRequests(), 1u) << "a cache older than 12 hours is downloaded again";

    // A fresh guide of another address (another provider, another account)
    // is not this address's guide.
    guide = std::make_unique<EpgGuide>(folder.path());
    writeCache(cached, QDateTime::currentDateTime(), "http://other.example/xmltv.php");
    test::await(guide->loadFromUrl(url));
    EXPECT_EQ(guideRequests(), 2u) << "the address's own guide is downloaded";
    EXPECT_FALSE(guide->forChannel(QString("x")).has_value());
    QFile source(guide->cacheSourcePath());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), EpgGuide::sourceKey(url)) << "kept with its address's hash";
    source.close();

    guide = std::make_unique<EpgGuide>(folder.path());
    writeCache("<tv></tv>", QDateTime::currentDateTime());
    test::await(guide->loadFromUrl(url));
    EXPECT_EQ(guideRequests(), 3u) << "a cache of 1024 bytes or less is never used";

    test::await(guide->refresh(url));
    EXPECT_EQ(guideRequests(), 4u) << "refresh always downloads";
}

TEST_F(EpgGuideTest, AnEmptyGuideIsReadAgainNextTime)
{
    QByteArray empty = "<tv>" + QByteArray(2000, ' ') + "</tv>";
    peers->faults().setAnswer("/guide/epg.xml.gz", 200, empty.toStdString());
    test::await(guide->loadFromUrl(url));
    EXPECT_FALSE(guide->loaded());
    EXPECT_EQ(guide->loadedUrl(), url);
    test::await(guide->loadFromUrl(url));
    EXPECT_EQ(guideRequests(), 1u) << "read again, from the fresh cache";
}

TEST(EpgEntry, ProgressIsClamped)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1000);
    const EpgEntry entry{"t", "d", start, start.addSecs(100)};
    EXPECT_DOUBLE_EQ(entry.progress(start.addSecs(25)), 0.25);
    EXPECT_DOUBLE_EQ(entry.progress(start.addSecs(-5)), 0.0);
    EXPECT_DOUBLE_EQ(entry.progress(start.addSecs(500)), 1.0);
    EXPECT_DOUBLE_EQ((EpgEntry{"t", "d", start, start}).progress(start), 0.0);
}

} // namespace
