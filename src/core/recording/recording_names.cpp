/*
 * Builds the name and place of a recording from display text. fileName cleans channel and title
 * through safePart and joins them with the start time; freePath then turns that name into a path
 * not yet in use. Nothing here creates a file or folder, and no state is kept between calls.
 */
#include "recording_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora::recording {

namespace {

// Characters of a part a file name may hold on every file system.
QString safePart(const QString& text, int maxLength)
{
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    QString part;
    part.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            part += u' ';
        else if (kRefused.contains(c))
            part += u'_';
        else
            part += c;
    }
    part = part.simplified();
    // The limit counts UTF-16 units, so a cut can split a surrogate pair; the orphaned first half
    // is dropped too.
    if (part.size() > maxLength) {
        part.truncate(maxLength);
        if (part.back().isHighSurrogate())
            part.chop(1);
    }
    while (part.startsWith(u'.'))
        part.remove(0, 1);
    // Runs after the cut, which can itself leave a space or dot at the end.
    while (part.endsWith(u'.') || part.endsWith(u' '))
        part.chop(1);
    // Names Windows keeps for devices, whatever follows them.
    static const QStringList kDevices = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                         QStringLiteral("AUX"), QStringLiteral("NUL")};
    // Only the text before the first dot counts: "con.news" gives "CON" and becomes "_con.news".
    const QString stem = part.section(u'.', 0, 0).trimmed().toUpper();
    if (kDevices.contains(stem) ||
        (stem.size() == 4 &&
         (stem.startsWith(QStringLiteral("COM")) || stem.startsWith(QStringLiteral("LPT"))) &&
         stem[3].isDigit()))
        part.prepend(u'_');
    return part;
}

} // namespace

QString fileName(const QString& channel, const QString& title, const QDateTime& start)
{
    // 60 + 100 characters, three bytes each at most in UTF-8, and the rest
    // stays under the 255 bytes most file systems allow a name.
    QString channelPart = safePart(channel, 60);
    QString titlePart = safePart(title, 60);
    // A name made only of dots or spaces is empty by now.
    if (channelPart.isEmpty())
        channelPart = QStringLiteral("Channel");
    if (titlePart.isEmpty())
        titlePart = QStringLiteral("Recording");
    // Dots stand in for colons, as this part skips safePart.
    const QString when = start.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    return channelPart + QStringLiteral(" – ") + titlePart + QStringLiteral(" – ") + when +
           QStringLiteral(".ts");
}

QString freePath(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QString path = dir.filePath(name);
    const QFileInfo info(name);
    // Splits at the last dot, so "20.15.ts" becomes "20.15 (2).ts".
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // Only a check: StreamRecorder's NewOnly open still fails if the name is taken meanwhile.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + QStringLiteral(" (%1)").arg(n) + suffix);
    return path;
}

QString defaultFolder()
{
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath() + QStringLiteral("/Videos");
    return QDir(videos).filePath(QStringLiteral("Velmora TV"));
}

} // namespace velmora::recording
