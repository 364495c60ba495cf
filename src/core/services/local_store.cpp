#include "local_store.h"

#include "app_settings.h"
#include "core/json/text_form.h"
#include "data_folder.h"
#include "secret_store.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>

namespace velmora {

namespace {

const char* const kPinKey = "parentalPin";

template <typename T> QList<T> readList(const Json& json, bool& damaged)
{
    if (!json.is_array())
        throw std::runtime_error("not a list");
    QList<T> list;
    for (const Json& element : json) {
        try {
            list.append(T::fromJson(element));
        } catch (const std::exception&) {
            damaged = true; // keep the readable entries, skip the broken one
        }
    }
    return list;
}

// For incoming data that may be of any shape: the readable entries, or none.
template <typename T> QList<T> readListOrNothing(const Json& json)
{
    bool ignored = false;
    try {
        return readList<T>(json, ignored);
    } catch (const std::exception&) {
        return {};
    }
}

Json listToJson(const auto& list)
{
    Json array = Json::array();
    for (const auto& entry : list)
        array.push_back(entry.toJson());
    return array;
}

template <typename List> bool removeById(List& list, const QString& id)
{
    const auto before = list.size();
    list.removeIf([&](const StoredItem& item) { return item.id == id; });
    return list.size() != before;
}

} // namespace

LocalStore* LocalStore::instance()
{
    static LocalStore* store = new LocalStore(QString());
    return store;
}

LocalStore::LocalStore(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder))
{}

qint64 LocalStore::currentMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString LocalStore::storePath() const
{
    return (m_folder.isEmpty() ? dataFolder() : m_folder) + QStringLiteral("/store.json");
}

void LocalStore::loadKey(const Json& root, const char* key,
                         const std::function<void(const Json&)>& read)
{
    if (!has(root, key))
        return;
    try {
        read(root.at(key));
    } catch (const std::exception&) {
        m_damaged = true; // this key keeps its default; the later keys still load
    }
}

QCoro::Task<> LocalStore::load()
{
    const QString folder = m_folder.isEmpty() ? dataFolder() : m_folder;
    if (!QDir().mkpath(folder))
        co_return; // nothing of this run can be written
    m_fileSet = true;

    QFile file(storePath());
    if (file.exists()) {
        Json root;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        }
        if (!root.is_object()) {
            m_damaged = true;
        } else {
            loadKey(root, "favorites",
                    [&](const Json& v) { m_favorites = readList<StoredItem>(v, m_damaged); });
            loadKey(root, "recentChannels",
                    [&](const Json& v) { m_recentChannels = readList<StoredItem>(v, m_damaged); });
            loadKey(root, "channelOrder", [&](const Json& v) {
                if (!v.is_object())
                    throw std::runtime_error("not an object");
                decltype(m_channelOrder) orders;
                for (auto it = v.begin(); it != v.end(); ++it) {
                    if (!it->is_array())
                        throw std::runtime_error("not a list");
                    QStringList ids;
                    for (const Json& id : *it)
                        ids.append(textForm(id));
                    orders.append({QString::fromStdString(it.key()), ids});
                }
                m_channelOrder = orders;
            });
            loadKey(root, "collections", [&](const Json& v) {
                if (!v.is_object())
                    throw std::runtime_error("not an object");
                decltype(m_collections) collections;
                for (auto it = v.begin(); it != v.end(); ++it)
                    collections.append(
                        {QString::fromStdString(it.key()), readList<StoredItem>(*it, m_damaged)});
                m_collections = collections;
            });
            loadKey(root, "watching",
                    [&](const Json& v) { m_watching = readList<WatchProgress>(v, m_damaged); });
            loadKey(root, "positions", [&](const Json& v) {
                if (!v.is_object())
                    throw std::runtime_error("not an object");
                Json positions = Json::object();
                for (auto it = v.begin(); it != v.end(); ++it) {
                    const bool pair = it->is_array() && it->size() == 2 &&
                                      it->at(0).is_number_integer() &&
                                      it->at(1).is_number_integer();
                    if (pair)
                        positions[it.key()] = *it;
                    else
                        m_damaged = true;
                }
                m_positions = positions;
            });
            loadKey(root, "profileId", [&](const Json& v) {
                m_profileId = QString::fromStdString(v.get<std::string>());
            });
            loadKey(root, "profileName", [&](const Json& v) {
                m_profileName = QString::fromStdString(v.get<std::string>());
            });
            loadKey(root, "prefs", [&](const Json& v) {
                if (!v.is_object())
                    throw std::runtime_error("not an object");
                m_prefs = v;
            });
            loadKey(root, "savedAccounts", [&](const Json& v) {
                if (!v.is_array())
                    throw std::runtime_error("not a list");
                Json accounts = Json::array();
                for (const Json& account : v) {
                    if (account.is_object())
                        accounts.push_back(account);
                    else
                        m_damaged = true;
                }
                m_savedAccounts = accounts;
            });
            loadKey(root, "reminders",
                    [&](const Json& v) { m_reminders = readList<Reminder>(v, m_damaged); });
        }
    }

    // Secrets: an old file may still hold them readable; they move to
    // protected storage at the next save.
    if (m_prefs.contains(kPinKey)) {
        if (m_prefs[kPinKey].is_string()) {
            m_pin = QString::fromStdString(m_prefs[kPinKey].get<std::string>());
            markSecretDirty(QString::fromLatin1(kPinKey));
        }
        m_prefs.erase(kPinKey);
    } else if (auto pin = co_await SecretStore::instance()->read(QString::fromLatin1(kPinKey))) {
        m_pin = *pin;
    }
    for (Json& account : m_savedAccounts) {
        if (has(account, "password")) {
            markSecretDirty(accountSecretKey(account));
            continue;
        }
        if (auto password = co_await SecretStore::instance()->read(accountSecretKey(account)))
            account["password"] = password->toStdString();
    }
}

