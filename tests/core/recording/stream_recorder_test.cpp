#include "catalogue.h"
#include "core/playback/video_engine.h"
#include "core/recording/recording_names.h"
#include "core/recording/stream_recorder.h"
#include "faults.h"
#include "support/peers_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sys/mount.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

StreamRecorder::Options quickReconnects()
{
    StreamRecorder::Options options;
    options.reconnect.pauses = {200ms, 400ms};
    options.reconnect.recoveredAfter = 2s;
    options.readTimeout = 5s;
    return options;
}

// How long the file plays, as the player reads it.
double playedSeconds(const QString& path)
{
    VideoEngine::Config config;
    config.videoOutput = QStringLiteral("null");
    config.audioOutput = QStringLiteral("null");
    config.hwdec = QStringLiteral("no");
    VideoEngine engine(config);
    engine.open(path);
    // The wait keeps the event loop running until a duration is known. After ten seconds without
    // one the result is 0, which fails every lower bound the tests set.
    if (!QTest::qWaitFor([&] { return engine.duration() > 0; }, 10000))
        return 0;
    return engine.duration();
}

class StreamRecorderTest : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    // Reads the running server, so it must stay declared after peers: members are built in
    // declaration order.
    QString base = QString::fromStdString(peers->baseUrl());
    QTemporaryDir folder;

    QString live(int id, const QString& account = QStringLiteral("demo/demo"))
    {
        return base + QStringLiteral("/live/%1/%2.ts").arg(account).arg(id);
    }
    int channelId(size_t n) { return int(peers->catalogue().channels().at(n).id); }
    QString file(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // The spy is attached only here, after start() or stop(), so a finished signal sent from
    // inside those calls would be missed and show up as nullopt, which equals no End value.
    static std::optional<StreamRecorder::End> ending(StreamRecorder& recorder,
                                                     std::chrono::milliseconds within)
    {
        QSignalSpy spy(&recorder, &StreamRecorder::finished);
        if (!spy.wait(int(within.count())))
            return std::nullopt;
        return spy.front().front().value<StreamRecorder::End>();
    }
};

// Ten seconds of a live channel make a file that plays about as long: the
// stand-in sends up to six seconds ahead at the start, as providers do.
TEST_F(StreamRecorderTest, TenSecondsOfALiveChannelPlayForAboutThatLong)
{
    StreamRecorder recorder(live(channelId(0)), file("ten.ts"), quickReconnects());
    QSignalSpy started(&recorder, &StreamRecorder::started);
    recorder.start();
    ASSERT_TRUE(started.wait(10000));
    QTest::qWait(10000);
    recorder.stop();
    EXPECT_EQ(ending(recorder, 10s), StreamRecorder::End::Stopped);

    const double seconds = playedSeconds(file("ten.ts"));
    EXPECT_GE(seconds, 9.0);
    // Ten seconds plus the six sent ahead make 16, and 1.5 s of margin gives 17.5.
    EXPECT_LE(seconds, 17.5);
    EXPECT_NEAR(recorder.mediaSeconds(), seconds, 1.5);
    EXPECT_NEAR(StreamRecorder::fileSeconds(file("ten.ts")), seconds, 1.5);
    EXPECT_EQ(recorder.drops(), 0);
}

// A stream cut every three seconds is opened again each time, and the
// recording runs on in the one file, longer than any single connection.
TEST_F(StreamRecorderTest, ADroppedStreamGoesOnInTheSameFile)
{
    const int id = channelId(1);
    peers->faults().set(QStringLiteral("/live/demo/demo/%1.ts").arg(id).toStdString(), "drop:3");
    StreamRecorder recorder(live(id), file("drops.ts"), quickReconnects());
    recorder.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.drops() >= 2; }, 30000));
    // Longer than either reconnect pause, so a third connection can add to the file before the
    // stop.
    QTest::qWait(1500);
    recorder.stop();
    EXPECT_EQ(ending(recorder, 10s), StreamRecorder::End::Stopped) << "a drop is not an end";

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"drops.ts"});
    // One connection brings at most 3 s and the 6 s sent ahead.
    EXPECT_GT(playedSeconds(file("drops.ts")), 10.0);
}

