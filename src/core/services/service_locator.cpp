#include "service_locator.h"

#include "api_client.h"
#include "auth_service.h"
#include "local_store.h"
#include "profile_service.h"

namespace velmora {

QCoro::Task<> setupServiceLocator()
{
    ApiClient::instance();
    co_await AuthService::instance()->bootstrap();
    co_await LocalStore::instance()->load();
    // The cloud library is pulled behind the first window, with the usual
    // time-outs: a slow or absent backend never holds start-up back.
    ProfileService::instance()->bootstrap();
}

} // namespace velmora
