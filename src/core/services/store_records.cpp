/*
 * Turns the store's records into JSON objects and reads them back. Each toJson has a fromJson that
 * expects the same keys, so a key renamed in one must be renamed in the other. Reading goes
 * through small helpers that let some fields be absent but throw FormatError on a value of the
 * wrong type. The throw gives up the whole entry, so no half-read record reaches a list.
 */
#include "store_records.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"
#include "xtream_session.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

void requireObject(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("a stored entry is not an object"));
}

Json nullable(const std::optional<QString>& text)
{
    // The key is written even without a text, with null as its value.
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Pictures on the provider's server are kept without it: the store and the
// cloud library never name the provider.
Json keptPicture(const std::optional<QString>& url)
{
    return url ? Json(XtreamSession::instance()->keptPicture(*url).toStdString()) : Json(nullptr);
}

std::optional<QString> stringOrNull(const Json& json, const char* key)
{
    if (!has(json, key))
        return std::nullopt;
    // A value of another type, such as the number 7, is turned down rather than converted.
    if (!json.at(key).is_string())
        throw FormatError(QStringLiteral("a stored text is not text"));
    return QString::fromStdString(json.at(key).get<std::string>());
}

qint64 integerOrZero(const Json& json, const char* key)
{
    if (!has(json, key))
        return 0;
    // A fraction such as 12.5 throws too, rather than being cut to 12.
    if (!json.at(key).is_number_integer())
        throw FormatError(QStringLiteral("a stored number is not an integer"));
    return json.at(key).get<qint64>();
}

// An entry of a kind this version does not know is skipped, as a broken one.
ContentKind kindOf(const Json& json, std::optional<ContentKind> (*fromText)(QStringView))
{
    // The caller passes the parser, since a progress entry and a stored item read their kinds with
    // different ones.
    if (const auto kind = fromText(textOf(json, "kind", "null")))
        return *kind;
    throw FormatError(QStringLiteral("a stored entry is of an unknown kind"));
}

// The order is that of Recording::State: toJson takes the text at the state's index, and fromJson
// turns the index back into a state. "done" is at index 2, which is State::Done. A state added to
// the enum alone would index past the end here.
constexpr std::array<const char*, 4> kRecordingStates = {"scheduled", "recording", "done",
                                                         "missed"};

Json textJson(const QString& value)
{
    return value.toStdString();
}

// An absent text reads as empty.
QString recordingText(const Json& json, const char* key)
{
    return stringOrNull(json, key).value_or(QString());
}

} // namespace

Json StoredItem::toJson() const
{
    return Json{{"id", id.toStdString()},
                {"kind", kindText(kind).toStdString()},
                {"name", name.toStdString()},
                {"imageUrl", keptPicture(imageUrl)}};
}

StoredItem StoredItem::fromJson(const Json& json)
{
    requireObject(json);
    return StoredItem{textOf(json, "id", "null"), kindOf(json, kindFromText),
                      textOf(json, "name", "null"), stringOrNull(json, "imageUrl")};
}

double WatchProgress::fraction() const
{
    // An unknown length counts as nothing watched, and the division below never meets a zero.
    if (durationSecs < 1)
        return 0;
    // 45 of 60 seconds gives 0.75; a position past the end, such as 70 of 60, gives 1, and a
    // negative one gives 0.
    return std::clamp(double(positionSecs) / double(durationSecs), 0.0, 1.0);
}

Json WatchProgress::toJson() const
{
    // The picture goes through keptPicture, but streamUrl is written as it stands: whatever must
    // not be stored has to be out of it before this call.
    return Json{{"key", key.toStdString()},
                {"kind", progressKindText(kind).toStdString()},
                {"title", title.toStdString()},
                {"subtitle", subtitle.toStdString()},
                {"contentId", contentId.toStdString()},
                {"imageUrl", keptPicture(imageUrl)},
                {"streamUrl", nullable(streamUrl)},
                {"positionSecs", positionSecs},
                {"durationSecs", durationSecs},
                {"updatedAt", updatedAt}};
}

