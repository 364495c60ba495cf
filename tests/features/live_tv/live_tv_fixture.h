#pragma once

#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/content_cache.h"
#include "core/services/dns_service.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/secret_store.h"
#include "faults.h"
#include "features/live_tv/screens/live_tv_screen.h"
#include "shared/services/notices.h"
#include "support/answering_pin_gate.h"
#include "support/await.h"
#include "support/own_service_name.h"
#include "support/peers_fixture.h"
#include "support/qml_test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace velmora::test {

using namespace std::chrono_literals;

// The live TV screen signed in to the stand-in provider (no XMLTV guide),
// with its own store, PIN gate and messages, and a record of where it went.
class LiveTvScreenTest : public ::testing::Test
{
protected:
    explicit LiveTvScreenTest(peers::PeersOptions options = {}) : peers(std::move(options)) {}

    RunningPeers peers;
    QTemporaryDir folder;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AnsweringPinGate> pins;
    Notices notices{nullptr};
    // No XMLTV guide unless a test names one: rows then always ask the
    // provider's short EPG, whatever earlier tests of the process loaded.
    QTemporaryDir guideFolder;
    EpgGuide noGuide{guideFolder.path()};
    EpgGuide* guide = &noGuide;
    QSignalSpy posted{&notices, &Notices::posted};
    QStringList pushed; // where the screens navigated
    VideoEngine::Config savedDefaults = VideoEngine::defaults();

    void SetUp() override
    {
        VideoEngine::defaults().videoOutput = "null";
        VideoEngine::defaults().audioOutput = "null";
        VideoEngine::defaults().hwdec = "no";
        ApiClient::instance()->setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
        DnsService::instance()->clear();
        ContentCache::instance()->clear();
        await(DnsService::instance()->getActiveProfiles());
        await(AuthService::instance()->login(QString("velmora-noguide"), "demo", "demo"));

        SecretStore::instance()->setServiceName(ownServiceName("live"));
        store = std::make_unique<LocalStore>(folder.path());
        await(store->load());
        pins = std::make_unique<AnsweringPinGate>(store.get());
    }
    void TearDown() override
    {
        await(store->secretsSettled());
        VideoEngine::defaults() = savedDefaults;
    }

    std::unique_ptr<LiveTvScreen> openScreen(LiveTvScreen::Timings timings = {100ms, 200ms, 300ms})
    {
        auto screen = std::make_unique<LiveTvScreen>();
        screen->setServices(services());
        screen->setTimings(timings);
        screen->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->loading(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->channelsLoading(); }, 5000));
        return screen;
    }

    // The instances, but for the store, the PIN gate, the messages and navigation.
    Services services()
    {
        Services own = Services::instances();
        own.store = store.get();
        own.pins = &pins->gate;
        own.notices = &notices;
        own.guide = guide;
        own.navigator.push = [this](const QString& location) { pushed.append(location); };
        return own;
    }

    // The provider's programme listings (both of its actions) answer late.
    void slowGuide(int milliseconds)
    {
        const std::string delay = "delay:" + std::to_string(milliseconds);
        peers->faults().set("/player_api.php?action=get_short_epg", delay);
        peers->faults().set("/player_api.php?action=get_simple_data_table", delay);
    }

    // Whether the rows [from, to) of `channels` have their programmes.
    static bool haveGuides(const LiveTvScreen& screen, const QList<Channel>& channels, int from,
                           int to)
    {
        return std::all_of(channels.begin() + from, channels.begin() + to,
                           [&](const Channel& c) { return screen.hasGuide(c.id); });
    }

    // Guide requests for one channel (the short EPG asks in one or two steps).
    size_t guideRequestsFor(const QString& streamId)
    {
        size_t n = 0;
        for (const auto& request : peers->requests()) {
            const auto stream = request.query.find("stream_id");
            n += stream != request.query.end() && stream->second == streamId.toStdString();
        }
        return n;
    }
};

} // namespace velmora::test
