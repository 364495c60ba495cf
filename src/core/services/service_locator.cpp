#include "service_locator.h"

#include "api_client.h"
#include "auth_service.h"

namespace velmora {

QCoro::Task<> setupServiceLocator()
{
    ApiClient::instance();
    co_await AuthService::instance()->bootstrap();
}

} // namespace velmora
