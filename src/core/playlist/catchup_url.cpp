/*
 * Builds the address that replays an ended programme from a mode, the playlist's source template,
 * the channel's own address and the times in CatchupTimes. catchupUrl picks the branch by mode: it
 * fills placeholders into the source, adds a query to the stream's address, or takes that address
 * apart and rebuilds it as an archive one. The helpers share no state and report failure by an
 * empty string or false, so a caller tests the result for emptiness. makesCatchupUrl repeats the
 * list of modes without building anything, so the two have to change together.
 */
#include "catchup_url.h"

#include <array>
#include <cstdio>

namespace velmora::m3u {

namespace {

struct CivilTime
{
    std::int64_t year;
    int month, day, hour, minute, second;
};

// Days since 1970 to a Gregorian date, without the C library's time zones.
CivilTime civil(std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so a moment before 1970 leaves a negative rest; borrowing a
    // day keeps it within 0 to 86399. Second -1 becomes day -1 and rest 86399, which is 1969-12-31
    // 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Moves day 0 to 0000-03-01: with years that start in March the leap day comes last, and one
    // formula fits the month lengths. For second 0, days is 719468, era 4, dayOfEra 135080,
    // yearOfEra 369, dayOfYear 306 and monthIndex 10, which ends as 1970-01-01.
    days += 719468;
    // An era is 400 Gregorian years, 146097 days; taking off 146096 first makes the division round
    // down for negative days.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February still belong to the March-based year before, hence the added one.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilTime{year, month, day, int(rest / 3600), int(rest % 3600 / 60), int(rest % 60)};
}

std::string number(std::int64_t value, int width = 0)
{
    std::array<char, 32> buffer{};
    // Width 0 pads nothing, while number(7, 2) gives "07". The buffer holds the longest 64-bit
    // value, 20 characters with its sign.
    std::snprintf(buffer.data(), buffer.size(), "%0*lld", width, static_cast<long long>(value));
    return buffer.data();
}

bool lowerEquals(std::string_view text, std::string_view lower)
{
    // Only `text` is folded, and only A to Z, so `lower` has to be passed in lower case already.
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// The value of one placeholder's name ("utc", "duration:60"); none for a
// name that is no placeholder, which then stays as written.
bool placeholder(std::string_view name, const CatchupTimes& t, std::string& out)
{
    std::int64_t divisor = 1;
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
        // Starting from 0 makes "duration:" without digits fail like "duration:0" below, before
        // anything is divided by it.
        divisor = 0;
        for (const char c : name.substr(colon + 1)) {
            // The bound is tested before the next digit goes in, so the divisor ends at 10,000,009
            // at most and cannot overflow.
            if (c < '0' || c > '9' || divisor > 1'000'000)
                return false;
            divisor = divisor * 10 + (c - '0');
        }
        if (divisor == 0)
            return false;
        name = name.substr(0, colon);
        if (name != "duration" && name != "offset")
            return false;
    }
    // Names are matched by exact case, since {m} is the month and {M} the minute. `out` is touched
    // only for a known name, so after false the caller can still copy the text as written.
    const CivilTime at = civil(t.start);
    if (name == "utc" || name == "start")
        out += number(t.start);
    else if (name == "utcend" || name == "end")
        out += number(t.end);
    else if (name == "duration")
        out += number((t.end - t.start) / divisor);
    else if (name == "offset")
        out += number((t.now - t.start) / divisor);
    else if (name == "lutc" || name == "timestamp" || name == "now")
        out += number(t.now);
    else if (name == "Y")
        out += number(at.year, 4);
    else if (name == "m")
        out += number(at.month, 2);
    else if (name == "d")
        out += number(at.day, 2);
    else if (name == "H")
        out += number(at.hour, 2);
    else if (name == "M")
        out += number(at.minute, 2);
    else if (name == "S")
        out += number(at.second, 2);
    else
        return false;
    return true;
}

std::string withQuery(std::string_view url, std::string_view query)
{
    std::string out(url);
    out += url.find('?') == std::string_view::npos ? '?' : '&';
    out += query;
    return out;
}

// "http://host/channel/mpegts" → "http://host/channel/timeshift_abs-START.ts";
// "…/channel/index.m3u8" (or "video.m3u8") → "…/channel/index-START-DURATION.m3u8".
std::string flussonic(std::string_view url, const CatchupTimes& t)
{
    const size_t query = url.find('?');
    const std::string_view path = url.substr(0, query);
    // Set aside here and put back at the end, so that a '/' or ".m3u8" inside the query is not
    // taken for the path's.
    const std::string_view tail = query == std::string_view::npos ? "" : url.substr(query);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.find("://") == std::string_view::npos ||
        slash < path.find("://") + 3)
        return {};
    const std::string_view base = path.substr(0, slash + 1);
    const std::string_view file = path.substr(slash + 1);
    std::string out(base);
    // A stem other than "video" becomes "index": "mono.m3u8" from 1000 to 4600 gives
    // "index-1000-3600.m3u8".
    if (file.size() > 5 && file.substr(file.size() - 5) == ".m3u8") {
        const std::string_view stem = file.substr(0, file.size() - 5);
        out += stem == "video" ? "video" : "index";
        out += '-' + number(t.start) + '-' + number(t.end - t.start) + ".m3u8";
    } else {
        out += "timeshift_abs-" + number(t.start) + ".ts";
    }
    out += tail;
    return out;
}

// "http://host/live/USER/PASS/ID.ts" (or without "live") →
// "http://host/timeshift/USER/PASS/MINUTES/YYYY-MM-DD:HH-MM/ID.ts".
std::string xtreamArchive(std::string_view url, const CatchupTimes& t)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    const size_t hostEnd = url.find('/', scheme + 3);
    if (hostEnd == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(hostEnd + 1);
    if (rest.substr(0, 5) == "live/")
        rest.remove_prefix(5);
    const size_t userEnd = rest.find('/');
    const size_t passEnd =
        userEnd == std::string_view::npos ? userEnd : rest.find('/', userEnd + 1);
    // Exactly three segments pass, user, password and file; one fewer or one more gives an empty
    // result.
    if (passEnd == std::string_view::npos || rest.find('/', passEnd + 1) != std::string_view::npos)
        return {};
    std::string_view file = rest.substr(passEnd + 1);
    // The first dot splits the id from its ending, which is reused with whatever follows it.
    const size_t dot = file.find('.');
    const std::string_view id = file.substr(0, dot);
    if (id.empty())
        return {};
    const CivilTime at = civil(t.start);
    std::string out(url.substr(0, hostEnd));
    out += "/timeshift/";
    out += rest.substr(0, passEnd + 1);
    // Rounds up to whole minutes so that the programme's end is not cut off: 5401 seconds ask for
    // 91, where {duration:60} would give 90.
    out += number((t.end - t.start + 59) / 60) + '/';
    out += number(at.year, 4) + '-' + number(at.month, 2) + '-' + number(at.day, 2) + ':' +
           number(at.hour, 2) + '-' + number(at.minute, 2) + '/';
    out += id;
    out += dot == std::string_view::npos ? std::string_view(".ts") : file.substr(dot);
    return out;
}

} // namespace

