// libFuzzer target for locations and the player's parameters: a location is
// matched against the route table; the player's and a detail page's
// arguments, written back into a location, must read back the same.
#include "core/router/route_table.h"
#include "fuzz_support.h"

using namespace velmora;

namespace {

// For locations built by the product's own code, where a missing match is a fault. fuzz::fault()
// never returns, so the dereference below is reached only with a match.
QVariantMap argsOf(const QString& location)
{
    const std::optional<RouteMatch> match = matchRoute(location);
    if (!match)
        fuzz::fault("a location the product wrote matches no route");
    return match->args;
}

void playerComesBack(const QString& query)
{
    const std::optional<RouteMatch> match = matchRoute(QStringLiteral("/player?") + query);
    if (!match)
        fuzz::fault("the player's route did not match");
    // The fuzzed query is parsed once before anything is compared: the check is between two parsed
    // argument sets, not against the raw query, which may be written differently.
    const PlayerArgs args = PlayerArgs::fromVariantMap(match->args);
    const QVariantMap again = argsOf(args.toLocation());
    if (PlayerArgs::fromVariantMap(again).toVariantMap() != args.toVariantMap())
        fuzz::fault("the player's arguments do not come back from their location");
}

void detailComesBack(const QString& id)
{
    if (id.isEmpty())
        return;
    for (const QString type : {QStringLiteral("series"), QStringLiteral("movie")}) {
        const QVariantMap args = argsOf(contentDetailLocation(type, id));
        if (args.value(QStringLiteral("id")).toString() != id)
            fuzz::fault("a title's id does not come back from its detail page's location");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto picked = fuzz::pick(data, size, 3);
    if (!picked)
        return 0;
    // Malformed UTF-8 becomes U+FFFD here, so an id is later compared with this decoded text and
    // not with the input bytes.
    const QString text = QString::fromUtf8(picked->rest.data(), qsizetype(picked->rest.size()));
    switch (picked->choice) {
    case 0:
        // Arbitrary text may match no route, which is no fault here. On a match both values of the
        // flag are tried and the results dropped, so only a crash or a sanitizer report counts.
        if (const std::optional<RouteMatch> match = matchRoute(text)) {
            guardRedirect(match->path, true);
            guardRedirect(match->path, false);
        }
        break;
    case 1:
        playerComesBack(text);
        break;
    default:
        detailComesBack(text);
        break;
    }
    return 0;
}
