#pragma once

#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace velmora::peers {

// What the backend keeps across runs: cloud profiles (passwords only as
// Argon2id hashes) and each profile's library, in SQLite.
class BackendStore
{
public:
    struct Profile
    {
        std::string id;
        std::string username;
        std::string displayName;
    };

    explicit BackendStore(const std::string& path); // throws std::runtime_error
    ~BackendStore();
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    // None when the user name is taken.
    std::optional<Profile> createProfile(const std::string& username, const std::string& password,
                                         const std::string& displayName);
    // None when the user name is unknown or the password does not match.
    std::optional<Profile> checkProfile(const std::string& username, const std::string& password);
    std::optional<Profile> profile(const std::string& id);

    std::optional<std::string> library(const std::string& profileId);
    void setLibrary(const std::string& profileId, const std::string& json);

private:
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
};

// A random token of `bytes` random bytes in lower-case hexadecimal.
std::string randomHex(size_t bytes);
// A code that is easy to read aloud and type: upper-case letters and digits,
// without the look-alikes 0, O, 1 and I.
std::string randomCode(size_t length);

} // namespace velmora::peers
