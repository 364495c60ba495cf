#include "local_store.h"

#include "app_settings.h"
#include "core/json/text_form.h"
#include "data_folder.h"
#include "secret_store.h"
#include "xtream_session.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QPointer>

namespace velmora {

namespace {

const char* const kPinKey = "parentalPin";

// The keys of store.json in the order they are written: each part fills in
// its own, and the file's order stays the same whatever the order of parts.
constexpr const char* kKeyOrder[] = {"favorites", "recentChannels", "channelOrder", "collections",
                                     "watching",  "positions",      "profileId",    "profileName",
                                     "prefs",     "savedAccounts",  "reminders"};

} // namespace

LocalStore* LocalStore::instance()
{
    static LocalStore* store = new LocalStore(QString());
    return store;
}

LocalStore::LocalStore(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder))
{
    m_saveRetry.setSingleShot(true);
    m_saveRetry.setInterval(kSaveRetry);
    connect(&m_saveRetry, &QTimer::timeout, this, &LocalStore::save);
}

qint64 LocalStore::currentMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString LocalStore::folder() const
{
    return m_folder.isEmpty() ? dataFolder() : m_folder;
}

QCoro::Task<> LocalStore::load()
{
    if (!readFile()) {
        m_loaded = true; // with defaults: nothing of this run can be written
        co_return;
    }
    co_await loadSecrets();
    m_loaded = true;
    if (!m_obsoleteSecrets.isEmpty())
        flushSecrets(); // what a previous run could not delete
}

bool LocalStore::readFile()
{
    if (!QDir().mkpath(folder()))
        return false;
    m_file.emplace(folder() + QStringLiteral("/store.json"));
    bool unreadable = false;
    if (const std::optional<Json> root = m_file->read()) {
        unreadable = m_file->damaged(); // not an object at all: nothing of it is read
        store::Reader reader;
        m_library.read(*root, reader);
        m_progress.read(*root, reader);
        m_accounts.read(*root, reader);
        m_servers.read(*root, reader);
        reader.key(*root, "prefs", [&](const Json& v) { m_prefs.read(v); });
        reader.key(*root, "secretsToRemove", [&](const Json& v) { readSecretsToRemove(v); });
        m_reminders.read(*root, reader);
        m_recordings.read(*root, reader);
        m_tracks.read(*root, reader);
        if (reader.damaged)
            m_file->markDamaged();
    }
    if (m_file->readOnly())
        m_startupProblem = QStringLiteral(
            "Your library could not be read, so changes made now will not be saved.");
    else if (unreadable)
        m_startupProblem = QStringLiteral("Your library could not be read and starts empty. "
                                          "The damaged file is kept beside the new one.");
    else if (m_file->damaged())
        m_startupProblem = QStringLiteral("Part of your library could not be read; the rest "
                                          "is kept. The damaged file is kept beside the new one.");
    return true;
}

// An old file may still hold the secrets readable; they move to protected
// storage at the next save.
QCoro::Task<> LocalStore::loadSecrets()
{
    Json& prefs = m_prefs.json();
    if (prefs.contains(kPinKey)) {
        if (prefs[kPinKey].is_string()) {
            m_locks.holdPin(QString::fromStdString(prefs[kPinKey].get<std::string>()));
            secretChanged(QString::fromLatin1(kPinKey));
        }
        prefs.erase(kPinKey);
    } else {
        co_await readPin();
    }
    // A storage that refuses or does not answer (a locked keyring whose
    // prompt nobody answers) is not asked once per account: start-up would
    // wait for each.
    bool answering = true;
    for (Json& account : m_accounts.accounts()) {
        const QString key = store::SavedAccounts::secretKey(account);
        if (has(account, "password")) {
            secretChanged(key);
            continue;
        }
        if (!answering)
            continue;
        const SecretStore::Reading password = co_await SecretStore::instance()->read(key);
        if (password.outcome == SecretStore::Outcome::Done)
            account["password"] = password.text.toStdString();
        answering = password.outcome != SecretStore::Outcome::Failed;
    }
    for (const QString& key : m_servers.secretKeys()) {
        if (!answering)
            break;
        const SecretStore::Reading details = co_await SecretStore::instance()->read(key);
        if (details.outcome == SecretStore::Outcome::Done)
            m_servers.holdSecret(key, details.text);
        answering = details.outcome != SecretStore::Outcome::Failed;
    }
}

