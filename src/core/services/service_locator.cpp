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
    co_await ProfileService::instance()->bootstrap();
}

} // namespace velmora
