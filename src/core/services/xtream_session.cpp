#include "xtream_session.h"

#include "playlist_catalogue.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

namespace velmora {

XtreamSession* XtreamSession::instance()
{
    static XtreamSession* session = new XtreamSession();
    return session;
}

void XtreamSession::configure(const QString& host, const QString& user, const QString& pass)
{
    QString base = host.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    baseUrl = base;
    username = user.trimmed();
    password = pass;
}

void XtreamSession::clear()
{
    *this = XtreamSession();
}

QString XtreamSession::accountKey() const
{
    if (!baseUrl || !username)
        return {};
    const QByteArray who = baseUrl->toUtf8() + '\n' + username->toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(who, QCryptographicHash::Sha256).toHex().left(16));
}

bool XtreamSession::sameAccount(const XtreamSession& other) const
{
    return baseUrl == other.baseUrl && username == other.username && password == other.password &&
           isPlaylist() == other.isPlaylist();
}

namespace {
QString text(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("null"));
}

// One segment of a stream's path: the user name, the password or the file
// "ID.EXT". They go unencoded, as panels expect, but for what would end the
// segment or the path ("/", "?", "#", "%", a space, control characters):
// percent-encoded, so that a password such as "a#b c" still plays and a
// broken id cannot move the account's part or leave it in the kept form of
// the address.
QString pathSegment(const QString& text)
{
    QString segment;
    segment.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'/' || c == u'?' || c == u'#' || c == u'%' || c == u' ' || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            segment += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            segment += c;
    }
    return segment;
}

QString streamFile(const QString& id, const QString& ext)
{
    return pathSegment(id + u'.' + ext);
}

QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

QString XtreamSession::xmltvUrl() const
{
    if (playlist) {
        const QStringList guides = playlist->guideUrls();
        return guides.isEmpty() ? QString() : guides.first();
    }
    return text(baseUrl) + QStringLiteral("/xmltv.php?username=") + queryValue(text(username)) +
           QStringLiteral("&password=") + queryValue(text(password));
}

QString XtreamSession::accountPath() const
{
    return pathSegment(text(username)) + u'/' + pathSegment(text(password));
}

QString XtreamSession::liveUrl(const QString& streamId) const
{
    if (playlist)
        return playlist->liveUrl(streamId);
    return text(baseUrl) + "/live/" + accountPath() + "/" +
           streamFile(streamId, QStringLiteral("ts"));
}

QString XtreamSession::movieUrl(const QString& streamId, const QString& ext) const
{
    if (playlist)
        return playlist->movieUrl(streamId);
    return text(baseUrl) + "/movie/" + accountPath() + "/" + streamFile(streamId, ext);
}

QString XtreamSession::episodeUrl(const QString& episodeId, const QString& ext) const
{
    if (playlist)
        return playlist->episodeUrl(episodeId);
    return text(baseUrl) + "/series/" + accountPath() + "/" + streamFile(episodeId, ext);
}

QString XtreamSession::withoutAccount(const QString& url)
{
    // The server may have a path of its own ("http://host:8080/xc", behind a
    // proxy); the kind is the last "/movie/" (or series, live) followed by
    // the user name, the password and the file. The file is the last
    // segment: a password kept by an earlier version may itself hold a "/".
    static const QRegularExpression account(
        QStringLiteral("^https?://[^/]+(?:/.*)?/(movie|series|live)/[^/]+/.+/([^/]+)$"));
    const QRegularExpressionMatch match = account.match(url);
    return match.hasMatch() ? match.captured(1) + u'/' + match.captured(2) : url;
}

QString XtreamSession::keptForm(const QString& url) const
{
    if (playlist) {
        // A playlist's addresses are kept by id. One it does not hold (any
        // may carry the account) is not kept at all.
        return playlist->keptForm(url).value_or(QString());
    }
    // This account's own addresses lose exactly the part it put in.
    for (const char* kind : {"movie", "series", "live"}) {
        const QString prefix =
            text(baseUrl) + u'/' + QLatin1String(kind) + u'/' + accountPath() + u'/';
        if (baseUrl && url.startsWith(prefix))
            return QLatin1String(kind) + u'/' + url.mid(prefix.size());
    }
    return withoutAccount(url);
}

QString XtreamSession::withAccount(const QString& kept) const
{
    if (kept.isEmpty() || kept.startsWith(QStringLiteral("http")))
        return kept;
    if (playlist)
        return playlist->fromKept(kept);
    const qsizetype slash = kept.indexOf(u'/');
    if (slash < 0)
        return kept;
    return text(baseUrl) + u'/' + kept.left(slash) + u'/' + accountPath() + kept.mid(slash);
}

QString XtreamSession::keptPicture(const QString& url) const
{
    if (!baseUrl || baseUrl->isEmpty() || !url.startsWith(*baseUrl + u'/'))
        return url;
    return url.mid(baseUrl->size());
}

QString XtreamSession::withServer(const QString& kept) const
{
    if (!kept.startsWith(u'/') || kept.startsWith(QStringLiteral("//")) || !baseUrl)
        return kept;
    return *baseUrl + kept;
}

QString XtreamSession::timeshiftUrl(const QString& streamId, const QDateTime& start,
                                    int minutes) const
{
    if (playlist)
        return playlist->catchupUrl(streamId, start, minutes);
    const QDate date = start.date();
    const QTime time = start.time();
    const QString startText = QStringLiteral("%1-%2-%3:%4-%5")
                                  .arg(date.year())
                                  .arg(date.month(), 2, 10, QLatin1Char('0'))
                                  .arg(date.day(), 2, 10, QLatin1Char('0'))
                                  .arg(time.hour(), 2, 10, QLatin1Char('0'))
                                  .arg(time.minute(), 2, 10, QLatin1Char('0'));
    return text(baseUrl) + "/streaming/timeshift.php?username=" + queryValue(text(username)) +
           "&password=" + queryValue(text(password)) + "&stream=" + queryValue(streamId) +
           "&start=" + startText + "&duration=" + QString::number(minutes);
}

} // namespace velmora