Json LocalStore::toJson() const
{
    Json collections = Json::object();
    for (const auto& [name, items] : m_collections)
        collections[name.toStdString()] = listToJson(items);
    Json orders = Json::object();
    for (const auto& [category, ids] : m_channelOrder) {
        Json list = Json::array();
        for (const QString& id : ids)
            list.push_back(id.toStdString());
        orders[category.toStdString()] = list;
    }
    Json accounts = Json::array();
    for (Json account : m_savedAccounts) {
        account.erase("password"); // kept in protected storage
        accounts.push_back(account);
    }
    const auto nullable = [](const std::optional<QString>& text) {
        return text ? Json(text->toStdString()) : Json(nullptr);
    };
    Json root = Json::object();
    root["favorites"] = listToJson(m_favorites);
    root["recentChannels"] = listToJson(m_recentChannels);
    root["channelOrder"] = orders;
    root["collections"] = collections;
    root["watching"] = listToJson(m_watching);
    root["positions"] = m_positions;
    root["profileId"] = nullable(m_profileId);
    root["profileName"] = nullable(m_profileName);
    root["prefs"] = m_prefs;
    root["savedAccounts"] = accounts;
    root["reminders"] = listToJson(m_reminders);
    return root;
}

void LocalStore::keepDamagedFileAside()
{
    // The user's data may still be recoverable by hand from the old file.
    const QString path = storePath();
    const QString aside =
        path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::exists(path))
        QFile::copy(path, aside);
    m_damaged = false;
}

void LocalStore::save()
{
    if (!m_fileSet)
        return;
    if (m_damaged)
        keepDamagedFileAside();
    // Written beside the store and renamed over it, so that a crash leaves
    // either the old file or the new one, never a torn one.
    QSaveFile file(storePath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(toJson().dump()));
        if (m_beforeCommit)
            m_beforeCommit();
        file.commit();
    }
    if (!m_dirtySecrets.isEmpty() || !m_obsoleteSecrets.isEmpty())
        flushSecrets();
}

void LocalStore::announce()
{
    ++m_changes;
    emit changesChanged();
}

void LocalStore::changed()
{
    save();
    announce();
}

// Secrets ---------------------------------------------------------------------

QString LocalStore::accountSecretKey(const Json& account)
{
    return QStringLiteral("account:%1:%2")
        .arg(textOf(account, "dnsProfileId", QStringLiteral("none")), textOf(account, "username"));
}

void LocalStore::markSecretDirty(const QString& key)
{
    m_obsoleteSecrets.remove(key);
    m_dirtySecrets.insert(key);
}

void LocalStore::forgetSecret(const QString& key)
{
    m_dirtySecrets.remove(key);
    m_obsoleteSecrets.insert(key);
}

