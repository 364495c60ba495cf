#pragma once

#include "core/json/json.h"
#include "store/library.h"
#include "store/local_servers.h"
#include "store/parental_locks.h"
#include "store/preferences.h"
#include "store/recordings.h"
#include "store/reminders.h"
#include "store/saved_accounts.h"
#include "store/store_file.h"
#include "store/track_choices.h"
#include "store/watch_progress.h"
#include "store_records.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// Everything about the user that survives a restart: library, progress,
// reminders, saved accounts, the cloud profile identity, preferences and
// parental locks. Each concern is a part of its own (core/services/store);
// they all write through one store.json, rewritten whole (atomically) after
// every change. Passwords and the PIN live in protected storage instead.
class LocalStore : public QObject, private store::Writer, private store::SecretSink
{
    Q_OBJECT

public:
    static LocalStore* instance();

    // `folder`: where store.json lives; empty means the data folder.
    explicit LocalStore(QString folder, QObject* parent = nullptr);

    // How long after a failed save it is tried again without a change.
    static constexpr std::chrono::seconds kSaveRetry{30};

    // Reads store.json and the secrets. Never fails: what cannot be read
    // keeps its default.
    QCoro::Task<> load();
    // The part of load() that reads store.json, without the protected
    // storage; false when the folder cannot be made.
    bool readFile();
    void save() override;
    // True once load() has finished: no screen may exist before.
    bool loaded() const { return m_loaded; }
    // What the user must be told about the store, once: the file is there
    // but could not be read, so nothing of this run is saved over it.
    std::optional<QString> takeStartupProblem() { return std::exchange(m_startupProblem, {}); }

    // The settings, each with its own signal.
    Preferences* prefs() { return &m_prefs; }
    const Preferences* prefs() const { return &m_prefs; }
    // The PIN that opens locked items: the one set, the default while none
    // was ever set, none while a PIN that was set cannot be read.
    std::optional<QString> parentalPin() const;
    // Whether the user ever set a PIN of their own.
    bool pinWasSet() const { return m_locks.pinWasSet(); }
    // Reads the PIN once more when it could not be read; true when a PIN
    // is known afterwards.
    QCoro::Task<bool> readPinAgain();
    // Stores a new PIN in protected storage; false (and the PIN held so far
    // stays) when storage does not take it.
    QCoro::Task<bool> setParentalPin(QString pin);

    // Favourites and recent channels.
    // Kept pictures come back completed with the signed-in server.
    QList<StoredItem> favorites() const { return withServer(m_library.favorites()); }
    bool isFavorite(const QString& id) const { return m_library.isFavorite(id); }
    void toggleFavorite(const StoredItem& item) { m_library.toggleFavorite(item); }
    QList<StoredItem> recentChannels() const { return withServer(m_library.recentChannels()); }
    void addRecentChannel(const StoredItem& item) { m_library.addRecentChannel(item); }

    // Channel order per category.
    void setChannelOrder(const QString& categoryId, const QStringList& ids)
    {
        m_library.setChannelOrder(categoryId, ids);
    }
    QStringList channelOrder(const QString& categoryId) const
    {
        return m_library.channelOrder(categoryId);
    }
    template <typename T>
    QList<T> applyChannelOrder(const QString& categoryId, QList<T> items,
                               const std::function<QString(const T&)>& idOf) const;

    // Collections.
    QStringList collectionNames() const { return m_library.collectionNames(); }
    QList<StoredItem> collection(const QString& name) const
    {
        return withServer(m_library.collection(name));
    }
    void createCollection(const QString& name) { m_library.createCollection(name); }
    void deleteCollection(const QString& name) { m_library.deleteCollection(name); }
    void restoreCollection(const QString& name, const QList<StoredItem>& entries,
                           qsizetype position)
    {
        m_library.restoreCollection(name, entries, position);
    }
    void addToCollection(const QString& name, const StoredItem& item)
    {
        m_library.addToCollection(name, item);
    }
    void removeFromCollection(const QString& name, const QString& id)
    {
        m_library.removeFromCollection(name, id);
    }
    bool inCollection(const QString& name, const QString& id) const
    {
        return m_library.inCollection(name, id);
    }

    // Saved provider accounts: objects with "dnsProfileId", "username",
    // "label" and, in memory only, "password".
    const Json& savedAccounts() const { return m_accounts.accounts(); }
    void addAccount(const QString& dnsProfileId, const QString& username, const QString& password)
    {
        m_accounts.add(dnsProfileId, username, password);
    }
    void removeAccount(const QString& username) { m_accounts.remove(username); }

    // Servers typed in on the sign-in screen, newest first.
    QList<store::LocalServer> localServers() const { return m_servers.servers(); }
    std::optional<store::LocalServer> localServer(const QString& id) const
    {
        return m_servers.byId(id);
    }
    std::optional<store::LocalServer> localServerAt(const QString& hostUrl) const
    {
        return m_servers.byUrl(hostUrl);
    }
    void addLocalServer(const store::LocalServer& server) { m_servers.add(server); }
    // Forgets the server and the accounts saved for it.
    void removeLocalServer(const QString& id);

    // Cloud profile identity.
    std::optional<QString> profileId() const { return m_accounts.profileId(); }
    std::optional<QString> profileName() const { return m_accounts.profileName(); }
    void setProfile(const std::optional<QString>& id, const std::optional<QString>& name)
    {
        m_accounts.setProfile(id, name);
    }

