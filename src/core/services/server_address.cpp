/*
 * Turns typed text into a normalized http or https address, or into a message for the person
 * typing. Both entry points go through readUrl() for the shared checks; server() then cuts the
 * address down to its base, while guide() keeps path and query.
 */
#include "server_address.h"

#include <QRegularExpression>
#include <QUrl>

namespace velmora {

namespace {

ServerAddress problem(const char* text)
{
    return ServerAddress{QString(), QString::fromUtf8(text)};
}

// The checks both kinds of address share; the URL when it passes.
ServerAddress readUrl(const QString& typed, QUrl& url)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return problem("Enter the server address");
    if (text.contains(QRegularExpression(QStringLiteral("\\s"))))
        return problem("An address has no spaces");
    // "host:port" and "host" alone: QUrl would read "host" as a scheme.
    const bool hasScheme =
        text.contains(QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://")));
    url = QUrl(hasScheme ? text : QStringLiteral("http://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (hasScheme && scheme != u"http" && scheme != u"https")
        return problem("Use an address that starts with http:// or https://");
    if (!url.isValid() || url.host().isEmpty())
        return problem("This is not a server address, e.g. http://provider.example:8080");
    if (!url.userInfo().isEmpty())
        return problem("Leave the user name and password out of the address");
    return {};
}

} // namespace

ServerAddress ServerAddress::server(const QString& typed)
{
    QUrl url;
    if (ServerAddress checked = readUrl(typed, url); !checked.ok())
        return checked;
    QString path = url.path();
    // A link copied from somewhere else names the panel's script or playlist.
    static const QRegularExpression script(
        QStringLiteral("/(player_api|get|xmltv|panel_api)\\.php$"),
        QRegularExpression::CaseInsensitiveOption);
    // Runs before the slashes are cut, because removing the script can expose another one:
    // "/tv//get.php" becomes "/tv/" and then "/tv".
    path.remove(script);
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    // Query and fragment go as well, so account details in a pasted link do not stay in the
    // result.
    url.setQuery(QString());
    url.setFragment(QString());
    return ServerAddress{url.toString(QUrl::FullyEncoded), QString()};
}

ServerAddress ServerAddress::guide(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    QUrl url;
    if (ServerAddress checked = readUrl(typed, url); !checked.ok())
        return checked;
    // Only the fragment is dropped; the query may be what selects the guide.
    url.setFragment(QString());
    return ServerAddress{url.toString(QUrl::FullyEncoded), QString()};
}

} // namespace velmora
