/*
 * Tests the live TV guide from the backend's JSON to the rows on screen. The first two tests call
 * static functions with fixed input, so they need neither network nor event loop. The fixture
 * tests run a real EpgScreen against the local peers server: open() wires the services, starts the
 * load and waits until loading() is false, after which rows, time labels and pushed routes can be
 * checked. The guide is loaded separately from the channels, so a screen can hold channels before
 * it has any programmes.
 */
#include "core/net/errors.h"
#include "core/services/epg_guide.h"
#include "core/services/iptv_service.h"
#include "faults.h"
#include "features/epg/screens/epg_screen.h"
#include "support/screens_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

// The backend's answer must have a list of categories; channel lists are
// optional, kept in the answer's order, and a channel in two lists is
// listed twice.
TEST(LiveTvData, ShapeOfTheAnswer)
{
    const struct
    {
        const char* answer;
        // In the second case "9" comes before "2" in the answer, so the names must read A,B,A; a
        // parser that sorted the keys would give B,A,A.
        const char* names; // channel names in order; null when the answer is refused
    } cases[] = {
        {R"({"categories":[{"id":"1","name":"News"}]})", ""},
        {R"({"categories":[],"channelsByCategory":{"9":[{"id":1,"name":"A"}],
             "2":[{"id":2,"name":"B"},{"id":1,"name":"A"}]}})",
         "A,B,A"},
        {R"({"categories":[{"id":"1","name":"News"}],"channelsByCategory":{}})", ""},
        {R"({"channelsByCategory":{"1":[{"id":1,"name":"A"}]}})", nullptr},
        {R"({"categories":{"id":"1"}})", nullptr},
        {R"({"categories":[3]})", nullptr},
        {R"({"categories":[{"id":"1"}]})", nullptr},
        {R"({"categories":[],"channelsByCategory":{"1":{"id":1,"name":"A"}}})", nullptr},
        {R"({"categories":[],"channelsByCategory":{"1":[{"id":1}]}})", nullptr},
        {R"({"categories":[],"channelsByCategory":{"1":["A"]}})", nullptr},
        {R"({"categories":[],"channelsByCategory":[]})", nullptr},
        {R"([])", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const Json answer = Json::parse(c.answer);
        // A null names pointer marks a refused answer, while "" means an accepted answer without
        // channels, so the two must not be merged.
        if (!c.names) {
            EXPECT_THROW(IptvService::parse(answer), FormatError);
            continue;
        }
        QStringList names;
        for (const auto& [category, channels] : IptvService::parse(answer).channelsByCategory)
            for (const Channel& channel : channels)
                names.append(channel.name);
        EXPECT_EQ(names.join(','), c.names);
    }
    const LiveTvData noUrl = IptvService::parse(
        Json::parse(R"({"categories":[],"channelsByCategory":{"1":[{"id":1,"name":"A"}]}})"));
    EXPECT_EQ(noUrl.channelsByCategory[0].second[0].streamUrl, "")
        << "no address plays the empty one";
}

TEST(EpgScreenCells, TimeBarAndProgrammeCells)
{
    const QDateTime now(QDate(2026, 12, 17), QTime(20, 47));
    const QDateTime start = EpgScreen::windowStart(now);
    EXPECT_EQ(start.time(), QTime(20, 0)) << "the whole hour, not the half hour";
    EXPECT_EQ(EpgScreen::clock(QTime(20, 30), true), "20:30");
    EXPECT_EQ(EpgScreen::clock(QTime(0, 0), false), "12:00 AM");

    // No programmes: "Now Playing", then five "Scheduled Program", 320 wide.
    const QVariantList placeholders = EpgScreen::cellsFor(std::nullopt, start, now, true);
    ASSERT_EQ(placeholders.size(), 6);
    EXPECT_EQ(placeholders[0].toMap()["title"], "Now Playing");
    EXPECT_TRUE(placeholders[0].toMap()["now"].toBool());
    EXPECT_EQ(placeholders[5].toMap()["title"], "Scheduled Program");
    EXPECT_EQ(placeholders[5].toMap()["x"].toInt(), 1600);
    EXPECT_EQ(placeholders[1].toMap()["detail"], "Program details");

    // Programmes are cut to the six hours shown, at 160 pixels a half hour.
    const QList<EpgEntry> programmes = {
        {"Early", "", start.addSecs(-3600), start.addSecs(1800)},
        {"Evening news", "", start.addSecs(1800), start.addSecs(3600)},
        {"Late film", "", start.addSecs(5 * 3600), start.addSecs(8 * 3600)},
        {"Tomorrow", "", start.addSecs(7 * 3600), start.addSecs(8 * 3600)},
    };
    const QVariantList cells = EpgScreen::cellsFor(programmes, start, now, true);
    // The window runs from 20:00 to 02:00, so "Tomorrow", starting at 03:00, gets no cell and
    // three of the four programmes remain.
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0].toMap()["x"].toInt(), 0);
    EXPECT_EQ(cells[0].toMap()["width"].toInt(), 160);
    // Only the cell's geometry is cut: 19:00 to 20:30 keeps 160 pixels from 20:00 on, but the text
    // still gives the real start. At 20:47 it is over, so the next cell is the current one.
    EXPECT_EQ(cells[0].toMap()["detail"], "19:00 – 20:30");
    EXPECT_FALSE(cells[0].toMap()["now"].toBool());
    EXPECT_TRUE(cells[1].toMap()["now"].toBool());
    // The film starts five hours in, at 10 × 160 = 1600, and its three hours are cut to the one
    // left before 02:00, which is 320 pixels.
    EXPECT_EQ(cells[2].toMap()["x"].toInt(), 1600);
    EXPECT_EQ(cells[2].toMap()["width"].toInt(), 320);
}

