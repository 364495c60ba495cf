#include "service_locator.h"

#include "api_client.h"
#include "auth_service.h"
#include "local_store.h"

namespace velmora {

QCoro::Task<> setupServiceLocator()
{
    ApiClient::instance();
    co_await AuthService::instance()->bootstrap();
    co_await LocalStore::instance()->load();
}

} // namespace velmora
