/*
 * Keeps the typed-in servers in two halves: the store file holds only ids, while titles and
 * addresses pass through protected storage as JSON text. read() fills the list with bare ids, and
 * holdSecret() later attaches the details to the matching entry; until then the lookups give
 * nothing for it. add() and remove() tell the secret sink which keys changed or went, then ask the
 * writer to save.
 */
#include "local_servers.h"

#include "core/json/text_form.h"

#include <QUuid>

namespace velmora::store {

namespace {
const QLatin1String kKeyPrefix("server:");
} // namespace

QString LocalServers::newId()
{
    // Twelve of the 32 hex digits of a random UUID follow the prefix, as in "local-3f2a9c0b71de".
    // read() drops ids that lack the prefix.
    return QStringLiteral("local-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QString LocalServers::secretKey(const QString& id)
{
    return kKeyPrefix + id;
}

bool LocalServers::isSecretKey(const QString& key)
{
    return key.startsWith(kKeyPrefix);
}

void LocalServers::read(const Json& root, Reader& reader)
{
    reader.key(root, "localServers", [&](const Json& v) {
        if (!v.is_array())
            throw std::runtime_error("not a list");
        // Collected apart and assigned at the end, so an exception on the way leaves m_entries as
        // it was.
        QList<Entry> entries;
        for (const Json& entry : v) {
            const QString id = entry.is_object() ? textOf(entry, "id") : QString();
            // Anything that is not an object has an empty id here and counts as damage, as does an
            // entry beyond the 20th.
            if (id.startsWith(u"local-") && entries.size() < kMaxServers)
                entries.append(Entry{id, std::nullopt});
            else
                reader.damaged = true;
        }
        m_entries = entries;
    });
}

void LocalServers::write(Json& root) const
{
    if (m_entries.isEmpty())
        return; // the file stays as it was for everyone who never typed one
    Json list = Json::array();
    for (const Entry& entry : m_entries)
        list.push_back(Json{{"id", entry.id.toStdString()}});
    root["localServers"] = list;
}

QList<LocalServer> LocalServers::servers() const
{
    QList<LocalServer> list;
    for (const Entry& entry : m_entries) {
        if (entry.details)
            list.append(*entry.details);
    }
    return list;
}

std::optional<LocalServer> LocalServers::byId(const QString& id) const
{
    for (const Entry& entry : m_entries) {
        // A known id whose details are not held gives nullopt, the same answer as an unknown id.
        if (entry.id == id)
            return entry.details;
    }
    return std::nullopt;
}

std::optional<LocalServer> LocalServers::byUrl(const QString& hostUrl) const
{
    for (const Entry& entry : m_entries) {
        if (entry.details && entry.details->hostUrl == hostUrl)
            return entry.details;
    }
    return std::nullopt;
}

void LocalServers::add(const LocalServer& server)
{
    // The given server leads and the others follow in their order, without an older entry of its
    // id. When 20 are kept, a new id pushes out the last one and its secret is given up; a known
    // id pushes out none.
    QList<Entry> kept{Entry{server.id, server}};
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.id == server.id)
            continue;
        if (kept.size() < kMaxServers)
            kept.append(entry);
        else
            m_secrets.secretGone(secretKey(entry.id));
    }
    m_entries = kept;
    // Told after m_entries is replaced, so that secretFor() already answers with the new details.
    m_secrets.secretChanged(secretKey(server.id));
    m_writer.save();
}

void LocalServers::remove(const QString& id)
{
    const auto gone = std::remove_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry& entry) { return entry.id == id; });
    // An unknown id changes nothing, so neither the sink nor the writer is called.
    if (gone == m_entries.end())
        return;
    m_entries.erase(gone, m_entries.end());
    m_secrets.secretGone(secretKey(id));
    m_writer.save();
}

QStringList LocalServers::secretKeys() const
{
    // Entries without details are included, since theirs are the keys still to be read from
    // storage.
    QStringList keys;
    for (const Entry& entry : m_entries)
        keys.append(secretKey(entry.id));
    return keys;
}

std::optional<QString> LocalServers::secretFor(const QString& key) const
{
    for (const Entry& entry : m_entries) {
        // Without details there is no text to give; nullopt keeps that apart from a server with
        // real contents.
        if (secretKey(entry.id) != key || !entry.details)
            continue;
        Json details{{"title", entry.details->title.toStdString()},
                     {"hostUrl", entry.details->hostUrl.toStdString()}};
        if (entry.details->epgUrl)
            details["epgUrl"] = entry.details->epgUrl->toStdString();
        // Written only for playlists: fromSecret() takes a missing "kind" as an ordinary server.
        if (entry.details->playlist)
            details["kind"] = "playlist";
        return QString::fromStdString(details.dump());
    }
    return std::nullopt;
}

std::optional<LocalServer> LocalServers::fromSecret(const QString& id, const QString& text)
{
    try {
        const Json details = readJson(text.toStdString());
        if (!details.is_object())
            return std::nullopt;
        LocalServer server{id, textOf(details, "title"), textOf(details, "hostUrl"), std::nullopt};
        if (has(details, "epgUrl"))
            server.epgUrl = textOf(details, "epgUrl");
        server.playlist = textOf(details, "kind") == u"playlist";
        // The address is the one required field; a missing title is replaced by it below.
        if (server.hostUrl.isEmpty())
            return std::nullopt;
        if (server.title.isEmpty())
            server.title = server.hostUrl;
        return server;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void LocalServers::holdSecret(const QString& key, const QString& text)
{
    for (Entry& entry : m_entries) {
        // Text that cannot be read also clears details held before. Nothing is saved or reported,
        // as the text came from storage.
        if (secretKey(entry.id) == key)
            entry.details = fromSecret(entry.id, text);
    }
}

} // namespace velmora::store
