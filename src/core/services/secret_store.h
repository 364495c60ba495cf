#pragma once

#include <QString>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// The platform's protected per-user credential storage (Secret Service,
// Keychain, Credential Manager). Without one, nothing is ever written in its
// place: callers keep their secrets in memory for the run.
class SecretStore
{
public:
    static SecretStore* instance();

    // False once a job has found no usable storage.
    bool available() const { return m_available; }

    // The name the entries are filed under ("VelmoraTV"); tests use their own.
    void setServiceName(const QString& name) { m_service = name; }

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<bool> write(QString key, QString value);
    QCoro::Task<bool> remove(QString key);

private:
    template <typename Job> QCoro::Task<std::optional<QString>> run(Job* job);

    bool m_available = true;
    QString m_service = QStringLiteral("VelmoraTV");
};

} // namespace velmora
