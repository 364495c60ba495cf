#include "watch_progress.h"

#include "core/json/text_form.h"
#include "core/services/xtream_session.h"

namespace velmora::store {

// Stream addresses carry the provider account: the store, the cloud library
// and the log never hold one.
void WatchProgressList::keptWithoutAccounts(QList<WatchProgress>& entries)
{
    for (WatchProgress& entry : entries)
        if (entry.streamUrl)
            entry.streamUrl = XtreamSession::withoutAccount(*entry.streamUrl);
}

bool WatchProgressList::isPosition(const Json& value)
{
    return value.is_array() && value.size() == 2 && value.at(0).is_number_integer() &&
           value.at(1).is_number_integer();
}

void WatchProgressList::read(const Json& root, Reader& reader)
{
    reader.key(root, "watching", [&](const Json& v) {
        m_watching = reader.list<WatchProgress>(v);
        keptWithoutAccounts(m_watching); // earlier versions kept the whole address
    });
    reader.key(root, "positions", [&](const Json& v) {
        const Json& stored = Reader::object(v);
        Json positions = Json::object();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (isPosition(*it))
                positions[it.key()] = *it;
            else
                reader.damaged = true;
        }
        m_positions = positions;
    });
}

void WatchProgressList::write(Json& root) const
{
    root["watching"] = listToJson(m_watching);
    root["positions"] = m_positions;
}

void WatchProgressList::save(const Report& report, qint64 nowMs)
{
    if (report.durationSecs <= 0)
        return;
    const std::string id = report.contentId.toStdString();
    m_positions[id] = Json::array({report.positionSecs, report.durationSecs});
    const bool finished = double(report.positionSecs) / double(report.durationSecs) > 0.95;
    m_watching.removeIf([&](const WatchProgress& entry) { return entry.key == report.key; });
    if (!finished && report.positionSecs > 15) {
        std::optional<QString> kept = report.streamUrl;
        if (kept)
            kept = XtreamSession::withoutAccount(*kept);
        m_watching.prepend(WatchProgress{report.key, report.kind, report.title, report.subtitle,
                                         report.contentId, report.imageUrl, kept,
                                         report.positionSecs, report.durationSecs, nowMs});
        if (m_watching.size() > kMaxEntries)
            m_watching.resize(kMaxEntries);
    } else if (finished) {
        m_positions.erase(id);
    }
    m_writer.changed();
}

std::optional<qint64> WatchProgressList::resumeSeconds(const QString& contentId) const
{
    const auto it = m_positions.find(contentId.toStdString());
    if (it == m_positions.end() || !it->is_array() || it->empty())
        return std::nullopt;
    return it->at(0).get<qint64>();
}

void WatchProgressList::remove(const QString& key)
{
    m_watching.removeIf([&](const WatchProgress& entry) { return entry.key == key; });
    m_writer.changed();
}

void WatchProgressList::exportTo(Json& library) const
{
    library["watching"] = listToJson(m_watching);
    library["positions"] = m_positions;
}

void WatchProgressList::mergeFrom(const Json& library)
{
    if (has(library, "positions") && library.at("positions").is_object()) {
        const Json& incoming = library.at("positions");
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            if (isPosition(*it) && !m_positions.contains(it.key()))
                m_positions[it.key()] = *it;
        }
    }
    if (has(library, "watching")) {
        QList<WatchProgress> incoming = readableEntries<WatchProgress>(library.at("watching"));
        keptWithoutAccounts(incoming);
        for (const WatchProgress& entry : incoming) {
            auto local = std::find_if(m_watching.begin(), m_watching.end(),
                                      [&](const WatchProgress& w) { return w.key == entry.key; });
            if (local == m_watching.end())
                m_watching.append(entry);
            else if (entry.updatedAt > local->updatedAt)
                *local = entry;
        }
        std::stable_sort(m_watching.begin(), m_watching.end(),
                         [](const WatchProgress& a, const WatchProgress& b) {
                             return a.updatedAt > b.updatedAt;
                         });
        if (m_watching.size() > kMaxEntries)
            m_watching.resize(kMaxEntries); // the newest, as when saved here
    }
}

} // namespace velmora::store
