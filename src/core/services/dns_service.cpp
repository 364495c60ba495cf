/*
 * Loads the server list from the backend and turns its JSON into DnsProfile records.
 * getActiveProfiles() answers from the kept list or sends a request, whose answer runs through
 * profilesFrom() and, entry by entry, profileFromJson(); one malformed entry rejects the whole
 * list. byId() searches that same kept list, so a load has to come first.
 */
#include "dns_service.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"

namespace velmora {

namespace {

// Of two spellings the camel-case one wins; null counts as absent.
const Json* either(const Json& entry, const char* camel, const char* snake)
{
    // With hostUrl null and host_url set, the second is taken. The pointer leads into `entry` and
    // is valid only while that lives.
    if (has(entry, camel))
        return &entry.at(camel);
    if (has(entry, snake))
        return &entry.at(snake);
    return nullptr;
}

// `value` must not be null: callers check with has() or either() first. `what` names the field in
// the error.
QString string(const Json* value, const char* what)
{
    if (!value->is_string())
        throw FormatError(QStringLiteral("a server's %1 is not text").arg(QLatin1String(what)));
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

DnsService* DnsService::instance()
{
    static DnsService* service = new DnsService(ApiClient::instance());
    return service;
}

DnsService::DnsService(ApiClient* api) : m_api(api) {}

DnsProfile DnsService::profileFromJson(const Json& entry)
{
    if (!entry.is_object())
        throw FormatError(QStringLiteral("a server entry is not an object"));
    // A null id or title fails here too; an empty text does not.
    if (!has(entry, "id") || !has(entry, "title"))
        throw FormatError(QStringLiteral("a server has no id or title"));
    DnsProfile profile;
    profile.id = string(&entry.at("id"), "id");
    profile.title = string(&entry.at("title"), "title");
    if (const Json* host = either(entry, "hostUrl", "host_url"))
        profile.hostUrl = string(host, "address");
    if (const Json* isDefault = either(entry, "isDefault", "is_default")) {
        if (!isDefault->is_boolean())
            throw FormatError(QStringLiteral("a server's default flag is not true or false"));
        profile.isDefault = isDefault->get<bool>();
    }
    if (const Json* epg = either(entry, "epgUrl", "epg_url"))
        profile.epgUrl = string(epg, "guide address");
    // "playlist": the address is a playlist's, signed in without an account.
    if (has(entry, "kind"))
        profile.playlist = string(&entry.at("kind"), "kind") == u"playlist";
    // Checked for their types, not kept.
    if (has(entry, "status"))
        string(&entry.at("status"), "status");
    // A priority of 1 passes, 1.0 does not: it is parsed as a floating-point number.
    if (has(entry, "priority") && !entry.at("priority").is_number_integer())
        throw FormatError(QStringLiteral("a server's priority is not a whole number"));
    if (has(entry, "region"))
        string(&entry.at("region"), "region");
    return profile;
}

QCoro::Task<QList<DnsProfile>> DnsService::getActiveProfiles()
{
    // An empty list counts as loaded too and is not asked for again.
    if (m_profiles) {
        // A copy named here: g++ 12 moves out of `co_return *m_profiles`,
        // which would empty the kept list.
        QList<DnsProfile> copy = *m_profiles;
        co_return copy;
    }
    ApiClient::Request request;
    request.path = QStringLiteral("/dns");
    request.query.addQueryItem(QStringLiteral("active"), QStringLiteral("true"));
    QCoro::Task<Json> sending = m_api->send(std::move(request));
    const Json answer = co_await std::move(sending);
    QList<DnsProfile> profiles = profilesFrom(answer);
    // Kept only after the whole answer has parsed, so a throw above leaves the next call free to
    // ask again.
    m_profiles = profiles;
    co_return profiles;
}

QList<DnsProfile> DnsService::profilesFrom(const Json& answer)
{
    if (!answer.is_array())
        throw FormatError(QStringLiteral("The server list is not a list."));
    QList<DnsProfile> profiles;
    for (const Json& entry : answer)
        profiles.append(profileFromJson(entry));
    return profiles;
}

std::optional<DnsProfile> DnsService::byId(const QString& id) const
{
    if (!m_profiles)
        return std::nullopt;
    for (const DnsProfile& profile : *m_profiles) {
        // Should two entries share an id, the first in the backend's order is found.
        if (profile.id == id)
            return profile;
    }
    return std::nullopt;
}

} // namespace velmora