QCoro::Task<> LocalStore::flushSecrets()
{
    if (m_flushing)
        co_return; // the running flush picks up what was added
    m_flushing = true;
    SecretStore* secrets = SecretStore::instance();
    QPointer<LocalStore> self(this); // the store may go away while a job runs
    while (!m_dirtySecrets.isEmpty() || !m_obsoleteSecrets.isEmpty()) {
        if (!m_obsoleteSecrets.isEmpty()) {
            const QString key = *m_obsoleteSecrets.begin();
            m_obsoleteSecrets.remove(key);
            co_await secrets->remove(key);
            if (!self)
                co_return;
            continue;
        }
        const QString key = *m_dirtySecrets.begin();
        m_dirtySecrets.remove(key);
        std::optional<QString> value;
        if (key == QLatin1String(kPinKey)) {
            value = m_pin;
        } else {
            for (const Json& account : m_savedAccounts) {
                if (accountSecretKey(account) == key && has(account, "password"))
                    value = textOf(account, "password");
            }
        }
        if (value)
            co_await secrets->write(key, *value);
        if (!self)
            co_return;
    }
    m_flushing = false;
    emit secretsFlushed();
}

QCoro::Task<> LocalStore::secretsSettled()
{
    while (m_flushing)
        co_await qCoro(this, &LocalStore::secretsFlushed);
}

// Preferences -----------------------------------------------------------------

Json LocalStore::pref(const QString& key, const Json& fallback) const
{
    const std::string name = key.toStdString();
    const auto it = m_prefs.find(name);
    return it == m_prefs.end() || it->is_null() ? fallback : *it;
}

void LocalStore::setPref(const QString& key, const Json& value)
{
    m_prefs[key.toStdString()] = value;
    changed();
}

namespace {
QString textPref(const Json& value, const char* fallback)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromLatin1(fallback);
}
bool boolPref(const Json& value, bool fallback)
{
    return value.is_boolean() ? value.get<bool>() : fallback;
}
} // namespace

QString LocalStore::preferredQuality() const
{
    return textPref(pref("preferredQuality", "Auto"), "Auto");
}

void LocalStore::setPreferredQuality(const QString& value)
{
    setPref("preferredQuality", value.toStdString());
}

QString LocalStore::subtitleLang() const
{
    return textPref(pref("subtitleLang", "off"), "off");
}

void LocalStore::setSubtitleLang(const QString& value)
{
    setPref("subtitleLang", value.toStdString());
}

double LocalStore::defaultSpeed() const
{
    const Json value = pref("playbackSpeed", 1.0);
    return value.is_number() ? value.get<double>() : 1.0;
}

void LocalStore::setDefaultSpeed(double value)
{
    setPref("playbackSpeed", value);
}

bool LocalStore::epg24h() const
{
    return boolPref(pref("epg24h", true), true);
}

void LocalStore::setEpg24h(bool value)
{
    setPref("epg24h", value);
}

bool LocalStore::hideAdult() const
{
    return boolPref(pref("hideAdult", false), false);
}

void LocalStore::setHideAdult(bool value)
{
    setPref("hideAdult", value);
}

QString LocalStore::parentalPin() const
{
    return m_pin.value_or(AppSettings::current().defaultParentalPin);
}

void LocalStore::setParentalPin(const QString& pin)
{
    m_pin = pin;
    markSecretDirty(QString::fromLatin1(kPinKey));
    changed();
}

// Favourites, recent channels, channel order ----------------------------------

bool LocalStore::isFavorite(const QString& id) const
{
    return std::any_of(m_favorites.begin(), m_favorites.end(),
                       [&](const StoredItem& item) { return item.id == id; });
}

void LocalStore::toggleFavorite(const StoredItem& item)
{
    if (!removeById(m_favorites, item.id))
        m_favorites.prepend(item);
    changed();
}

void LocalStore::addRecentChannel(const StoredItem& item)
{
    removeById(m_recentChannels, item.id);
    m_recentChannels.prepend(item);
    if (m_recentChannels.size() > 20)
        m_recentChannels.resize(20);
    save();
}

void LocalStore::setChannelOrder(const QString& categoryId, const QStringList& ids)
{
    for (auto& [category, order] : m_channelOrder) {
        if (category == categoryId) {
            order = ids;
            return save();
        }
    }
    m_channelOrder.append({categoryId, ids});
    save();
}

QStringList LocalStore::channelOrder(const QString& categoryId) const
{
    for (const auto& [category, order] : m_channelOrder) {
        if (category == categoryId)
            return order;
    }
    return {};
}

// Collections -----------------------------------------------------------------

QStringList LocalStore::collectionNames() const
{
    QStringList names;
    for (const auto& entry : m_collections)
        names.append(entry.first);
    return names;
}

QList<StoredItem> LocalStore::collection(const QString& name) const
{
    for (const auto& [collectionName, items] : m_collections) {
        if (collectionName == name)
            return items;
    }
    return {};
}

