/*
 * Holds the continue-watching list and, apart from it, a [position, duration] pair per content id,
 * so an item that falls off the list can still resume. Local reports arrive through `save`, which
 * calls the writer; cloud data arrives through `mergeFrom`, which changes memory alone. On both
 * ways in, as in `read`, stream addresses are put into the session's kept form before they join
 * the list.
 */
#include "watch_progress.h"

#include "core/json/text_form.h"
#include "core/services/xtream_session.h"

#include <QHash>
#include <unordered_set>

namespace velmora::store {

// Stream addresses carry the provider account: the store, the cloud library
// and the log never hold one.
void WatchProgressList::keptWithoutAccounts(QList<WatchProgress>& entries)
{
    for (WatchProgress& entry : entries)
        if (entry.streamUrl)
            entry.streamUrl = XtreamSession::instance()->keptForm(*entry.streamUrl);
}

bool WatchProgressList::isPosition(const Json& value)
{
    // Two integers, seconds reached and seconds in all, such as [120, 3600]. Since `read` and
    // `mergeFrom` both check this, resumeSeconds can take the first as a number.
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
        // The keys of a read object are unique already: appended, not looked up.
        const Json& stored = Reader::object(v);
        Json positions = Json::object();
        Json::object_t& kept = positions.get_ref<Json::object_t&>();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (isPosition(*it))
                kept.emplace_back(it.key(), *it);
            else
                reader.damaged = true;
        }
        m_positions = std::move(positions);
    });
}

void WatchProgressList::write(Json& root) const
{
    root["watching"] = listToJson(m_watching);
    root["positions"] = m_positions;
}

void WatchProgressList::save(const Report& report, qint64 nowMs)
{
    // Without a duration there is no fraction to judge by, so the report changes nothing, not even
    // an earlier position.
    if (report.durationSecs <= 0)
        return;
    const std::string id = report.contentId.toStdString();
    m_positions[id] = Json::array({report.positionSecs, report.durationSecs});
    // Strictly above: of 3600 seconds, 3420 is exactly 0.95 and still unfinished, 3421 is
    // finished.
    const bool finished = double(report.positionSecs) / double(report.durationSecs) > 0.95;
    // Removed whatever comes next: a re-added entry moves to the front without a duplicate, and a
    // finished or barely started one leaves the list.
    m_watching.removeIf([&](const WatchProgress& entry) { return entry.key == report.key; });
    // At 15 seconds or less the item is not listed, but the position set above stays and
    // resumeSeconds returns it.
    if (!finished && report.positionSecs > 15) {
        std::optional<QString> kept = report.streamUrl;
        if (kept)
            kept = XtreamSession::instance()->keptForm(*kept);
        m_watching.prepend(WatchProgress{report.key, report.kind, report.title, report.subtitle,
                                         report.contentId, report.imageUrl, kept,
                                         report.positionSecs, report.durationSecs, nowMs});
        if (m_watching.size() > kMaxEntries)
            m_watching.resize(kMaxEntries);
    } else if (finished) {
        // A finished item loses its position, so the next start is from the beginning.
        m_positions.erase(id);
    }
    m_writer.changed(Writer::Part::Progress);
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
    // Takes the item off the list alone; its resume position stays.
    m_watching.removeIf([&](const WatchProgress& entry) { return entry.key == key; });
    m_writer.changed(Writer::Part::Progress);
}

void WatchProgressList::exportTo(Json& library) const
{
    library["watching"] = listToJson(m_watching);
    library["positions"] = m_positions;
}

void WatchProgressList::mergeFrom(const Json& library)
{
    if (has(library, "positions") && library.at("positions").is_object()) {
        // Keys are looked up in a set: the object's own look-up is a scan,
        // and a cloud library may hold any number of positions.
        Json::object_t& positions = m_positions.get_ref<Json::object_t&>();
        std::unordered_set<std::string> known;
        for (const auto& [key, value] : positions)
            known.insert(key);
        const Json& incoming = library.at("positions");
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            // The limit counts the local positions too: with 19,999 of them, one more can be
            // added. Local ones are not dropped to make room.
            if (positions.size() >= size_t(kMaxMergedPositions))
                break;
            // The shape is tested first, so a malformed value does not claim its key. A key
            // already known fails the insert, and the local position stays, as positions carry no
            // time to compare.
            if (isPosition(*it) && known.insert(it.key()).second)
                positions.emplace_back(it.key(), *it);
        }
    }
    if (has(library, "watching")) {
        // Unreadable cloud entries are skipped without marking the local store file damaged.
        QList<WatchProgress> incoming = readableEntries<WatchProgress>(library.at("watching"));
        keptWithoutAccounts(incoming);
        QHash<QString, qsizetype> byKey; // a cloud library may hold any number
        for (qsizetype i = 0; i < m_watching.size(); ++i)
            byKey.insert(m_watching[i].key, i);
        for (const WatchProgress& entry : incoming) {
            const auto local = byKey.constFind(entry.key);
            if (local == byKey.cend()) {
                // The size before the append is the index the entry will get. Noting it makes a
                // second incoming entry of the same key compete with the first instead of being
                // listed twice.
                byKey.insert(entry.key, m_watching.size());
                m_watching.append(entry);
            } else if (entry.updatedAt > m_watching[*local].updatedAt) {
                m_watching[*local] = entry;
            }
        }
        // Replaced entries keep their old place and new ones stand at the end, so the order is
        // restored before the cut. Equal times keep their order, local entries before added ones.
        std::stable_sort(m_watching.begin(), m_watching.end(),
                         [](const WatchProgress& a, const WatchProgress& b) {
                             return a.updatedAt > b.updatedAt;
                         });
        if (m_watching.size() > kMaxEntries)
            m_watching.resize(kMaxEntries); // the newest, as when saved here
    }
}

} // namespace velmora::store
