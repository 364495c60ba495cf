#include "api_client.h"

namespace velmora {

ApiClient* ApiClient::instance()
{
    static ApiClient* client = new ApiClient();
    return client;
}

} // namespace velmora
