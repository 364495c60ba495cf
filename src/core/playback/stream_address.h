#pragma once

#include <QString>

namespace velmora {

// A stream's address and the headers its server wants, written after a "|"
// as playlists do: "http://host/1.ts|User-Agent=Box%201&Referer=http://a/".
// Only a suffix made wholly of known headers counts; anything else is part
// of the address.
struct StreamAddress
{
    QString url;
    QString userAgent;
    QString referrer;

    static StreamAddress split(const QString& address);
    bool operator==(const StreamAddress&) const = default;
};

} // namespace velmora
