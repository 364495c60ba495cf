#include "catalogue.h"
#include "core/playback/hardware_decoding.h"
#include "core/playback/video_engine.h"
#include "faults.h"
#include "support/peers_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Null outputs need neither a screen nor a sound device, and decoding in software keeps the
// results independent of the machine's graphics card.
VideoEngine::Config headless()
{
    VideoEngine::Config config;
    config.videoOutput = QStringLiteral("null");
    config.audioOutput = QStringLiteral("null");
    config.hwdec = QStringLiteral("no");
    return config;
}

// The track ids in the order of the list, so that one comparison checks both the tracks and their
// order.
QStringList ids(const QVariantList& tracks)
{
    QStringList out;
    for (const QVariant& track : tracks)
        out.append(track.toMap().value("id").toString());
    return out;
}

// The first track with this id, or an empty map, whose values then fail the caller's comparison
// instead of crashing the test.
QVariantMap trackWithId(const QVariantList& tracks, const QString& id)
{
    for (const QVariant& track : tracks)
        if (track.toMap().value("id").toString() == id)
            return track.toMap();
    return {};
}

class VideoEngineTest : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    // Members are made in the order they are declared, so the server has to stand above the
    // address taken from it.
    QString base = QString::fromStdString(peers->baseUrl());

    // The address of the first movie that is, or is not, an mkv file. Any other kind gives an
    // episode of the first show and ignores the flag; so does a movie when the catalogue has none
    // of the wanted sort.
    QString mediaUrl(const char* kind, bool mkv)
    {
        const auto& catalogue = peers->catalogue();
        if (QByteArray(kind) == "movie") {
            for (const auto& movie : catalogue.movies())
                if ((movie.extension() == "mkv") == mkv)
                    return base + QString("/movie/demo/demo/%1.%2")
                                      .arg(movie.id)
                                      .arg(QString::fromStdString(movie.extension()));
        }
        const auto& show = catalogue.shows().front();
        // The episode's id is built from the show's: show 3 would give 311.mp4.
        return base + QString("/series/demo/demo/%1.mp4").arg(show.id * 100 + 11);
    }
};

TEST_F(VideoEngineTest, LongMovieReportsTimeTracksAndSelections)
{
    VideoEngine engine(headless());
    engine.open(mediaUrl("movie", true));
    // The duration stays 0 until the file is opened, so a value above 0 tells that the tracks can
    // be read too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.duration() > 0; }, 15000));
    EXPECT_NEAR(engine.duration(), 320, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.position() > 0.2; }, 10000));
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_FALSE(engine.isCompleted());

    // Pseudo-tracks first, then the file's tracks in its order.
    EXPECT_EQ(ids(engine.audioTracks()), QStringList({"auto", "no", "1", "2"}));
    EXPECT_EQ(ids(engine.subtitleTracks()), QStringList({"auto", "no", "1", "2"}));
    const QVariantMap french = trackWithId(engine.audioTracks(), "2");
    EXPECT_EQ(french.value("title"), "Francais");
    EXPECT_EQ(french.value("lang"), "fre");
    EXPECT_EQ(engine.currentAudioId(), "1");

    engine.selectAudio("2");
    engine.selectSubtitle("2");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return engine.currentAudioId() == "2" && engine.currentSubtitleId() == "2"; }, 5000));

    // The film lasts 320 s, so 200 lies well inside it; arriving up to a second early is accepted.
    engine.seek(200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.position() >= 199; }, 8000))
        << engine.position();

    // The one cue runs from 0 to 10 minutes and so covers the position reached by the seek.
    const QString srt = "1\n00:00:00,000 --> 00:10:00,000\nGuten Tag\n";
    engine.addSubtitleText(srt, "Downloaded", "deu");
    // Five are auto, no, the file's own two and the added one, which comes last and is selected
    // without being asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.subtitleTracks().size() == 5; }, 5000));
    const QVariantMap added = engine.subtitleTracks().last().toMap();
    EXPECT_EQ(added.value("title"), "Downloaded");
    EXPECT_EQ(added.value("lang"), "deu");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return engine.currentSubtitleId() == added.value("id").toString(); }, 5000));
    engine.selectSubtitle("no");
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.currentSubtitleId() == "no"; }, 5000));
}

TEST_F(VideoEngineTest, PauseRateVolumeAndTheEnd)
{
    VideoEngine engine(headless());
    engine.open(mediaUrl("episode", false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.duration() > 0; }, 15000));
    EXPECT_NEAR(engine.duration(), 20, 1);

    // Volumes above 100 are brought down to 100, not refused.
    engine.setVolume(140);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.volume() == 100; }, 3000));
    engine.setVolume(35);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.volume() == 35; }, 3000));

    engine.pause();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine.isPlaying(); }, 3000));
    const double held = engine.position();
    QTest::qWait(400);
    EXPECT_NEAR(engine.position(), held, 0.05) << "paused means the position holds";
    engine.play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.isPlaying(); }, 3000));

    // At four times the speed the last seconds pass quickly.
    engine.setRate(4.0);
    // From 16 s to the end at 20 s is 4 s of film, about one second of waiting at this rate.
    engine.seek(16);
    QSignalSpy completed(&engine, &VideoEngine::completedChanged);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.isCompleted(); }, 10000));
    EXPECT_GE(engine.position(), 19) << "the picture stays on the last frame";
}