void LocalStore::removeLocalServer(const QString& id)
{
    m_accounts.removeForServer(id);
    m_servers.remove(id);
}

QCoro::Task<> LocalStore::readPin()
{
    QPointer<LocalStore> self(this);
    const SecretStore::Reading reading =
        co_await SecretStore::instance()->read(QString::fromLatin1(kPinKey));
    if (!self)
        co_return;
    if (reading.outcome == SecretStore::Outcome::Done)
        m_locks.holdPin(reading.text);
    else
        m_locks.setPinReadFailed(reading.outcome == SecretStore::Outcome::Failed);
}

Json LocalStore::toJson() const
{
    Json root = Json::object();
    for (const char* key : kKeyOrder)
        root[key] = nullptr;
    m_library.write(root);
    m_progress.write(root);
    m_accounts.write(root);
    root["prefs"] = m_prefs.json();
    m_reminders.write(root);
    m_recordings.write(root);
    m_tracks.write(root);  // only once there is one
    m_servers.write(root); // last, and only once there is one
    writeSecretsToRemove(root);
    return root;
}

void LocalStore::save()
{
    if (!m_file)
        return;
    if (m_file->write(toJson(), m_beforeCommit)) {
        m_removalsOnFile = pendingRemovals();
        m_saveRetry.stop();
        m_toldNotSaved = false;
    } else {
        // Everything stays in memory; the next change or the retry writes it.
        m_saveRetry.start();
        if (!std::exchange(m_toldNotSaved, true))
            emit changesNotSaved();
    }
    if (!m_dirtySecrets.isEmpty() || !m_obsoleteSecrets.isEmpty())
        flushSecrets();
}

void LocalStore::changed(Part part)
{
    save();
    switch (part) {
    case Part::Library:
        emit libraryChanged();
        break;
    case Part::Progress:
        emit progressChanged();
        break;
    case Part::Accounts:
        emit accountsChanged();
        break;
    case Part::Locks:
        emit locksChanged();
        break;
    }
}

void LocalStore::toggleCatLock(LockKind kind, const QString& id)
{
    m_locks.toggle(kind, id);
    emit locksChanged();
}

QList<WatchProgress> LocalStore::continueWatching() const
{
    const XtreamSession* session = XtreamSession::instance();
    QList<WatchProgress> entries = m_progress.entries();
    for (WatchProgress& entry : entries) {
        if (entry.streamUrl)
            entry.streamUrl = session->withAccount(*entry.streamUrl);
        if (entry.imageUrl)
            entry.imageUrl = session->withServer(*entry.imageUrl);
    }
    return entries;
}

QList<StoredItem> LocalStore::withServer(QList<StoredItem> items)
{
    const XtreamSession* session = XtreamSession::instance();
    for (StoredItem& item : items)
        if (item.imageUrl && item.imageUrl->startsWith(u'/'))
            item.imageUrl = session->withServer(*item.imageUrl);
    return items;
}

// The parental PIN --------------------------------------------------------------

std::optional<QString> LocalStore::parentalPin() const
{
    return m_locks.pin(AppSettings::current().defaultParentalPin);
}

QCoro::Task<bool> LocalStore::readPinAgain()
{
    if (!parentalPin())
        co_await readPin();
    co_return parentalPin().has_value();
}

QCoro::Task<bool> LocalStore::setParentalPin(QString pin)
{
    QPointer<LocalStore> self(this);
    // An older PIN still on its way to storage must not land after this one.
    co_await secretsSettled();
    if (!self)
        co_return false;
    m_dirtySecrets.remove(QString::fromLatin1(kPinKey));
    const SecretStore::Outcome outcome =
        co_await SecretStore::instance()->write(QString::fromLatin1(kPinKey), pin);
    if (!self || outcome != SecretStore::Outcome::Done)
        co_return false; // the PIN held so far stays
    m_locks.holdPin(pin);
    changed(Part::Locks);
    co_return true;
}

