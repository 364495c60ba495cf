/*
 * Stores profiles and libraries in one SQLite connection and makes the random ids and codes used
 * around them. Each query follows the same path: take the mutex, prepare a Statement, bind, step,
 * and copy the columns out before the Statement is finalised. The mutex guards the shared
 * connection, and password hashing and checking are kept outside it because they are slow on
 * purpose. The constructor must succeed first, since it starts libsodium and creates the tables
 * that the other methods expect.
 */
#include "backend_store.h"

#include <sodium.h>
#include <sqlite3.h>
#include <stdexcept>

namespace velmora::peers {

namespace {

// A prepared statement that finalises itself.
class Statement
{
public:
    // If preparing fails, the constructor throws and the destructor does not run. Nothing is lost,
    // since SQLite leaves the handle null on an error.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }

    // Parameters count from 1, whereas column() counts from 0. SQLITE_TRANSIENT makes SQLite copy
    // the text, so a temporary string may be bound. Returning the statement allows chained calls.
    Statement& bind(int index, const std::string& text)
    {
        sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(m_statement); }
    std::string column(int index)
    {
        // A NULL column gives a null pointer, turned into an empty string here. The text belongs
        // to SQLite and lasts only until the next step or finalise, hence the copy.
        const auto* text = sqlite3_column_text(m_statement, index);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

std::string randomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), bytes);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : raw) {
        // Each byte gives two digits, high half first: 0xA7 becomes "a7", and 8 bytes become 16
        // characters.
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string randomCode(size_t length)
{
    static const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    // The alphabet has 32 characters, so each adds 5 random bits and a code of 8 has 40.
    // randombytes_uniform draws every index with equal chance.
    for (size_t i = 0; i < length; ++i)
        code += alphabet[randombytes_uniform(std::uint32_t(alphabet.size()))];
    return code;
}

BackendStore::BackendStore(const std::string& path)
{
    // A repeated call returns 1, not an error, so only negative values count as failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
        throw std::runtime_error("SQLite could not open " + path);
    // Can run at each start, as existing tables are kept. createProfile depends on the UNIQUE user
    // name, and setLibrary on profile_id being the primary key.
    const char* schema = R"(
        PRAGMA journal_mode=WAL;
        CREATE TABLE IF NOT EXISTS profiles (
            id TEXT PRIMARY KEY,
            username TEXT NOT NULL UNIQUE,
            password_hash TEXT NOT NULL,
            display_name TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS libraries (
            profile_id TEXT PRIMARY KEY REFERENCES profiles(id),
            body TEXT NOT NULL,
            updated_at INTEGER NOT NULL);
    )";
    char* error = nullptr;
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocated this message, so it is copied before being freed.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message);
    }
}

BackendStore::~BackendStore()
{
    sqlite3_close(m_db);
}

std::optional<BackendStore::Profile> BackendStore::createProfile(const std::string& username,
                                                                 const std::string& password,
                                                                 const std::string& displayName)
{
    // Receives a terminated string that also holds the salt and cost settings, so no further
    // columns are needed to verify it.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    Profile profile{"p_" + randomHex(8), username, displayName};
    std::lock_guard lock(m_mutex);
    // The insert itself decides whether a name is free, with no separate lookup that another
    // request could slip past. A duplicate is ignored and changes 0 rows, which is read under the
    // same lock, before another statement can alter the count.
    Statement insert(m_db, "INSERT OR IGNORE INTO profiles (id, username, password_hash, "
                           "display_name) VALUES (?, ?, ?, ?)");
    insert.bind(1, profile.id).bind(2, username).bind(3, hash).bind(4, displayName).step();
    if (sqlite3_changes(m_db) == 0)
        return std::nullopt;
    return profile;
}

std::optional<BackendStore::Profile> BackendStore::checkProfile(const std::string& username,
                                                                const std::string& password)
{
    // Declared outside the block so that they outlive the statement and the lock; the slow check
    // below then does not hold up other queries.
    std::string id, hash, displayName;
    {
        std::lock_guard lock(m_mutex);
        Statement select(m_db, "SELECT id, password_hash, display_name FROM profiles "
                               "WHERE username = ?");
        if (select.bind(1, username).step() != SQLITE_ROW)
            return std::nullopt;
        id = select.column(0);
        hash = select.column(1);
        displayName = select.column(2);
    }
    // Zero means a match.
    if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) != 0)
        return std::nullopt;
    return Profile{id, username, displayName};
}

std::optional<BackendStore::Profile> BackendStore::profile(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    Statement select(m_db, "SELECT username, display_name FROM profiles WHERE id = ?");
    if (select.bind(1, id).step() != SQLITE_ROW)
        return std::nullopt;
    return Profile{id, select.column(0), select.column(1)};
}

// None means that no library was ever saved for this profile, which the caller answers with an
// empty one.
std::optional<std::string> BackendStore::library(const std::string& profileId)
{
    std::lock_guard lock(m_mutex);
    Statement select(m_db, "SELECT body FROM libraries WHERE profile_id = ?");
    if (select.bind(1, profileId).step() != SQLITE_ROW)
        return std::nullopt;
    return select.column(0);
}

void BackendStore::setLibrary(const std::string& profileId, const std::string& json)
{
    std::lock_guard lock(m_mutex);
    // A first save inserts the row and later ones overwrite it, "excluded" being the row that
    // could not be inserted. The time is kept in Unix seconds.
    Statement upsert(m_db, "INSERT INTO libraries (profile_id, body, updated_at) "
                           "VALUES (?, ?, strftime('%s','now')) ON CONFLICT(profile_id) "
                           "DO UPDATE SET body = excluded.body, updated_at = excluded.updated_at");
    upsert.bind(1, profileId).bind(2, json).step();
}

} // namespace velmora::peers
