/*
 * Compares the times of the last playlist and guide updates with the chosen modes and renews each
 * independently of the other. The playlist is dealt with inside the call, by dropping what is
 * cached and stamping the time. The guide goes through a coroutine that can outlast the call, so
 * it holds its services by QPointer.
 */
#include "auto_updates.h"

#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/catalogue_caches.h"
#include "shared/services.h"

#include <QPointer>
#include <qcorotask.h>

namespace velmora {

namespace {

constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kWeekMs = 604'800'000;

// The guide's time is stamped once a new guide was read, not when asked:
// a refresh that fails leaves the update due.
QCoro::Task<> refreshGuide(QPointer<EpgGuide> guide, QPointer<LocalStore> store, QString url)
{
    bool read = false;
    try {
        QCoro::Task<> refreshing = guide->refresh(url);
        co_await std::move(refreshing);
        read = true;
    } catch (const std::exception&) {
    }
    // The store may have been destroyed during the wait; the QPointer is null then and nothing is
    // stamped.
    if (read && store)
        store->prefs()->setEpgLastUpdate(LocalStore::currentMs());
}

} // namespace

bool due(Preferences::AutoUpdate mode, qint64 lastMs, qint64 nowMs)
{
    switch (mode) {
    case Preferences::AutoUpdate::Startup:
        return true;
    case Preferences::AutoUpdate::Daily:
        // Strictly more than a day: at exactly 86,400,000 ms the update is not yet due.
        return nowMs - lastMs > kDayMs;
    case Preferences::AutoUpdate::Weekly:
        return nowMs - lastMs > kWeekMs;
    case Preferences::AutoUpdate::Off:
        break;
    }
    return false;
}

void applyAutoUpdates(const Services& services, qint64 nowMs)
{
    LocalStore* store = services.store;
    Preferences* prefs = store->prefs();
    if (due(prefs->playlistAuto(), prefs->playlistLastUpdate(), nowMs)) {
        forgetKeptCatalogue();
        services.catalogue->invalidateCatalog();
        prefs->setPlaylistLastUpdate(nowMs);
    }

    const std::optional<QString> epgUrl = services.session->epgUrl;
    // Without a guide address only the playlist is handled, whatever the guide's mode says.
    if (!epgUrl || epgUrl->isEmpty())
        return;
    if (due(prefs->epgAuto(), prefs->epgLastUpdate(), nowMs))
        refreshGuide(services.guide, store, *epgUrl); // runs on by itself
}

} // namespace velmora