WatchProgress WatchProgress::fromJson(const Json& json)
{
    requireObject(json);
    WatchProgress entry;
    entry.key = textOf(json, "key", "null");
    entry.kind = kindOf(json, progressKindFromText);
    entry.title = textOf(json, "title", "null");
    entry.subtitle = textOf(json, "subtitle");
    entry.contentId = textOf(json, "contentId", "null");
    entry.imageUrl = stringOrNull(json, "imageUrl");
    entry.streamUrl = stringOrNull(json, "streamUrl");
    entry.positionSecs = integerOrZero(json, "positionSecs");
    entry.durationSecs = integerOrZero(json, "durationSecs");
    entry.updatedAt = integerOrZero(json, "updatedAt");
    return entry;
}

Json Reminder::toJson() const
{
    return Json{{"channelId", channelId.toStdString()},
                {"channelName", channelName.toStdString()},
                {"title", title.toStdString()},
                {"startMs", startMs}};
}

Reminder Reminder::fromJson(const Json& json)
{
    requireObject(json);
    // The values are matched to the members by position. The first three are all texts, so a
    // swapped pair would still compile.
    return Reminder{textOf(json, "channelId", "null"), textOf(json, "channelName"),
                    textOf(json, "title"), integerOrZero(json, "startMs")};
}

Json Recording::toJson() const
{
    // The logo is written as it stands, unlike the pictures of the other records, so it has to
    // come here already without the provider's server.
    return Json{{"id", textJson(id)},
                {"account", textJson(account)},
                {"channelId", textJson(channelId)},
                {"channelName", textJson(channelName)},
                {"logo", textJson(logo)},
                {"title", textJson(title)},
                {"startMs", startMs},
                {"endMs", endMs},
                {"programmeStartMs", programmeStartMs},
                {"state", kRecordingStates[size_t(state)]},
                {"reason", textJson(reason)},
                {"file", textJson(file)},
                {"recordedAtMs", recordedAtMs},
                {"seconds", seconds},
                {"positionSecs", positionSecs}};
}

Recording Recording::fromJson(const Json& json)
{
    requireObject(json);
    Recording recording;
    recording.id = recordingText(json, "id");
    recording.account = recordingText(json, "account");
    recording.channelId = recordingText(json, "channelId");
    // RecordingList finds and replaces by id, so entries with an empty one would pass for the same
    // recording.
    if (recording.id.isEmpty() || recording.account.isEmpty() || recording.channelId.isEmpty())
        throw FormatError(QStringLiteral("a recording without its id, account or channel"));
    recording.channelName = recordingText(json, "channelName");
    recording.logo = recordingText(json, "logo");
    recording.title = recordingText(json, "title");
    recording.startMs = integerOrZero(json, "startMs");
    recording.endMs = integerOrZero(json, "endMs");
    recording.programmeStartMs = integerOrZero(json, "programmeStartMs");
    const QString state = recordingText(json, "state");
    bool known = false;
    // "missed" matches at index 3 and becomes State::Missed. An absent state reads as empty,
    // matches nothing and throws below like an unknown one.
    for (size_t i = 0; i < kRecordingStates.size(); ++i) {
        if (state == QLatin1String(kRecordingStates[i])) {
            recording.state = State(i);
            known = true;
        }
    }
    if (!known)
        throw FormatError(QStringLiteral("a recording in an unknown state"));
    recording.reason = recordingText(json, "reason");
    recording.file = recordingText(json, "file");
    recording.recordedAtMs = integerOrZero(json, "recordedAtMs");
    // A length that is not a number keeps the default 0 instead of costing the user the entry;
    // whole and fractional numbers both pass, and a negative one becomes 0.
    if (has(json, "seconds") && json.at("seconds").is_number())
        recording.seconds = std::max(0.0, json.at("seconds").get<double>());
    // Stricter than the length above: -5 becomes 0, but a text here throws.
    recording.positionSecs = std::max<qint64>(0, integerOrZero(json, "positionSecs"));
    return recording;
}

} // namespace velmora