// Library exchange with the cloud profile -----------------------------------------

Json LocalStore::exportLibrary() const
{
    Json library = Json::object();
    m_progress.exportTo(library);
    m_library.exportTo(library);
    return library;
}

void LocalStore::mergeLibrary(const Json& library)
{
    if (!library.is_object())
        return;
    m_library.mergeFrom(library);
    m_progress.mergeFrom(library);
    save();
    emit libraryChanged();
    emit progressChanged();
}

// Secrets -----------------------------------------------------------------------

// Keys (never secrets) that protected storage refused to delete: a login
// removed while the keyring was locked must not keep its password there for
// good, so the deletion is tried again at the next start.
void LocalStore::readSecretsToRemove(const Json& keys)
{
    if (!keys.is_array())
        throw std::runtime_error("not a list");
    for (const Json& key : keys)
        if (key.is_string())
            m_obsoleteSecrets.insert(QString::fromStdString(key.get<std::string>()));
    m_removalsOnFile = m_obsoleteSecrets;
}

QSet<QString> LocalStore::pendingRemovals() const
{
    QSet<QString> keys = m_obsoleteSecrets;
    if (m_removing)
        keys.insert(*m_removing);
    return keys;
}

void LocalStore::writeSecretsToRemove(Json& root) const
{
    const QSet<QString> pending = pendingRemovals();
    if (pending.isEmpty())
        return;
    QStringList keys(pending.cbegin(), pending.cend());
    keys.sort();
    Json list = Json::array();
    for (const QString& key : std::as_const(keys))
        list.push_back(key.toStdString());
    root["secretsToRemove"] = list;
}

void LocalStore::secretChanged(const QString& key)
{
    m_obsoleteSecrets.remove(key);
    m_dirtySecrets.insert(key);
}

void LocalStore::secretGone(const QString& key)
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
    QSet<QString> unwritten;
    QSet<QString> undeleted;
    while (!m_dirtySecrets.isEmpty() || !m_obsoleteSecrets.isEmpty()) {
        if (!m_obsoleteSecrets.isEmpty()) {
            const QString key = *m_obsoleteSecrets.begin();
            m_obsoleteSecrets.remove(key);
            m_removing = key;
            const SecretStore::Outcome outcome = co_await secrets->remove(key);
            if (!self)
                co_return;
            m_removing.reset();
            if (outcome != SecretStore::Outcome::Done)
                undeleted.insert(key);
            continue;
        }
        const QString key = *m_dirtySecrets.begin();
        m_dirtySecrets.remove(key);
        const std::optional<QString> value = key == QLatin1String(kPinKey) ? m_locks.heldPin()
                                             : store::LocalServers::isSecretKey(key)
                                                 ? m_servers.secretFor(key)
                                                 : m_accounts.passwordFor(key);
        if (!value)
            continue;
        const SecretStore::Outcome outcome = co_await secrets->write(key, *value);
        if (!self)
            co_return;
        if (outcome != SecretStore::Outcome::Done)
            unwritten.insert(key);
    }
    // What storage refused stays held and is tried again at the next save.
    for (const QString& key : std::as_const(undeleted))
        if (!m_dirtySecrets.contains(key))
            m_obsoleteSecrets.insert(key);
    for (const QString& key : std::as_const(unwritten))
        if (!m_obsoleteSecrets.contains(key))
            m_dirtySecrets.insert(key);
    m_flushing = false;
    // The file names what is still to delete; written alone, since a save
    // would start this flush again at once.
    if (const QSet<QString> pending = pendingRemovals(); pending != m_removalsOnFile && m_file) {
        if (m_file->write(toJson(), m_beforeCommit))
            m_removalsOnFile = pending;
    }
    if (!unwritten.isEmpty() && !std::exchange(m_toldSecretNotKept, true))
        emit secretNotKept();
    emit secretsFlushed();
}

QCoro::Task<> LocalStore::secretsSettled()
{
    while (m_flushing)
        co_await qCoro(this, &LocalStore::secretsFlushed);
}

} // namespace velmora