std::string fillCatchupSource(std::string_view source, const CatchupTimes& times)
{
    std::string out;
    out.reserve(source.size() + 32);
    for (size_t i = 0; i < source.size();) {
        const bool dollar = source[i] == '$' && i + 1 < source.size() && source[i + 1] == '{';
        if (source[i] != '{' && !dollar) {
            out += source[i++];
            continue;
        }
        // In "${start}" the brace is one past the '$'; moving `i` behind the closing brace then
        // drops the '$' too.
        const size_t open = dollar ? i + 1 : i;
        const size_t close = source.find('}', open);
        // A brace that is never closed, or a name over 23 characters, is plain text.
        if (close == std::string_view::npos || close - open > 24) {
            out += source[i++];
            continue;
        }
        // Filled values go straight to `out` and are not scanned again. On failure a single
        // character is copied, so in "${x}" the '$' goes out first and the '{' is then tried by
        // itself.
        if (placeholder(source.substr(open + 1, close - open - 1), times, out))
            i = close + 1;
        else
            out += source[i++];
    }
    return out;
}

bool makesCatchupUrl(std::string_view mode, std::string_view source)
{
    // The stream's address is not looked at, so catchupUrl can still come back empty after true
    // when "flussonic" or "xc" meets an address it cannot take apart.
    if (lowerEquals(mode, "default") || lowerEquals(mode, "append"))
        return !source.empty();
    for (const std::string_view known :
         {"shift", "timeshift", "flussonic", "flussonic-hls", "flussonic-ts", "fs", "xc"})
        if (lowerEquals(mode, known))
            return true;
    return false;
}

std::string catchupUrl(std::string_view mode, std::string_view source, std::string_view streamUrl,
                       const CatchupTimes& times)
{
    if (lowerEquals(mode, "default"))
        return source.empty() ? std::string() : fillCatchupSource(source, times);
    if (lowerEquals(mode, "append")) {
        if (source.empty())
            return {};
        // Joined as it stands: the source has to bring its own '?' or '&'.
        return std::string(streamUrl) + fillCatchupSource(source, times);
    }
    if (lowerEquals(mode, "shift") || lowerEquals(mode, "timeshift"))
        return withQuery(streamUrl, "utc=" + number(times.start) + "&lutc=" + number(times.now));
    if (lowerEquals(mode, "flussonic") || lowerEquals(mode, "flussonic-hls") ||
        lowerEquals(mode, "flussonic-ts") || lowerEquals(mode, "fs"))
        return flussonic(streamUrl, times);
    if (lowerEquals(mode, "xc"))
        return xtreamArchive(streamUrl, times);
    return {};
}

} // namespace velmora::m3u
