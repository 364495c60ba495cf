/*
 * Requests the live TV list and turns the JSON answer into channels grouped by category.
 * getLiveTvData() awaits the request and hands the answer to parse(), which is static and needs no
 * client. One malformed entry rejects the whole answer, so no partial list is returned.
 */
#include "iptv_service.h"

#include "api_client.h"
#include "core/net/errors.h"

namespace velmora {

IptvService* IptvService::instance()
{
    // Built on the first call and bound to the shared ApiClient from then on.
    static IptvService service(ApiClient::instance());
    return &service;
}

QCoro::Task<LiveTvData> IptvService::getLiveTvData()
{
    ApiClient::Request request;
    request.path = QStringLiteral("/iptv/live");
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    const Json answer = co_await std::move(sending);
    co_return parse(answer);
}

LiveTvData IptvService::parse(const Json& answer)
{
    const auto malformed = [](const char* what) {
        return FormatError(QStringLiteral("The live TV answer ") + QString::fromLatin1(what));
    };
    if (!answer.is_object())
        throw malformed("is not an object.");
    const auto categories = answer.find("categories");
    if (categories == answer.end() || !categories->is_array())
        throw malformed("has no category list.");
    try {
        // Read to check the answer; the screen does not use them.
        for (const Json& category : *categories) {
            if (!category.is_object())
                throw malformed("has a category that is not an object.");
            Category::fromJson(category);
        }
        LiveTvData data;
        const auto lists = answer.find("channelsByCategory");
        // A missing key yields empty data, but a key present with null is not an object and
        // throws.
        if (lists == answer.end())
            return data;
        if (!lists->is_object())
            throw malformed("has channels that are not grouped by category.");
        for (const auto& [categoryId, list] : lists->items()) {
            if (!list.is_array())
                throw malformed("has a channel list that is not a list.");
            QList<Channel> channels;
            for (const Json& channel : list) {
                if (!channel.is_object())
                    throw malformed("has a channel that is not an object.");
                channels.append(Channel::fromJson(channel));
            }
            // A category whose list is empty is still added, with no channels.
            data.channelsByCategory.append({QString::fromStdString(categoryId), channels});
        }
        return data;
    } catch (const FormatError&) {
        // Passed on unchanged, so the specific messages above are not replaced by the general one
        // below.
        throw;
    } catch (const std::exception&) {
        throw malformed("has a category or channel that cannot be read.");
    }
}

} // namespace velmora
