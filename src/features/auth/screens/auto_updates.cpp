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
    if (read && store)
        store->setPref(QStringLiteral("epgLastUpdate"), LocalStore::currentMs());
}

} // namespace

bool due(const QString& mode, qint64 lastMs, qint64 nowMs)
{
    if (mode == u"startup")
        return true;
    if (mode == u"daily")
        return nowMs - lastMs > kDayMs;
    if (mode == u"weekly")
        return nowMs - lastMs > kWeekMs;
    return false;
}

void applyAutoUpdates(const Services& services, qint64 nowMs)
{
    LocalStore* store = services.store;
    if (due(store->prefText("playlistAuto", "off"), store->prefMs("playlistLastUpdate"), nowMs)) {
        forgetKeptCatalogue();
        services.catalogue->invalidateCatalog();
        store->setPref(QStringLiteral("playlistLastUpdate"), nowMs);
    }

    const std::optional<QString> epgUrl = services.session->epgUrl;
    if (!epgUrl || epgUrl->isEmpty())
        return;
    if (due(store->prefText("epgAuto", "off"), store->prefMs("epgLastUpdate"), nowMs))
        refreshGuide(services.guide, store, *epgUrl); // runs on by itself
}

} // namespace velmora
