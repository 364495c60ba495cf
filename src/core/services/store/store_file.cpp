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
    const Json root =
        Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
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
    m_damaged = false;
}

void StoreFile::write(const Json& root, const std::function<void()>& beforeCommit)
{
    if (m_readOnly)
        return;
    if (m_damaged)
        keepDamagedFileAside();
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(root.dump()));
        if (beforeCommit)
            beforeCommit();
        file.commit();
    }
}

} // namespace velmora::store
