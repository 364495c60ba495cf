#include "secret_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace velmora {

namespace {
// A storage that does not answer in time has failed this job, not for good.
constexpr std::chrono::seconds kJobTimeout{10};

SecretStore::Outcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Outcome::Done;
    case QKeychain::EntryNotFound:
        return SecretStore::Outcome::Absent;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError: // what the Secret Service client says without a session bus
        return SecretStore::Outcome::NoStorage;
    default: // access denied (a locked keyring), a failed delete
        return SecretStore::Outcome::Failed;
    }
}
} // namespace

SecretStore* SecretStore::instance()
{
    static SecretStore* store = new SecretStore();
    return store;
}

// Runs a job to its end. The plaintext fallback stays off: a secret goes to
// protected storage or nowhere.
template <typename Job> QCoro::Task<SecretStore::Reading> SecretStore::run(Job* job)
{
    // Deleted here once it has finished, not by itself: the wait below hears
    // of the end through a queued call, which a deletion processed first
    // would cancel, leaving this coroutine waiting for ever.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    constexpr bool isRead = std::is_same_v<Job, QKeychain::ReadPasswordJob>;
    // Shared with the handler: after a time-out the job may still finish
    // once this coroutine is gone.
    struct Shared
    {
        Reading reading;
        bool done = false;
        bool noBackend = false;
    };
    auto shared = std::make_shared<Shared>();
    QObject::connect(job, &QKeychain::Job::finished, job, [shared, job] {
        shared->done = true;
        shared->reading.outcome = outcomeOf(job->error());
        shared->noBackend = job->error() == QKeychain::NoBackendAvailable ||
                            job->error() == QKeychain::NotImplemented;
        if constexpr (isRead) {
            if (shared->reading.outcome == Outcome::Done)
                shared->reading.text = job->textData();
        }
    });
    job->start();
    // A job may finish inside start(), before anything could wait for it.
    if (!shared->done)
        co_await qCoro(job, &QKeychain::Job::finished, kJobTimeout);
    if (!shared->done) {
        job->setAutoDelete(true); // it goes when it ends, with nobody waiting
        co_return Reading{Outcome::Failed, {}};
    }
    job->deleteLater();
    if (shared->noBackend)
        m_available = false;
    co_return shared->reading;
}

QCoro::Task<SecretStore::Reading> SecretStore::read(QString key)
{
    if (!m_available)
        co_return Reading{Outcome::NoStorage, {}};
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    co_return co_await run(job);
}

QCoro::Task<SecretStore::Outcome> SecretStore::write(QString key, QString value)
{
    if (!m_available)
        co_return Outcome::NoStorage;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    co_return (co_await run(job)).outcome;
}

QCoro::Task<SecretStore::Outcome> SecretStore::remove(QString key)
{
    if (!m_available)
        co_return Outcome::NoStorage;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const Outcome outcome = (co_await run(job)).outcome;
    if (outcome != Outcome::Absent && outcome != Outcome::Done)
        co_return outcome;
    // A locked keyring answers a delete as done, or says "not there", and
    // keeps the entry. A write tells: a locked keyring refuses it; an open
    // one takes it, and the entry written now is deleted at once.
    const Outcome probe = co_await write(key, QString());
    if (probe != Outcome::Done)
        co_return probe;
    auto* again = new QKeychain::DeletePasswordJob(m_service);
    again->setKey(key);
    const Outcome deleted = (co_await run(again)).outcome;
    co_return deleted == Outcome::Absent ? Outcome::Done : deleted;
}

} // namespace velmora
