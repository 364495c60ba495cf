#include "secret_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace velmora {

namespace {
// A storage that does not answer is treated like one that is not there.
constexpr std::chrono::seconds kJobTimeout{10};

bool storageMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}
} // namespace

SecretStore* SecretStore::instance()
{
    static SecretStore* store = new SecretStore();
    return store;
}

// Runs a job to its end and gives its text (reads) or an empty text (writes
// and deletes) on success. The plaintext fallback stays off: a secret goes
// to protected storage or nowhere.
template <typename Job> QCoro::Task<std::optional<QString>> SecretStore::run(Job* job)
{
    job->setAutoDelete(true); // also after a time-out, when nobody waits for it
    job->setInsecureFallback(false);
    // Shared with the handler: after a time-out the job may still finish
    // once this coroutine is gone.
    struct Outcome
    {
        std::optional<QString> text;
        QKeychain::Error error = QKeychain::OtherError;
        bool done = false;
    };
    auto outcome = std::make_shared<Outcome>();
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, job] {
        outcome->done = true;
        outcome->error = job->error();
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
            if (outcome->error == QKeychain::NoError)
                outcome->text = job->textData();
        } else if (outcome->error == QKeychain::NoError ||
                   outcome->error == QKeychain::EntryNotFound) {
            outcome->text = QString();
        }
    });
    job->start();
    // A job may finish inside start(), before anything could wait for it.
    bool finished = outcome->done;
    if (!finished) {
        const auto signalled = co_await qCoro(job, &QKeychain::Job::finished, kJobTimeout);
        finished = signalled.has_value();
    }
    if (!finished || storageMissing(outcome->error))
        m_available = false;
    co_return finished ? outcome->text : std::nullopt;
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key)
{
    if (!m_available)
        co_return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    co_return co_await run(job);
}

QCoro::Task<bool> SecretStore::write(QString key, QString value)
{
    if (!m_available)
        co_return false;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    co_return (co_await run(job)).has_value();
}

QCoro::Task<bool> SecretStore::remove(QString key)
{
    if (!m_available)
        co_return false;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_return (co_await run(job)).has_value();
}

} // namespace velmora
