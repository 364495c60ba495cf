/*
 * Gives each screen test its own running peers, a signed-in account, a local store and a PIN gate,
 * and records navigation as lists of strings. SetUp() resets the process-wide services, which
 * outlive a single test, and then builds the store and gate. A test hands services() to the screen
 * it makes, and afterwards reads where it went and, through requests(), what it asked the
 * provider.
 */
#pragma once

#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/content_cache.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/secret_store.h"
#include "core/services/xtream_service.h"
#include "shared/services.h"
#include "shared/widgets/lazy_category_row.h"
#include "support/answering_pin_gate.h"
#include "support/await.h"
#include "support/own_service_name.h"
#include "support/peers_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {

// Screens signed in to the stand-in provider, with their own store, PIN gate
// and a record of where they went. The catalogue index starts unbuilt, the
// content and row caches empty.
class ScreensTest : public ::testing::Test
{
protected:
    RunningPeers peers;
    QTemporaryDir folder, indexFolder;
    // Declared before the PIN gate, which keeps a pointer to the store: members go in reverse
    // order, so the gate goes first.
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AnsweringPinGate> pins;
    QStringList pushed;
    QStringList backed; // "back", or "back /home"
    QStringList went;   // where the whole stack was replaced

    void SetUp() override
    {
        // The address comes first so that the calls below reach this test's peers, whose port
        // differs from run to run.
        ApiClient::instance()->setBaseUrl(QUrl(QString::fromStdString(peers->baseUrl()) + "/v1"));
        DnsService::instance()->clear();
        ContentCache::instance()->clear();
        await(DnsService::instance()->getActiveProfiles());
        await(AuthService::instance()->login(QString("velmora-noguide"), "demo", "demo"));
        XtreamService::instance()->setIndexFolder(indexFolder.path());
        XtreamService::instance()->invalidateCatalog();
        LazyCategoryRow::clearCache();

        // The service name is set before the store is made and loaded, so that its secrets are
        // looked up under this test's own name.
        SecretStore::instance()->setServiceName(ownServiceName("screens"));
        store = std::make_unique<LocalStore>(folder.path());
        await(store->load());
        pins = std::make_unique<AnsweringPinGate>(store.get());
        // Last, so that the requests made by the setup itself are not counted by the tests.
        peers->clearRequests();
    }
    // Waits for pending keyring work while the store is still alive; the members are destroyed
    // after this.
    void TearDown() override { await(store->secretsSettled()); }

    // Starts from the shared instances and swaps in this test's store, gate and navigation. The
    // callbacks capture the fixture, so the result must not outlive it; navigator.replace stays as
    // the shared instances have it.
    Services services()
    {
        Services own = Services::instances();
        own.store = store.get();
        own.pins = &pins->gate;
        own.navigator.push = [this](const QString& location) { pushed.append(location); };
        own.navigator.go = [this](const QString& location) { went.append(location); };
        own.navigator.back = [this](const QString& home) {
            backed.append((QStringLiteral("back ") + home).trimmed());
        };
        return own;
    }

    // Requests for `action` with this category id.
    size_t requests(const std::string& action, const std::string& category)
    {
        size_t n = 0;
        for (const auto& request : peers->requests()) {
            const auto a = request.query.find("action");
            const auto c = request.query.find("category_id");
            // Adds 1 when both parameters are present and equal; a request without a category is
            // not counted, even for the right action.
            n += a != request.query.end() && a->second == action && c != request.query.end() &&
                 c->second == category;
        }
        return n;
    }
};

} // namespace velmora::test
