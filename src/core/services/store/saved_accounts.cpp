/*
 * Keeps the signed-in accounts as a JSON array, with the optional profile id and name beside it.
 * `read` fills them from the store's root object and `write` puts them back without passwords.
 * `add`, `remove` and `removeForServer` rebuild the array, tell the secret sink which keys changed
 * or went, and call the writer last, when memory already holds the new state.
 */
#include "saved_accounts.h"

#include "core/json/text_form.h"

namespace velmora::store {

void SavedAccounts::read(const Json& root, Reader& reader)
{
    reader.key(root, "profileId",
               [&](const Json& v) { m_profileId = QString::fromStdString(v.get<std::string>()); });
    reader.key(root, "profileName", [&](const Json& v) {
        m_profileName = QString::fromStdString(v.get<std::string>());
    });
    reader.key(root, "savedAccounts", [&](const Json& v) {
        if (!v.is_array())
            throw std::runtime_error("not a list");
        // Built aside and assigned at the end: when this throws, Reader::key marks the file
        // damaged and the accounts stay as they were.
        Json accounts = Json::array();
        for (const Json& account : v) {
            if (account.is_object())
                accounts.push_back(account);
            else
                reader.damaged = true;
        }
        m_accounts = accounts;
    });
}

void SavedAccounts::write(Json& root) const
{
    const auto nullable = [](const std::optional<QString>& text) {
        return text ? Json(text->toStdString()) : Json(nullptr);
    };
    Json accounts = Json::array();
    // Copied by value, so that erasing the password does not take it from the account in memory.
    for (Json account : m_accounts) {
        account.erase("password"); // kept in protected storage
        accounts.push_back(account);
    }
    root["profileId"] = nullable(m_profileId);
    root["profileName"] = nullable(m_profileName);
    root["savedAccounts"] = accounts;
}

QString SavedAccounts::secretKey(const Json& account)
{
    // Server "p1" and user "ann" give "account:p1:ann". The two-argument arg() fills both places
    // at once, so a "%2" inside the first value is not replaced.
    return QStringLiteral("account:%1:%2")
        .arg(textOf(account, "dnsProfileId", QStringLiteral("none")), textOf(account, "username"));
}

std::optional<QString> SavedAccounts::passwordFor(const QString& key) const
{
    for (const Json& account : m_accounts) {
        if (secretKey(account) == key && has(account, "password"))
            return textOf(account, "password");
    }
    return std::nullopt;
}

void SavedAccounts::add(const QString& dnsProfileId, const QString& username,
                        const QString& password)
{
    Json account{{"dnsProfileId", dnsProfileId.toStdString()},
                 {"username", username.toStdString()},
                 {"label", username.toStdString()},
                 {"password", password.toStdString()}};
    Json kept = Json::array({account});
    for (const Json& existing : m_accounts) {
        const bool same = textOf(existing, "username") == username &&
                          textOf(existing, "dnsProfileId") == dnsProfileId;
        // No secretGone here: the new account has the same key and takes the secret over.
        if (same)
            continue;
        // The new account counts too: with ten others stored, the first nine stay and the tenth
        // goes, with its secret.
        if (kept.size() < kMaxAccounts)
            kept.push_back(existing);
        else
            m_secrets.secretGone(secretKey(existing));
    }
    m_accounts = kept;
    // Told after the assignment, so that passwordFor already finds the new password under this
    // key.
    m_secrets.secretChanged(secretKey(account));
    m_writer.save();
}

void SavedAccounts::remove(const QString& username)
{
    Json kept = Json::array();
    for (const Json& account : m_accounts) {
        // The name alone decides: accounts of this name go on every server.
        if (textOf(account, "username") == username)
            m_secrets.secretGone(secretKey(account));
        else
            kept.push_back(account);
    }
    m_accounts = kept;
    m_writer.changed(Writer::Part::Accounts);
}

void SavedAccounts::removeForServer(const QString& dnsProfileId)
{
    Json kept = Json::array();
    for (const Json& account : m_accounts) {
        if (textOf(account, "dnsProfileId") == dnsProfileId)
            m_secrets.secretGone(secretKey(account));
        else
            kept.push_back(account);
    }
    m_accounts = kept;
    m_writer.changed(Writer::Part::Accounts);
}

void SavedAccounts::setProfile(const std::optional<QString>& id, const std::optional<QString>& name)
{
    m_profileId = id;
    m_profileName = name;
    m_writer.changed(Writer::Part::Accounts);
}

} // namespace velmora::store
