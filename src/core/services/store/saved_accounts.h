#pragma once

#include "store_part.h"

#include <QString>
#include <optional>

namespace velmora::store {

// Where passwords go: protected storage, keyed by the account.
class SecretSink
{
public:
    virtual void secretChanged(const QString& key) = 0;
    virtual void secretGone(const QString& key) = 0;

protected:
    ~SecretSink() = default;
};

// The provider accounts signed in with ("savedAccounts": objects with
// "dnsProfileId", "username", "label"; the "password" is held in memory and
// kept in protected storage), and the cloud profile's identity ("profileId",
// "profileName").
class SavedAccounts
{
public:
    static constexpr size_t kMaxAccounts = 10;

    SavedAccounts(Writer& writer, SecretSink& secrets) : m_writer(writer), m_secrets(secrets) {}

    void read(const Json& root, Reader& reader);
    void write(Json& root) const;

    const Json& accounts() const { return m_accounts; }
    Json& accounts() { return m_accounts; }
    void add(const QString& dnsProfileId, const QString& username, const QString& password);
    void remove(const QString& username);
    void removeForServer(const QString& dnsProfileId);
    static QString secretKey(const Json& account);
    std::optional<QString> passwordFor(const QString& secretKey) const;

    std::optional<QString> profileId() const { return m_profileId; }
    std::optional<QString> profileName() const { return m_profileName; }
    void setProfile(const std::optional<QString>& id, const std::optional<QString>& name);

private:
    Writer& m_writer;
    SecretSink& m_secrets;
    Json m_accounts = Json::array();
    std::optional<QString> m_profileId;
    std::optional<QString> m_profileName;
};

} // namespace velmora::store
