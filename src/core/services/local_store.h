#pragma once

#include "core/json/json.h"
#include "store_records.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// Everything about the user that survives a restart: library, progress,
// reminders, saved accounts, the cloud profile identity, preferences and
// parental locks. Kept in store.json, rewritten whole (atomically) after every
// change; passwords and the PIN live in protected storage instead.
class LocalStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int changes READ changes NOTIFY changesChanged)

public:
    static LocalStore* instance();

    // `folder`: where store.json lives; empty means the data folder.
    explicit LocalStore(QString folder, QObject* parent = nullptr);

    // Reads store.json and the secrets. Never fails: what cannot be read
    // keeps its default.
    QCoro::Task<> load();
    void save();
    int changes() const { return m_changes; }

    // Preferences.
    Json pref(const QString& key, const Json& fallback) const;
    void setPref(const QString& key, const Json& value);
    QString preferredQuality() const;
    void setPreferredQuality(const QString& value);
    QString subtitleLang() const;
    void setSubtitleLang(const QString& value);
    double defaultSpeed() const;
    void setDefaultSpeed(double value);
    bool epg24h() const;
    void setEpg24h(bool value);
    bool hideAdult() const;
    void setHideAdult(bool value);
    QString parentalPin() const;
    void setParentalPin(const QString& pin);

    // Favourites and recent channels.
    const QList<StoredItem>& favorites() const { return m_favorites; }
    bool isFavorite(const QString& id) const;
    void toggleFavorite(const StoredItem& item);
    const QList<StoredItem>& recentChannels() const { return m_recentChannels; }
    void addRecentChannel(const StoredItem& item);

    // Channel order per category.
    void setChannelOrder(const QString& categoryId, const QStringList& ids);
    QStringList channelOrder(const QString& categoryId) const;
    template <typename T>
    QList<T> applyChannelOrder(const QString& categoryId, QList<T> items,
                               const std::function<QString(const T&)>& idOf) const;

    // Collections.
    QStringList collectionNames() const;
    QList<StoredItem> collection(const QString& name) const;
    void createCollection(const QString& name);
    void deleteCollection(const QString& name);
    void addToCollection(const QString& name, const StoredItem& item);
    void removeFromCollection(const QString& name, const QString& id);
    bool inCollection(const QString& name, const QString& id) const;

    // Saved provider accounts: objects with "dnsProfileId", "username",
    // "label" and, in memory only, "password".
    const Json& savedAccounts() const { return m_savedAccounts; }
    void addAccount(const QString& dnsProfileId, const QString& username, const QString& password);
    void removeAccount(const QString& username);

    // Cloud profile identity.
    std::optional<QString> profileId() const { return m_profileId; }
    std::optional<QString> profileName() const { return m_profileName; }
    void setProfile(const std::optional<QString>& id, const std::optional<QString>& name);

    // Library exchange with the cloud profile.
    Json exportLibrary() const;
    void mergeLibrary(const Json& library);

    // Watch progress.
    struct ProgressReport
    {
        QString contentId;
        qint64 durationSecs = 0;
        std::optional<QString> imageUrl;
        QString key;
        QString kind;
        qint64 positionSecs = 0;
        std::optional<QString> streamUrl;
        QString subtitle;
        QString title;
    };
    void saveProgress(const ProgressReport& report);
    std::optional<qint64> resumeSeconds(const QString& contentId) const;
    QList<WatchProgress> continueWatching() const { return m_watching; }
    void removeWatching(const QString& key);

    // Reminders.
    const QList<Reminder>& reminders() const { return m_reminders; }
    void addReminder(const QString& channelId, const QString& channelName, const QString& title,
                     qint64 startMs);
    QList<Reminder> popDueReminders(qint64 nowMs = currentMs());

    // Parental locks. Lock keys are kind + ":" + id.
    static QString catKey(const QString& kind, const QString& id);
    bool isCatLocked(const QString& kind, const QString& id) const;
    bool isChannelLocked(const QString& id) const;
    void toggleCatLock(const QString& kind, const QString& id);
    void unlockSession(const QString& kind, const QString& id);
    bool isCatUnlocked(const QString& kind, const QString& id) const;
    static bool isAdultName(const QString& name);

    // Completes when every secret changed so far has reached protected storage
    // (or is known to have nowhere to go).
    QCoro::Task<> secretsSettled();

    // For crash tests: runs after the new file is written, before it replaces
    // the old one.
    void setBeforeCommitHook(std::function<void()> hook) { m_beforeCommit = std::move(hook); }

    static qint64 currentMs();

signals:
    void changesChanged();
    void secretsFlushed();

private:
    void announce();
    void changed(); // save, then announce
    QString storePath() const;
    void loadKey(const Json& root, const char* key, const std::function<void(const Json&)>& read);
    Json toJson() const;
    void keepDamagedFileAside();
    QStringList locked() const;
    static QString accountSecretKey(const Json& account);
    void markSecretDirty(const QString& key);
    void forgetSecret(const QString& key);
    QCoro::Task<> flushSecrets();

    QString m_folder;
    bool m_fileSet = false;
    bool m_damaged = false; // the file on disk could not be read whole
    int m_changes = 0;

    QList<StoredItem> m_favorites;
    QList<StoredItem> m_recentChannels;
    QList<QPair<QString, QStringList>> m_channelOrder;
    QList<QPair<QString, QList<StoredItem>>> m_collections;
    QList<WatchProgress> m_watching;
    Json m_positions = Json::object();
    std::optional<QString> m_profileId;
    std::optional<QString> m_profileName;
    Json m_prefs = Json::object();
    Json m_savedAccounts = Json::array();
    QList<Reminder> m_reminders;

    std::optional<QString> m_pin; // in memory; at rest only in protected storage
    QSet<QString> m_sessionUnlocks;
    QSet<QString> m_dirtySecrets;    // keys to write
    QSet<QString> m_obsoleteSecrets; // keys to delete
    bool m_flushing = false;
    std::function<void()> m_beforeCommit;
};

template <typename T>
QList<T> LocalStore::applyChannelOrder(const QString& categoryId, QList<T> items,
                                       const std::function<QString(const T&)>& idOf) const
{
    const QStringList order = channelOrder(categoryId);
    if (order.isEmpty())
        return items;
    constexpr int kUnordered = 1 << 30;
    QHash<QString, int> rank;
    for (int i = 0; i < order.size(); ++i)
        rank.insert(order[i], i); // a repeated id counts at its last position
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return rank.value(idOf(a), kUnordered) < rank.value(idOf(b), kUnordered);
    });
    return items;
}

} // namespace velmora
