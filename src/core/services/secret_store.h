#pragma once

#include <QString>
#include <qcorotask.h>

namespace velmora {

// The platform's protected per-user credential storage (Secret Service,
// Keychain, Credential Manager). Nothing is ever written in its place: what
// it cannot take, callers keep in memory for the run and try again later.
class SecretStore
{
public:
    // How a job ended.
    enum class Outcome {
        Done,      // read, written or deleted
        Absent,    // a read found no entry (a locked keyring answers this way too)
        NoStorage, // this system has no usable storage (no backend, no session bus)
        Failed,    // the storage is there but refused or did not answer in time
    };
    struct Reading
    {
        Outcome outcome = Outcome::Failed;
        QString text; // when Done
    };

    static SecretStore* instance();

    // False once the system was found to have no backend at all; nothing is
    // tried again in this run. Every other failure is tried again next time.
    bool available() const { return m_available; }

    // The name the entries are filed under ("VelmoraTV"); tests use their own.
    void setServiceName(const QString& name) { m_service = name; }

    QCoro::Task<Reading> read(QString key);
    QCoro::Task<Outcome> write(QString key, QString value);
    // Done also when there was nothing to delete; Failed while the storage
    // is locked (which answers a delete as if it had worked).
    QCoro::Task<Outcome> remove(QString key);

private:
    template <typename Job> QCoro::Task<Reading> run(Job* job);

    bool m_available = true;
    QString m_service = QStringLiteral("VelmoraTV");
};

} // namespace velmora
