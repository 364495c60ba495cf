#include "xtream_session.h"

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

namespace {
QString text(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("null"));
}

// The stream's file, "ID.EXT", as the last segment of its path. Ids and
// extensions go unencoded, as panels expect; only what would end the segment
// or the path ("/", "?", "#", "%", control characters) is percent-encoded,
// so that a broken id cannot move the account's part or leave it in the kept
// form of the address.
QString streamFile(const QString& id, const QString& ext)
{
    const QString file = id + u'.' + ext;
    QString segment;
    segment.reserve(file.size());
    for (const QChar c : file) {
        if (c == u'/' || c == u'?' || c == u'#' || c == u'%' || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            segment += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            segment += c;
    }
    return segment;
}
} // namespace

QString XtreamSession::xmltvUrl() const
{
    const auto encoded = [](const std::optional<QString>& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text(value)));
    };
    return text(baseUrl) + QStringLiteral("/xmltv.php?username=") + encoded(username) +
           QStringLiteral("&password=") + encoded(password);
}

QString XtreamSession::liveUrl(const QString& streamId) const
{
    return text(baseUrl) + "/live/" + text(username) + "/" + text(password) + "/" +
           streamFile(streamId, QStringLiteral("ts"));
}

QString XtreamSession::movieUrl(const QString& streamId, const QString& ext) const
{
    return text(baseUrl) + "/movie/" + text(username) + "/" + text(password) + "/" +
           streamFile(streamId, ext);
}

QString XtreamSession::episodeUrl(const QString& episodeId, const QString& ext) const
{
    return text(baseUrl) + "/series/" + text(username) + "/" + text(password) + "/" +
           streamFile(episodeId, ext);
}

QString XtreamSession::withoutAccount(const QString& url)
{
    // The file is the last segment: a password may itself hold a "/".
    static const QRegularExpression account(
        QStringLiteral("^https?://[^/]+/(movie|series|live)/.+/([^/]+)$"));
    const QRegularExpressionMatch match = account.match(url);
    return match.hasMatch() ? match.captured(1) + u'/' + match.captured(2) : url;
}

QString XtreamSession::withAccount(const QString& kept) const
{
    if (kept.isEmpty() || kept.startsWith(QStringLiteral("http")))
        return kept;
    const qsizetype slash = kept.indexOf(u'/');
    if (slash < 0)
        return kept;
    return text(baseUrl) + u'/' + kept.left(slash) + u'/' + text(username) + u'/' + text(password) +
           kept.mid(slash);
}

QString XtreamSession::timeshiftUrl(const QString& streamId, const QDateTime& start,
                                    int minutes) const
{
    const QDate date = start.date();
    const QTime time = start.time();
    const QString startText = QStringLiteral("%1-%2-%3:%4-%5")
                                  .arg(date.year())
                                  .arg(date.month(), 2, 10, QLatin1Char('0'))
                                  .arg(date.day(), 2, 10, QLatin1Char('0'))
                                  .arg(time.hour(), 2, 10, QLatin1Char('0'))
                                  .arg(time.minute(), 2, 10, QLatin1Char('0'));
    return text(baseUrl) + "/streaming/timeshift.php?username=" + text(username) +
           "&password=" + text(password) + "&stream=" + streamId + "&start=" + startText +
           "&duration=" + QString::number(minutes);
}

} // namespace velmora
