#include "auto_updates.h"

#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/catalogue_caches.h"
#include "shared/services.h"

namespace velmora {

namespace {

constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kWeekMs = 604'800'000;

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
    if (due(store->prefText("epgAuto", "off"), store->prefMs("epgLastUpdate"), nowMs)) {
        services.guide->refresh(*epgUrl); // runs on; its outcome does not matter here
        store->setPref(QStringLiteral("epgLastUpdate"), nowMs);
    }
}

} // namespace velmora
