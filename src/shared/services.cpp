#include "services.h"

#include "core/router/app_router.h"
#include "core/services/auth_service.h"
#include "core/services/device_service.h"
#include "core/services/dns_service.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/play_queue.h"
#include "core/services/xtream_service.h"
#include "core/services/xtream_session.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/pin_gate.h"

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
    // Looked up when used: a message's action may outlive the screen.
    services.push = [](const QString& location) { AppRouter::instance()->push(location); };
    return services;
}

} // namespace velmora
