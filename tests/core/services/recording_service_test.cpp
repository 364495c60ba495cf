#include "catalogue.h"
#include "core/playback/stream_ledger.h"
#include "core/playback/video_engine.h"
#include "core/services/recording_service.h"
#include "core/services/xtream_session.h"
#include "support/screens_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

class RecordingServiceTest : public test::ScreensTest
{
protected:
    QTemporaryDir videos;
    std::unique_ptr<RecordingService> service;

    void SetUp() override
    {
        ScreensTest::SetUp();
        StreamLedger::instance().setLimit([] { return XtreamSession::instance()->maxConnections; });
        service = std::make_unique<RecordingService>(store.get(), XtreamSession::instance());
        service->setFolder(videos.path());
        StreamRecorder::Options options;
        options.reconnect.pauses = {200ms};
        service->setRecorderOptions(options);
    }
    void TearDown() override
    {
        service.reset();
        ScreensTest::TearDown();
    }

    Channel channel(int n)
    {
        const auto& live = peers->catalogue().channels().at(size_t(n));
        Channel channel;
        channel.id = QString::number(live.id);
        channel.name = QString::fromStdString(live.name);
        return channel;
    }
    QStringList files() const { return QDir(videos.path()).entryList(QDir::Files); }
};

// A programme two seconds long, starting a minute and two seconds from now:
// with the minute before (the default), it starts in two seconds.
TEST_F(RecordingServiceTest, AScheduledRecordingStartsOnTimeWithItsPadding)
{
    store->prefs()->setRecordAfter(0);
    const QDateTime now = QDateTime::currentDateTime();
    const EpgEntry programme{"Short news", {}, now.addSecs(62), now.addSecs(64)};
    ASSERT_EQ(service->schedule(channel(0), programme), std::nullopt);
    EXPECT_TRUE(service->isScheduled(channel(0).id, programme.start));
    EXPECT_NE(service->schedule(channel(0), programme), std::nullopt) << "set once";
    // Another programme starting within its stretch of time (its padding
    // overlaps the programmes either side) is not set by it.
    EXPECT_FALSE(service->isScheduled(channel(0).id, programme.start.addSecs(1)));
    ASSERT_EQ(service->scheduled().size(), 1);
    EXPECT_EQ(service->scheduled().front().startMs, programme.start.toMSecsSinceEpoch() - 60000);

    ASSERT_TRUE(QTest::qWaitFor([&] { return service->anyActive(); }, 5000));
    const qint64 late = QDateTime::currentMSecsSinceEpoch() - (now.toMSecsSinceEpoch() + 2000);
    EXPECT_LT(late, 1000) << "it started " << late << " ms late";
    EXPECT_GE(late, -100) << "it started early";
    ASSERT_TRUE(service->activeOn(channel(0).id));

    // It stops by itself at the programme's end (no padding after, here).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->anyActive(); }, 70000));
    ASSERT_EQ(service->recordings().size(), 1);
    const Recording made = service->recordings().front();
    EXPECT_EQ(made.state, Recording::State::Done);
    EXPECT_TRUE(made.reason.isEmpty()) << made.reason.toStdString();
    EXPECT_GT(made.seconds, 60.0);
    EXPECT_TRUE(QFileInfo::exists(made.file));
    EXPECT_TRUE(made.file.endsWith(" – Short news – " +
                                   now.addSecs(2).toString("yyyy-MM-dd HH.mm") + ".ts"))
        << made.file.toStdString();
    EXPECT_TRUE(service->scheduled().isEmpty());
}