    // Library exchange with the cloud profile.
    Json exportLibrary() const;
    void mergeLibrary(const Json& library);

    // Watch progress.
    using ProgressReport = store::WatchProgressList::Report;
    void saveProgress(const ProgressReport& report) { m_progress.save(report, currentMs()); }
    std::optional<qint64> resumeSeconds(const QString& contentId) const
    {
        return m_progress.resumeSeconds(contentId);
    }
    // Newest first, each stream URL completed with the session's account.
    QList<WatchProgress> continueWatching() const;
    void removeWatching(const QString& key) { m_progress.remove(key); }

    // Tracks chosen per title, keyed by the title's progress key.
    std::optional<store::TrackChoice> trackChoice(const QString& titleKey) const
    {
        return m_tracks.find(titleKey);
    }
    void rememberAudio(const QString& titleKey, const store::TrackPick& pick);
    // Off, or one of the stream's own tracks.
    void rememberSubtitle(const QString& titleKey, const store::SubtitlePick& pick);
    // A subtitle found online: its text is kept in the store's folder for
    // the next time the item plays. False when it cannot be written.
    bool rememberOnlineSubtitle(const QString& titleKey, const QString& contentId,
                                const store::TrackPick& label, const QString& text);
    // The text of a kept online subtitle, when its file is still there.
    std::optional<QString> onlineSubtitleText(const store::SubtitlePick& pick) const;

    // Reminders.
    const QList<Reminder>& reminders() const { return m_reminders.entries(); }
    void addReminder(const QString& channelId, const QString& channelName, const QString& title,
                     qint64 startMs)
    {
        m_reminders.add(channelId, channelName, title, startMs);
    }
    QList<Reminder> popDueReminders(qint64 nowMs = currentMs())
    {
        return m_reminders.popDue(nowMs);
    }

    // Recordings, scheduled and made; RecordingService keeps them.
    store::RecordingList& recordings() { return m_recordings; }
    const store::RecordingList& recordings() const { return m_recordings; }

    // Parental locks. Lock keys are the kind's text + ":" + id.
    static QString lockKey(LockKind kind, const QString& id)
    {
        return store::ParentalLocks::lockKey(kind, id);
    }
    bool isCatLocked(LockKind kind, const QString& id) const { return m_locks.isLocked(kind, id); }
    bool isChannelLocked(const QString& id) const { return isCatLocked(LockKind::Channel, id); }
    void toggleCatLock(LockKind kind, const QString& id);
    void unlockSession(LockKind kind, const QString& id) { m_locks.unlockForRun(kind, id); }
    bool isCatUnlocked(LockKind kind, const QString& id) const
    {
        return m_locks.isUnlockedForRun(kind, id);
    }
    static bool isAdultName(const QString& name) { return store::ParentalLocks::isAdultName(name); }

    // Completes when every secret changed so far has been offered to
    // protected storage; what it refused waits for the next save.
    QCoro::Task<> secretsSettled();

    // For crash tests: runs after the new file is written, before it replaces
    // the old one.
    void setBeforeCommitHook(std::function<void()> hook) { m_beforeCommit = std::move(hook); }

    static qint64 currentMs();

signals:
    // Each part of the store tells its own changes: favourites, recent
    // channels, collections and channel order; watch progress; saved
    // accounts and the cloud profile identity; locks and the PIN.
    void libraryChanged();
    void progressChanged();
    void accountsChanged();
    void locksChanged();
    void secretsFlushed();
    // Once a run: a password could not be put in protected storage. It is
    // held for the run and tried again at every save.
    void secretNotKept();
    // store.json could not be written (a full disk, say). The changes are
    // kept in memory and written at the next change or the retry; told once
    // until a save succeeds again.
    void changesNotSaved();

private:
    static QList<StoredItem> withServer(QList<StoredItem> items);
    void changed(Part part) override; // save, then announce
    void secretChanged(const QString& key) override;
    void secretGone(const QString& key) override;
    QString folder() const;
    QString subtitleFolder() const;
    void removeUnusedSubtitleFiles() const;
    Json toJson() const;
    QCoro::Task<> loadSecrets();
    QCoro::Task<> readPin();
    QCoro::Task<> flushSecrets();
    void readSecretsToRemove(const Json& keys);
    void writeSecretsToRemove(Json& root) const;
    QSet<QString> pendingRemovals() const;

    QString m_folder;
    std::optional<store::StoreFile> m_file; // none until load(), or when it cannot be written
    bool m_loaded = false;
    std::optional<QString> m_startupProblem;

    Preferences m_prefs{*this};
    store::Library m_library{*this};
    store::WatchProgressList m_progress{*this};
    store::ReminderList m_reminders{*this};
    store::RecordingList m_recordings{*this};
    store::ParentalLocks m_locks{m_prefs};
    store::SavedAccounts m_accounts{*this, *this};
    store::LocalServers m_servers{*this, *this};
    store::TrackChoices m_tracks{*this};

    QSet<QString> m_dirtySecrets;      // keys to write
    QSet<QString> m_obsoleteSecrets;   // keys to delete
    std::optional<QString> m_removing; // the key being deleted now
    QSet<QString> m_removalsOnFile;    // the keys to delete as the file names them
    bool m_flushing = false;
    bool m_toldSecretNotKept = false;
    bool m_toldNotSaved = false;
    QTimer m_saveRetry;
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