TEST_F(StreamRecorderTest, RefusedAndMissingStreamsEndWithTheirReasonAndNoFileIsLeftOpen)
{
    struct Case
    {
        QString address;
        StreamRecorder::End end;
    } cases[] = {
        {live(channelId(0), QStringLiteral("demo/wrong")), StreamRecorder::End::Refused},
        {QStringLiteral("http://127.0.0.1:9/live/1.ts"), StreamRecorder::End::Unreachable},
        {QStringLiteral("file:///etc/passwd"), StreamRecorder::End::Unreachable},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name per case, case1.ts to case3.ts: a file left by one case could otherwise end
        // the next with CannotWrite.
        const QString path = folder.filePath(QStringLiteral("case%1.ts").arg(++n));
        StreamRecorder recorder(c.address, path, quickReconnects());
        recorder.start();
        EXPECT_EQ(ending(recorder, 20s), c.end) << n;
        EXPECT_EQ(recorder.bytesWritten(), 0) << n;
        EXPECT_FALSE(StreamRecorder::reasonText(c.end).isEmpty());
    }
}

TEST_F(StreamRecorderTest, AFileOfThatNameIsNeverReplaced)
{
    QFile existing(file("taken.ts"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    StreamRecorder recorder(live(channelId(0)), file("taken.ts"), quickReconnects());
    recorder.start();
    EXPECT_EQ(ending(recorder, 10s), StreamRecorder::End::CannotWrite);
    // Opening a file for plain writing empties it, so finding the text intact shows that the
    // recorder did not do that.
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep me");
}

// A folder with room for a few seconds: the recording stops by itself, says
// why, and what fitted plays.
TEST_F(StreamRecorderTest, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten)
{
    const QByteArray where = QFile::encodeName(folder.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=400k") != 0)
        GTEST_SKIP() << "a size-limited folder needs the right to mount (root in CI)";
    // Declared before the recorder and so destroyed after it, yet before the fixture removes the
    // folder. It also runs when a check leaves the test early, and MNT_DETACH lets go even while a
    // file is still open.
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{where};

    StreamRecorder recorder(live(channelId(2)), file("full.ts"), quickReconnects());
    recorder.start();
    EXPECT_EQ(ending(recorder, 30s), StreamRecorder::End::DiskFull);
    EXPECT_GT(recorder.bytesWritten(), 200 * 1024);
    EXPECT_GT(playedSeconds(file("full.ts")), 2.0);
}

TEST(RecordingNames, AreSafeOnEveryFileSystem)
{
    const QDateTime at(QDate(2027, 1, 4), QTime(20, 5));
    struct Case
    {
        // Forbidden characters each become one underscore, so "A/B: C" gives "A_B_ C", while tabs
        // and line breaks inside a text become spaces. Outer dots go, reserved Windows device
        // names gain a leading underscore even with an extension, and a text with nothing left
        // falls back to Channel or Recording.
        QString channel, title, name;
    } cases[] = {
        {"BBC One", "News", "BBC One – News – 2027-01-04 20.05.ts"},
        {"A/B: C", "Who? <Me> | \"You\" *", "A_B_ C – Who_ _Me_ _ _You_ _ – 2027-01-04 20.05.ts"},
        {"..hidden", "ends with dots...", "hidden – ends with dots – 2027-01-04 20.05.ts"},
        {"CON", "nul.txt", "_CON – _nul.txt – 2027-01-04 20.05.ts"},
        {"", "\t\n", "Channel – Recording – 2027-01-04 20.05.ts"},
        {"Tab\there", "Line\nbreak", "Tab here – Line break – 2027-01-04 20.05.ts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recording::fileName(c.channel, c.title, at), c.name) << c.title.toStdString();

    // "é" takes two bytes in UTF-8, so 300 of them are 600 bytes: the limit has to be kept in
    // bytes, not characters.
    const QString longName = recording::fileName(QString(300, u'é'), QString(300, u'x'), at);
    EXPECT_LT(longName.toUtf8().size(), 255);
}

TEST(RecordingNames, AFreePathNeverNamesAFileThatIsThere)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("A – B – 2027-01-04 20.05.ts");
    EXPECT_EQ(recording::freePath(dir.path(), name), dir.filePath(name));
    // The temporary QFile creates an empty file and closes it at the end of the statement; being
    // there is enough to take the name.
    QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(recording::freePath(dir.path(), name),
              dir.filePath(QStringLiteral("A – B – 2027-01-04 20.05 (2).ts")));
    QFile(dir.filePath(QStringLiteral("A – B – 2027-01-04 20.05 (2).ts")))
        .open(QIODevice::WriteOnly);
    EXPECT_EQ(recording::freePath(dir.path(), name),
              dir.filePath(QStringLiteral("A – B – 2027-01-04 20.05 (3).ts")));
}

} // namespace
