// Tracks chosen per title, and the online subtitles kept with the store: one
// file per item, named after the title and the item, removed once no choice
// names it any more.
#include "local_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace velmora {

namespace {

// As much as a subtitle download may be.
constexpr qint64 kMaxSubtitleBytes = 16 * 1024 * 1024;

QString fileNameFor(const QString& titleKey, const QString& contentId)
{
    const QByteArray hash =
        QCryptographicHash::hash((titleKey + u'\n' + contentId).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(hash.toHex()) + QStringLiteral(".srt");
}

} // namespace

QString LocalStore::subtitleFolder() const
{
    return folder() + QStringLiteral("/subtitles");
}

void LocalStore::rememberAudio(const QString& titleKey, const store::TrackPick& pick)
{
    m_tracks.rememberAudio(titleKey, pick, currentMs());
    removeUnusedSubtitleFiles(); // of a title that was dropped to make room
}

void LocalStore::rememberSubtitle(const QString& titleKey, const store::SubtitlePick& pick)
{
    m_tracks.rememberSubtitle(titleKey, pick, currentMs());
    removeUnusedSubtitleFiles();
}

bool LocalStore::rememberOnlineSubtitle(const QString& titleKey, const QString& contentId,
                                        const store::TrackPick& label, const QString& text)
{
    if (!m_file || m_file->readOnly() || !QDir().mkpath(subtitleFolder()))
        return false;
    const QString name = fileNameFor(titleKey, contentId);
    QSaveFile file(subtitleFolder() + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return false;
    store::SubtitlePick pick;
    pick.kind = store::SubtitlePick::Kind::Online;
    pick.track = label;
    pick.file = name;
    pick.contentId = contentId;
    rememberSubtitle(titleKey, pick);
    return true;
}

std::optional<QString> LocalStore::onlineSubtitleText(const store::SubtitlePick& pick) const
{
    if (pick.kind != store::SubtitlePick::Kind::Online ||
        !store::TrackChoices::isKeptFileName(pick.file))
        return std::nullopt;
    QFile file(subtitleFolder() + u'/' + pick.file);
    if (file.size() > kMaxSubtitleBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

void LocalStore::removeUnusedSubtitleFiles() const
{
    QDir dir(subtitleFolder());
    if (!dir.exists())
        return;
    const QStringList kept = m_tracks.onlineFiles();
    for (const QString& name : dir.entryList({QStringLiteral("*.srt")}, QDir::Files))
        if (!kept.contains(name))
            dir.remove(name);
}

} // namespace velmora