// Two streams allowed: two recordings hold them, and a player is told which.
TEST_F(RecordingServiceTest, ANewStreamPastTheAccountsLimitIsToldWhatHoldsThem)
{
    test::await(AuthService::instance()->login(QString("velmora-noguide"), "duo", "duo"));
    ASSERT_EQ(XtreamSession::instance()->maxConnections, 2);
    ASSERT_EQ(service->recordNow(channel(0), "Morning"), std::nullopt);
    ASSERT_EQ(service->recordNow(channel(1), "Noon"), std::nullopt);
    EXPECT_EQ(service->recordNow(channel(1), "Again"),
              channel(1).name + " is being recorded already.");

    const QString expected = "Your account allows 2 streams at once, and the recording of "
                             "\u201cMorning\u201d on " +
                             channel(0).name + " and the recording of \u201cNoon\u201d on " +
                             channel(1).name + " are using them.";
    EXPECT_EQ(service->recordNow(channel(2), "Evening"), expected);
    VideoEngine::Config config;
    config.videoOutput = config.audioOutput = QStringLiteral("null");
    VideoEngine player(config);
    QSignalSpy told(&player, &VideoEngine::streamsInUse);
    player.open(XtreamSession::instance()->liveUrl(channel(3).id));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.front().front().toString(), expected);

    // A recording stopped gives its stream back.
    service->stop(*service->activeOn(channel(0).id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->activeOn(channel(0).id); }, 10000));
    player.open(XtreamSession::instance()->liveUrl(channel(3).id));
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.position() > 0; }, 10000));
}

// What the program left behind when it stopped dead: a recording still
// marked as running, and one whose whole time passed while it was closed.
TEST_F(RecordingServiceTest, AtStartRecordingsCutShortAreClosedAndPassedOnesMissed)
{
    ASSERT_EQ(service->recordNow(channel(0), "Cut"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files().isEmpty(); }, 10000));
    QTest::qWait(3000);
    const QString owner = service->recordings().front().account;
    // The program goes without a word to the store.
    service.reset();

    Recording passed;
    passed.id = "passed";
    passed.account = owner;
    passed.channelId = channel(1).id;
    passed.title = "Gone";
    passed.startMs = QDateTime::currentMSecsSinceEpoch() - 7200000;
    passed.endMs = passed.startMs + 3600000;
    store->recordings().put(passed);
    Recording elsewhere = passed;
    elsewhere.id = "elsewhere";
    elsewhere.account = "another";
    store->recordings().put(elsewhere);

    service = std::make_unique<RecordingService>(store.get(), XtreamSession::instance());
    service->setFolder(videos.path());
    service->review();
    ASSERT_EQ(service->recordings().size(), 1);
    EXPECT_EQ(service->recordings().front().state, Recording::State::Done);
    EXPECT_EQ(service->recordings().front().reason, "Cut short when Velmora TV closed.");
    EXPECT_GT(service->recordings().front().seconds, 2.0) << "the file plays";
    ASSERT_EQ(service->scheduled().size(), 1) << "another account's recordings are not listed";
    EXPECT_EQ(service->scheduled().front().state, Recording::State::Missed);
    EXPECT_EQ(service->scheduled().front().reason,
              "Velmora TV was not running when it was to start.");
    EXPECT_EQ(store->recordings().find("elsewhere")->state, Recording::State::Missed);
}

TEST_F(RecordingServiceTest, ARecordingThatCannotStartLeavesNoFileAndSaysWhy)
{
    Channel missing = channel(0);
    missing.id = "999999";
    missing.name = "Nowhere";
    ASSERT_EQ(service->recordNow(missing, "Nothing"), std::nullopt);
    QSignalSpy problems(service.get(), &RecordingService::problem);
    ASSERT_TRUE(problems.wait(20000));
    EXPECT_EQ(problems.front().front().toString(),
              "Recording \u201cNothing\u201d: The provider refused the channel's stream.");
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(service->recordings().isEmpty());
    ASSERT_EQ(service->scheduled().size(), 1);
    EXPECT_EQ(service->scheduled().front().state, Recording::State::Missed);
    EXPECT_EQ(StreamLedger::instance().count(), 0);
}

TEST_F(RecordingServiceTest, ADeletedRecordingIsHiddenUntilErasedAndThenGoneWithItsFile)
{
    ASSERT_EQ(service->recordNow(channel(0), "Short"), std::nullopt);
    QTest::qWait(2000);
    service->stop(*service->activeOn(channel(0).id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->anyActive(); }, 10000));
    const Recording made = service->recordings().front();
    service->hide(made.id);
    EXPECT_TRUE(service->recordings().isEmpty());
    service->unhide(made.id);
    ASSERT_EQ(service->recordings().size(), 1) << "undone";
    EXPECT_TRUE(QFileInfo::exists(made.file));
    service->hide(made.id);
    service->erase(made.id);
    EXPECT_FALSE(QFileInfo::exists(made.file));
    EXPECT_FALSE(store->recordings().find(made.id));
}

} // namespace
