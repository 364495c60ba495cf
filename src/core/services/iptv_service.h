#pragma once

#include "catalogue_records.h"

#include <QList>
#include <qcorotask.h>
#include <utility>

namespace velmora {

class ApiClient;

// The live channels the product's backend knows for the user, category by
// category in the order of its answer.
struct LiveTvData
{
    QList<std::pair<QString, QList<Channel>>> channelsByCategory;
};

// The backend's view of the user's television ("/iptv/live").
class IptvService
{
public:
    static IptvService* instance();
    explicit IptvService(ApiClient* api) : m_api(api) {}

    // Fails with the request's error, or a FormatError for an answer of the
    // wrong shape.
    QCoro::Task<LiveTvData> getLiveTvData();

    // The answer read: "categories" must be a list of categories;
    // "channelsByCategory", when there, an object of channel lists.
    static LiveTvData parse(const Json& answer);

private:
    ApiClient* m_api;
};

} // namespace velmora
