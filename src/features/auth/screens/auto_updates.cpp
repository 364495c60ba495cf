#include "auto_updates.h"

#include "core/services/content_cache.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/services.h"
#include "shared/widgets/lazy_category_row.h"

namespace velmora {

namespace {

constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kWeekMs = 604'800'000;

QString modePref(LocalStore* store, const char* key)
{
    const Json value = store->pref(QString::fromLatin1(key), "off");
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

qint64 timePref(LocalStore* store, const char* key)
{
    const Json value = store->pref(QString::fromLatin1(key), 0);
    return value.is_number() ? value.get<qint64>() : 0;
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
    if (due(modePref(store, "playlistAuto"), timePref(store, "playlistLastUpdate"), nowMs)) {
        ContentCache::instance()->clear();
        LazyCategoryRow::clearCache();
        services.catalogue->invalidateCatalog();
        store->setPref(QStringLiteral("playlistLastUpdate"), nowMs);
    }

    const std::optional<QString> epgUrl = services.session->epgUrl;
    if (!epgUrl || epgUrl->isEmpty())
        return;
    if (due(modePref(store, "epgAuto"), timePref(store, "epgLastUpdate"), nowMs)) {
        services.guide->refresh(*epgUrl); // runs on; its outcome does not matter here
        store->setPref(QStringLiteral("epgLastUpdate"), nowMs);
    }
}

} // namespace velmora