class EpgScreenTest : public test::ScreensTest
{
protected:
    // Declaration order matters here: guide needs the folder's path and iptv needs api when they
    // are built, and screen comes last so that it is destroyed before the services it was given.
    QTemporaryDir guideFolder;
    EpgGuide guide{guideFolder.path()};
    ApiClient api;
    IptvService iptv{&api};
    std::unique_ptr<EpgScreen> screen;

    // Can be called again within a test; each call replaces the screen with a new one. An empty
    // clock leaves the screen's own clock in place. It returns void because ASSERT_TRUE requires
    // that.
    void open(MinuteTicker::Clock clock = {})
    {
        api.setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
        Services own = services();
        own.guide = &guide;
        screen = std::make_unique<EpgScreen>();
        own.iptv = &iptv;
        screen->setServices(own);
        if (clock)
            screen->setClock(clock);
        screen->open();
        // qWaitFor keeps the event loop running, without which the reply could not be delivered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loading(); }, 10000));
    }
};

TEST_F(EpgScreenTest, EveryBackendChannelWithTheGuideWhereItIsKnown)
{
    open();
    const auto& rows = screen->rows()->rows();
    ASSERT_GT(rows.size(), 8);
    EXPECT_EQ(screen->channelCount(), rows.size());
    EXPECT_EQ(screen->timeLabels().size(), 12);
    EXPECT_EQ(rows[0].cells[0].toMap()["title"], "Now Playing") << "no guide loaded yet";

    // Once the guide is there, rows with a guide id show its programmes.
    test::await(guide.loadFromUrl(QString::fromStdString(peers->baseUrl()) + "/guide/epg.xml.gz"));
    ASSERT_TRUE(guide.loaded());
    // Counts rows whose first cell is no longer the placeholder. The screen is not reopened after
    // the load, so it has to refresh its rows by itself.
    qsizetype fromGuide = 0;
    for (const EpgRow& row : screen->rows()->rows()) {
        const QString first = row.cells[0].toMap()["title"].toString();
        fromGuide += first != "Now Playing";
        if (!row.channel.epgChannelId) {
            EXPECT_EQ(first, "Now Playing") << row.channel.name.toStdString();
        }
    }
    EXPECT_GT(fromGuide, 0);

    screen->play(0);
    ASSERT_EQ(pushed.size(), 1);
    // Both values are percent-encoded so that an "&" inside a stream address becomes "%26" and
    // does not start a new query parameter.
    const QString expected = "/player?url=" + QUrl::toPercentEncoding(rows[0].channel.streamUrl) +
                             "&title=" + QUrl::toPercentEncoding(rows[0].channel.name) +
                             "&type=live";
    EXPECT_EQ(pushed[0], expected);
}

// The page open across the hour: its time bar moves on at the minute.
TEST_F(EpgScreenTest, TheTimeBarFollowsTheClock)
{
    QDateTime clock = QDateTime::currentDateTime();
    // Starts 300 ms before the hour, so the next minute falls well within the three-second wait
    // below.
    clock.setTime(QTime(10, 59, 59, 700));
    open([&] { return clock; });
    ASSERT_EQ(screen->timeLabels().value(0), "10:00");
    QSignalSpy moved(screen.get(), &EpgScreen::windowChanged);
    // The lambda captures clock by reference, so this moves the screen's time to 11:00:01.700; the
    // variable does not advance on its own.
    clock = clock.addSecs(2);
    ASSERT_TRUE(moved.wait(3000)) << "ticked at the minute";
    EXPECT_EQ(screen->timeLabels().value(0), "11:00");
}

TEST_F(EpgScreenTest, AFailedAnswerShowsNoChannels)
{
    // The fault must be set before open(), which sends the request. A failed load must also end
    // loading(), or open() would fail after its ten seconds.
    peers->faults().set("/v1/iptv/live", "notjson");
    open();
    EXPECT_EQ(screen->channelCount(), 0);
    peers->faults().set("/v1/iptv/live", "status:500");
    // This opens a new screen, so the zero below is not left over from the first failure.
    open();
    EXPECT_EQ(screen->channelCount(), 0);
}

} // namespace
