/*
 * Fills a Services value with the pointer each service class returns from its own instance(), then
 * with four functions that forward to the router. The value holds plain pointers, so copying it
 * copies no service and destroying it frees none. A pointer added to the struct stays null until
 * it is assigned here as well.
 */
#include "services.h"

#include "core/playback/immersive_mode.h"
#include "core/router/app_router.h"
#include "core/services/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/content_cache.h"
#include "core/services/demo_status.h"
#include "core/services/device_service.h"
#include "core/services/dns_service.h"
#include "core/services/epg_guide.h"
#include "core/services/iptv_service.h"
#include "core/services/local_store.h"
#include "core/services/play_queue.h"
#include "core/services/profile_service.h"
#include "core/services/recording_service.h"
#include "core/services/search_service.h"
#include "core/services/subtitle_addon_service.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/services/notices.h"
#include "shared/services/pin_gate.h"

namespace velmora {

Services Services::instances()
{
    Services services;
    services.store = LocalStore::instance();
    services.pins = PinGate::instance();
    services.notices = Notices::instance();
    services.catalogue = XtreamService::instance();
    services.session = XtreamSession::instance();
    services.guide = EpgGuide::instance();
    services.auth = AuthService::instance();
    services.servers = DnsService::instance();
    services.device = DeviceService::instance();
    services.queue = PlayQueue::instance();
    services.profiles = ProfileService::instance();
    services.iptv = IptvService::instance();
    services.search = SearchService::instance();
    services.subtitles = SubtitleAddonService::instance();
    services.recordings = RecordingService::instance();
    services.caches = ContentCache::instance();
    services.windowMode = ImmersiveMode::instance();
    services.backend = ApiClient::instance();
    services.demo = DemoStatus::instance();
    // The entries are matched to Navigator's fields by position: push, go, replace, back. All four
    // take one string, so two swapped entries would still compile and move the viewer the wrong
    // way. The lambdas capture nothing, neither the router nor this Services value, so copies of
    // them depend on no screen.
    services.navigator = {
        [](const QString& location) { AppRouter::instance()->push(location); },
        [](const QString& location) { AppRouter::instance()->go(location); },
        [](const QString& location) { AppRouter::instance()->replace(location); },
        [](const QString& sectionHome) { AppRouter::instance()->back(sectionHome); },
    };
    return services;
}

} // namespace velmora