TEST_F(VideoEngineTest, StreamsThatCannotOpenReportAnError)
{
    const QString missing = mediaUrl("movie", false);
    // Faults are set by path, so the server's base address is cut off the front.
    peers->faults().set(missing.mid(base.size()).toStdString(), "status:404");
    // The system picks a free port for the probe. The probe closes when the lambda returns, so
    // nothing answers there when the engine connects.
    const QString unreachable = [] {
        QTcpServer probe; // a port nobody listens on
        probe.listen(QHostAddress::LocalHost);
        return QString("http://127.0.0.1:%1/live/demo/demo/1000.ts").arg(probe.serverPort());
    }();
    for (const QString& url : {missing, unreachable}) {
        VideoEngine engine(headless());
        QSignalSpy errors(&engine, &VideoEngine::errorOccurred);
        engine.open(url);
        ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() > 0; }, 15000));
        const QString text = errors.first().first().toString();
        EXPECT_FALSE(text.isEmpty());
        // Both addresses carry "demo" as user name and password, which makes it a good mark of a
        // leaked URL.
        EXPECT_FALSE(text.contains("demo")) << "engine texts never carry the URL";
        EXPECT_EQ(engine.duration(), 0);
        // A failed open must also end the buffering state, or a view would go on showing that it
        // loads.
        EXPECT_FALSE(engine.isBuffering());
    }
}

TEST_F(VideoEngineTest, SeveralEnginesPlayAtOnceAndCloseWhileOpening)
{
    // Four channels, 1000 to 1003, each with an engine of its own; all must get past half a second
    // within the same 20 s.
    std::vector<std::unique_ptr<VideoEngine>> engines;
    for (int i = 0; i < 4; ++i) {
        engines.push_back(std::make_unique<VideoEngine>(headless()));
        engines.back()->open(base + QString("/live/demo/demo/%1.ts").arg(1000 + i));
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(engines.begin(), engines.end(),
                               [](const auto& engine) { return engine->position() > 0.5; });
        },
        20000));
    // Destroys the four engines while they are still playing.
    engines.clear();

    // A stream that never answers: the engine is released while it waits.
    peers->faults().set("/live/demo/demo/1001.ts", "hang");
    auto opening = std::make_unique<VideoEngine>(headless());
    opening->open(base + "/live/demo/demo/1001.ts");
    // Leaves the engine time to send its request, so that it is released while waiting for the
    // answer and not before it began.
    QTest::qWait(300);
    QElapsedTimer timer;
    timer.start();
    opening.reset();
    EXPECT_LT(timer.elapsed(), 5000) << "closing must not wait out the stream";
}

} // namespace

namespace {

// Only the decoders whose devices exist are named, so that absent CUDA and
// VDPAU libraries are never probed (their loaders print at every stream).
TEST(HardwareDecoding, FollowsTheDevicesThatExist)
{
    // A card node alone is not enough for vaapi, which needs the render node; nvidiactl decides
    // the choice even when a render node is there as well.
    const struct
    {
        QStringList nodes;
        const char* hwdec;
    } cases[] = {
        {{}, "no"},
        {{"dri/card0"}, "no"},
        {{"dri/card0", "dri/renderD128"}, "vaapi"},
        {{"nvidiactl", "dri/renderD128"}, "auto-safe"},
    };
    for (const auto& c : cases) {
        QTemporaryDir devices;
        for (const QString& node : c.nodes) {
            // Makes dri for dri/card0; for nvidiactl the path is ".", which is there already.
            QDir(devices.path()).mkpath(QFileInfo(node).path());
            QFile(devices.filePath(node)).open(QIODevice::WriteOnly);
        }
        EXPECT_EQ(hardwareDecoding(devices.path()), c.hwdec) << c.nodes.join(',').toStdString();
    }
}

} // namespace

namespace {

// A playlist's stream asks for headers of its own: the engine sends them with
// that stream only, whatever the values hold.
TEST_F(VideoEngineTest, AStreamsHeadersGoWithItAlone)
{
    VideoEngine engine(headless());
    const QString path = "/live/demo/demo/1002.ts";
    // The encoded value holds a comma, a semicolon and a second equals sign, characters at which a
    // list of headers could be cut. It must reach the server whole.
    engine.open(base + path +
                "|User-Agent=Velmora%20Test,%201.0%3B%20x=y&Referer=http://ref.example/a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.position() > 0.5; }, 20000));
    // The headers of the first request for this path, or an empty map while there is none, which
    // lets the wait further down use it as its condition.
    const auto sent = [&](const std::string& wanted) {
        for (const auto& request : peers->requests())
            if (request.path == wanted)
                return request.headers;
        return std::map<std::string, std::string>();
    };
    std::map<std::string, std::string> headers = sent(path.toStdString());
    EXPECT_EQ(headers["user-agent"], "Velmora Test, 1.0; x=y");
    EXPECT_EQ(headers["referer"], "http://ref.example/a");

    engine.open(base + "/live/demo/demo/1003.ts");
    // Only the request matters here, so the test waits for it to reach the server and not for
    // pictures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent("/live/demo/demo/1003.ts").empty(); }, 20000));
    headers = sent("/live/demo/demo/1003.ts");
    EXPECT_NE(headers["user-agent"], "Velmora Test, 1.0; x=y") << "the next stream's own";
    EXPECT_EQ(headers.count("referer"), 0u);
}

} // namespace
