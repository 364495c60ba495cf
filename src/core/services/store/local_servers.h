#pragma once

#include "saved_accounts.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmora::store {

// A provider server the user typed in, beside the backend's list.
struct LocalServer
{
    QString id; // "local-…", never one of the backend's
    QString title;
    QString hostUrl;
    std::optional<QString> epgUrl;
    bool playlist = false; // hostUrl is a playlist's address, signed in without an account
    bool operator==(const LocalServer&) const = default;
};

// The servers typed in on the sign-in screen ("localServers": objects with
// only their "id"). An address carries the provider's host, so the title,
// address and guide address are kept in protected storage, like passwords,
// and held in memory; a server whose details cannot be read is not offered.
class LocalServers
{
public:
    static constexpr qsizetype kMaxServers = 20;

    LocalServers(Writer& writer, SecretSink& secrets) : m_writer(writer), m_secrets(secrets) {}

    void read(const Json& root, Reader& reader);
    void write(Json& root) const;

    // The readable ones, newest first.
    QList<LocalServer> servers() const;
    std::optional<LocalServer> byId(const QString& id) const;
    std::optional<LocalServer> byUrl(const QString& hostUrl) const;
    // Adds the server, or refreshes the one with its id; it becomes the first.
    void add(const LocalServer& server);
    void remove(const QString& id);

    // Protected storage: one entry per server.
    QStringList secretKeys() const;
    static bool isSecretKey(const QString& key);
    std::optional<QString> secretFor(const QString& key) const;
    // What was read back from protected storage for `key`; unreadable text
    // leaves the server without details.
    void holdSecret(const QString& key, const QString& text);
    // Reads an entry's details back out of their stored text.
    static std::optional<LocalServer> fromSecret(const QString& id, const QString& text);

    static QString newId();

private:
    struct Entry
    {
        QString id;
        std::optional<LocalServer> details; // none until read from storage
    };
    static QString secretKey(const QString& id);

    Writer& m_writer;
    SecretSink& m_secrets;
    QList<Entry> m_entries;
};

} // namespace velmora::store
