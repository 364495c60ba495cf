#pragma once

#include <QString>

namespace velmora {

// What a person typed as a provider's address, read the way they mean it:
// "host:port" is http, a pasted "…/player_api.php?username=…" link loses its
// file and query (the account is typed apart, never kept in an address).
struct ServerAddress
{
    QString url;     // "scheme://host[:port][/path]", no trailing slash; empty on a problem
    QString problem; // what to tell the person, under the field

    bool ok() const { return problem.isEmpty(); }

    // A provider's server: where "player_api.php" is asked.
    static ServerAddress server(const QString& typed);
    // A guide's address: kept whole (path and query) as long as it is a
    // plain http(s) address. Empty text is no guide, and no problem.
    static ServerAddress guide(const QString& typed);
};

} // namespace velmora
