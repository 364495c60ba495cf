#include "recordings.h"

#include "core/json/text_form.h"
#include "core/net/errors.h"

#include <array>

namespace velmora {

namespace {

constexpr std::array<const char*, 4> kStateNames = {"scheduled", "recording", "done", "missed"};

Json text(const QString& value)
{
    return value.toStdString();
}

QString textAt(const Json& json, const char* key)
{
    if (!has(json, key))
        return {};
    if (!json.at(key).is_string())
        throw FormatError(QStringLiteral("a stored text is not text"));
    return QString::fromStdString(json.at(key).get<std::string>());
}

qint64 integerAt(const Json& json, const char* key)
{
    if (!has(json, key))
        return 0;
    if (!json.at(key).is_number_integer())
        throw FormatError(QStringLiteral("a stored number is not an integer"));
    return json.at(key).get<qint64>();
}

} // namespace

Json Recording::toJson() const
{
    return Json{{"id", text(id)},
                {"account", text(account)},
                {"channelId", text(channelId)},
                {"channelName", text(channelName)},
                {"logo", text(logo)},
                {"title", text(title)},
                {"startMs", startMs},
                {"endMs", endMs},
                {"state", kStateNames[size_t(state)]},
                {"reason", text(reason)},
                {"file", text(file)},
                {"recordedAtMs", recordedAtMs},
                {"seconds", seconds},
                {"positionSecs", positionSecs}};
}

Recording Recording::fromJson(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("a stored entry is not an object"));
    Recording recording;
    recording.id = textAt(json, "id");
    recording.account = textAt(json, "account");
    recording.channelId = textAt(json, "channelId");
    if (recording.id.isEmpty() || recording.account.isEmpty() || recording.channelId.isEmpty())
        throw FormatError(QStringLiteral("a recording without its id, account or channel"));
    recording.channelName = textAt(json, "channelName");
    recording.logo = textAt(json, "logo");
    recording.title = textAt(json, "title");
    recording.startMs = integerAt(json, "startMs");
    recording.endMs = integerAt(json, "endMs");
    const QString state = textAt(json, "state");
    bool known = false;
    for (size_t i = 0; i < kStateNames.size(); ++i) {
        if (state == QLatin1String(kStateNames[i])) {
            recording.state = State(i);
            known = true;
        }
    }
    if (!known)
        throw FormatError(QStringLiteral("a recording in an unknown state"));
    recording.reason = textAt(json, "reason");
    recording.file = textAt(json, "file");
    recording.recordedAtMs = integerAt(json, "recordedAtMs");
    if (has(json, "seconds") && json.at("seconds").is_number())
        recording.seconds = std::max(0.0, json.at("seconds").get<double>());
    recording.positionSecs = std::max<qint64>(0, integerAt(json, "positionSecs"));
    return recording;
}

namespace store {

void RecordingList::read(const Json& root, Reader& reader)
{
    reader.key(root, "recordings", [&](const Json& v) { m_entries = reader.list<Recording>(v); });
}

void RecordingList::write(Json& root) const
{
    root["recordings"] = listToJson(m_entries);
}

std::optional<Recording> RecordingList::find(const QString& id) const
{
    for (const Recording& entry : m_entries) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

void RecordingList::put(const Recording& recording)
{
    for (Recording& entry : m_entries) {
        if (entry.id == recording.id) {
            entry = recording;
            m_writer.save();
            return;
        }
    }
    m_entries.append(recording);
    m_writer.save();
}

void RecordingList::remove(const QString& id)
{
    if (m_entries.removeIf([&](const Recording& entry) { return entry.id == id; }) > 0)
        m_writer.save();
}

} // namespace store

} // namespace velmora
