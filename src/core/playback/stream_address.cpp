/*
 * Cuts the address at its last bar and reads the rest as name=value pairs, returning the input
 * whole once a pair doesn't fit.
 */
#include "stream_address.h"

#include <QUrl>

namespace velmora {

StreamAddress StreamAddress::split(const QString& address)
{
    const qsizetype bar = address.lastIndexOf(u'|');
    // Also covers a leading bar, which would leave an empty url.
    if (bar <= 0)
        return StreamAddress{address, {}, {}};
    StreamAddress split{address.left(bar), {}, {}};
    for (const QStringView pair : QStringView(address).mid(bar + 1).split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals <= 0)
            return StreamAddress{address, {}, {}};
        const QString name = pair.left(equals).toString().trimmed().toLower();
        // Decoded only after the split, so %26 in a value stays part of it.
        const QString value = QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8()).trimmed();
        if (name == u"user-agent")
            split.userAgent = value;
        else if (name == u"referer" || name == u"referrer")
            split.referrer = value;
        else if (name != u"origin" && name != u"cookie")
            return StreamAddress{address, {}, {}};
    }
    return split;
}

} // namespace velmora