void LocalStore::createCollection(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    if (!collectionNames().contains(trimmed))
        m_collections.append({trimmed, {}});
    changed();
}

void LocalStore::deleteCollection(const QString& name)
{
    m_collections.removeIf([&](const auto& entry) { return entry.first == name; });
    changed();
}

void LocalStore::addToCollection(const QString& name, const StoredItem& item)
{
    auto it = std::find_if(m_collections.begin(), m_collections.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (it == m_collections.end()) {
        m_collections.append({name, {}});
        it = m_collections.end() - 1;
    }
    if (!std::any_of(it->second.begin(), it->second.end(),
                     [&](const StoredItem& entry) { return entry.id == item.id; }))
        it->second.prepend(item);
    changed();
}

void LocalStore::removeFromCollection(const QString& name, const QString& id)
{
    for (auto& [collectionName, items] : m_collections) {
        if (collectionName == name)
            removeById(items, id);
    }
    changed();
}

bool LocalStore::inCollection(const QString& name, const QString& id) const
{
    const QList<StoredItem> items = collection(name);
    return std::any_of(items.begin(), items.end(),
                       [&](const StoredItem& item) { return item.id == id; });
}

// Saved accounts and profile --------------------------------------------------

void LocalStore::addAccount(const QString& dnsProfileId, const QString& username,
                            const QString& password)
{
    Json account{{"dnsProfileId", dnsProfileId.toStdString()},
                 {"username", username.toStdString()},
                 {"label", username.toStdString()},
                 {"password", password.toStdString()}};
    Json kept = Json::array({account});
    for (const Json& existing : m_savedAccounts) {
        const bool same = textOf(existing, "username") == username &&
                          textOf(existing, "dnsProfileId") == dnsProfileId;
        if (same)
            continue;
        if (kept.size() < 10)
            kept.push_back(existing);
        else
            forgetSecret(accountSecretKey(existing));
    }
    m_savedAccounts = kept;
    markSecretDirty(accountSecretKey(account));
    save();
}

void LocalStore::removeAccount(const QString& username)
{
    Json kept = Json::array();
    for (const Json& account : m_savedAccounts) {
        if (textOf(account, "username") == username)
            forgetSecret(accountSecretKey(account));
        else
            kept.push_back(account);
    }
    m_savedAccounts = kept;
    changed();
}

void LocalStore::setProfile(const std::optional<QString>& id, const std::optional<QString>& name)
{
    m_profileId = id;
    m_profileName = name;
    changed();
}

// Library exchange ------------------------------------------------------------

Json LocalStore::exportLibrary() const
{
    Json collections = Json::object();
    for (const auto& [name, items] : m_collections)
        collections[name.toStdString()] = listToJson(items);
    Json library = Json::object();
    library["watching"] = listToJson(m_watching);
    library["positions"] = m_positions;
    library["favorites"] = listToJson(m_favorites);
    library["collections"] = collections;
    return library;
}

void LocalStore::mergeLibrary(const Json& library)
{
    if (has(library, "favorites")) {
        for (const StoredItem& item : readListOrNothing<StoredItem>(library.at("favorites"))) {
            if (!isFavorite(item.id))
                m_favorites.append(item);
        }
    }
    if (!library.is_object())
        return;
    if (has(library, "collections") && library.at("collections").is_object()) {
        const Json& incoming = library.at("collections");
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            auto target = std::find_if(m_collections.begin(), m_collections.end(),
                                       [&](const auto& entry) { return entry.first == name; });
            if (target == m_collections.end()) {
                m_collections.append({name, {}});
                target = m_collections.end() - 1;
            }
            for (const StoredItem& item : readListOrNothing<StoredItem>(*it)) {
                if (!std::any_of(target->second.begin(), target->second.end(),
                                 [&](const StoredItem& e) { return e.id == item.id; }))
                    target->second.append(item);
            }
        }
    }
    if (has(library, "positions") && library.at("positions").is_object()) {
        const Json& incoming = library.at("positions");
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            const bool pair = it->is_array() && it->size() == 2 && it->at(0).is_number_integer() &&
                              it->at(1).is_number_integer();
            if (pair && !m_positions.contains(it.key()))
                m_positions[it.key()] = *it;
        }
    }
    if (has(library, "watching")) {
        for (const WatchProgress& entry :
             readListOrNothing<WatchProgress>(library.at("watching"))) {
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
    }
    changed();
}

} // namespace velmora
