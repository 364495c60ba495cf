/*
 * Turns backend JSON entries into Channel and Category values and works out how far back a
 * channel's archive reaches. Both readers demand a name and pass other text fields through
 * optionalString, so a wrong type throws FormatError before a record is returned. archiveStart
 * then uses the record's archive fields and a moment given by the caller.
 */
#include "catalogue_records.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"

namespace velmora {

namespace {

// An optional string field: absent or null gives none, a string gives itself,
// anything else is a fault in the answer.
std::optional<QString> optionalString(const Json& json, const char* key)
{
    if (!has(json, key))
        return std::nullopt;
    const Json& value = json.at(key);
    if (!value.is_string())
        throw FormatError(QStringLiteral("\"%1\" is not text").arg(QLatin1String(key)));
    return QString::fromStdString(value.get<std::string>());
}

QString requiredName(const Json& json)
{
    if (!json.is_object() || !json.contains("name") || !json.at("name").is_string())
        throw FormatError(QStringLiteral("an entry has no name"));
    return QString::fromStdString(json.at("name").get<std::string>());
}

} // namespace

Channel Channel::fromJson(const Json& json)
{
    Channel channel;
    channel.name = requiredName(json);
    // A missing id becomes the text "null" instead of refusing the entry, so entries without ids
    // share that one id.
    channel.id = json.contains("id") ? textForm(json.at("id")) : QStringLiteral("null");
    channel.streamUrl = optionalString(json, "streamUrl").value_or(QString());
    channel.logoUrl = optionalString(json, "logoUrl");
    channel.epgChannelId = optionalString(json, "epgChannelId");
    if (has(json, "tvArchive")) {
        if (!json.at("tvArchive").is_boolean())
            throw FormatError(QStringLiteral("\"tvArchive\" is not true or false"));
        channel.tvArchive = json.at("tvArchive").get<bool>();
    }
    return channel;
}

std::optional<QDateTime> Channel::archiveStart(const QDateTime& now) const
{
    if (!tvArchive)
        return std::nullopt;
    // Zero or a negative count means an unknown length and takes the limit: with a limit of 7, 3
    // gives 3 days, 30 gives 7 and 0 gives 7.
    const int days = archiveDays > 0 ? std::min(archiveDays, kMaxArchiveDays) : kMaxArchiveDays;
    return now.addDays(-days);
}

Category Category::fromJson(const Json& json)
{
    Category category;
    category.name = requiredName(json);
    category.id = json.contains("id") ? textForm(json.at("id")) : QStringLiteral("null");
    optionalString(json, "type"); // checked, not kept
    return category;
}

} // namespace velmora
