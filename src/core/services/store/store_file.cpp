/*
 * Loads the store as one JSON object and replaces it in one step. Two flags link reading to
 * writing: a file that would not open blocks later writes by this object, and a damaged one is
 * copied aside before it is replaced.
 */
#include "store_file.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace velmora::store {

std::optional<Json> StoreFile::read()
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        m_readOnly = true;
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    Json root = readJson(std::string_view(bytes.constData(), bytes.size()));
    if (!root.is_object()) {
        m_damaged = true;
        return Json::object();
    }
    return root;
}

void StoreFile::keepDamagedFileAside()
{
    const QString aside =
        m_path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::exists(m_path))
        QFile::copy(m_path, aside);
    // Cleared so that later writes do not set a copy aside each time.
    m_damaged = false;
}

bool StoreFile::write(const Json& root, const std::function<void()>& beforeCommit)
{
    if (m_readOnly)
        return true; // nothing of this run is written, as the user was told
    if (m_damaged)
        keepDamagedFileAside();
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QByteArray::fromStdString(root.dump());
    // A short write would leave cut-off JSON: the temporary file is dropped and the old one stays.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (beforeCommit)
        beforeCommit();
    return file.commit();
}

} // namespace velmora::store
