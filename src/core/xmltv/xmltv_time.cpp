/*
 * Turns a guide's time stamp into epoch milliseconds with integer arithmetic alone, using no
 * locale or time-zone library. xmltvTime first tries a quick path for well-formed stamps and hands
 * the others to a slower path that reads field by field. Both count days with daysFromCivil and
 * then take the zone offset away; a stamp without a zone counts as UTC. Nothing is kept between
 * calls.
 */
#include "xml_event_reader.h"
#include "xmltv_parse.h"

#include <cstring>

namespace velmora::xmltv {

namespace {

// Accepts digits with one optional sign and nothing else: "+5" gives 5, while "", "-" and "2a"
// give none. Overflow is not checked, so callers must pass short fields (four characters at most
// here).
std::optional<std::int64_t> integer(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
        value = value * 10 + (text[k] - '0');
    }
    return text[0] == '-' ? -value : value;
}

// C++ division cuts toward zero, which would put years before 0 in the wrong era: -1 / 12 is 0,
// but this gives -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // Years are counted from March, so a leap day comes last: 2024-01-31 becomes day 336 of year
    // 2023, and the result is 19753.
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::optional<std::int64_t> xmltvTime(std::string_view text)
{
    // Minutes without seconds ("202401312030 +0100") are allowed too: read
    // as the same time with seconds 0.
    size_t digits = 0;
    while (digits < text.size() && digits < 14 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    // The size limit keeps the copy inside `whole`. The padded text has fourteen digits, so the
    // call goes only one level deep.
    if (digits == 12 && text.size() <= 64) {
        char whole[80];
        std::memcpy(whole, text.data(), 12);
        whole[12] = whole[13] = '0';
        std::memcpy(whole + 14, text.data() + 12, text.size() - 12);
        return xmltvTime(std::string_view(whole, text.size() + 2));
    }
    if (text.size() < 14)
        return std::nullopt;
    // The common form first: fourteen digits, then nothing or " +hhmm".
    const auto digit = [&](size_t i) { return unsigned(text[i] - '0'); };
    bool plain = text.size() == 14 ||
                 (text.size() == 20 && text[14] == ' ' && (text[15] == '+' || text[15] == '-'));
    // The digits are unsigned, so a character below '0' wraps to a huge number and fails the same
    // test.
    for (size_t i = 0; plain && i < 14; ++i)
        plain = digit(i) <= 9;
    for (size_t i = 16; plain && i < text.size(); ++i)
        plain = digit(i) <= 9;
    if (plain) {
        const auto number = [&](size_t at, size_t length) {
            std::int64_t value = 0;
            for (size_t i = at; i < at + length; ++i)
                value = value * 10 + digit(i);
            return value;
        };
        const std::int64_t month = number(4, 2), day = number(6, 2);
        // Every month has 28 days; later days need the calendar roll-over below.
        if (month >= 1 && month <= 12 && day >= 1 && day <= 28) {
            const std::int64_t days = daysFromCivil(number(0, 4), month, day);
            std::int64_t ms =
                ((days * 24 + number(8, 2)) * 60 + number(10, 2)) * 60'000 + number(12, 2) * 1000;
            if (text.size() == 20) {
                const std::int64_t offset = (number(16, 2) * 60 + number(18, 2)) * 60'000;
                // Local time ahead of UTC is later on the clock: 20:30 +0100 is 19:30 UTC.
                ms += text[15] == '+' ? -offset : offset;
            }
            return ms;
        }
    }
    const auto year = integer(text.substr(0, 4));
    const auto month = integer(text.substr(4, 2));
    const auto day = integer(text.substr(6, 2));
    const auto hour = integer(text.substr(8, 2));
    const auto minute = integer(text.substr(10, 2));
    const auto second = integer(text.substr(12, 2));
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // Out-of-range fields roll over as a calendar does.
    const std::int64_t months = *year * 12 + (*month - 1);
    // Days are added to the first of the month, so 30 February 2024 becomes 1 March.
    const std::int64_t days =
        daysFromCivil(floorDiv(months, 12), months - floorDiv(months, 12) * 12 + 1, 1) + (*day - 1);
    std::int64_t ms = ((days * 24 + *hour) * 60 + *minute) * 60'000 + *second * 1000;

    const std::string_view zone = xml::trimmed(text.substr(14));
    if (zone.size() >= 5 && (zone[0] == '+' || zone[0] == '-')) {
        const auto h = integer(zone.substr(1, 2));
        const auto m = integer(zone.substr(3, 2));
        if (!h || !m)
            return std::nullopt;
        const std::int64_t offset = (*h * 60 + *m) * 60'000;
        ms += zone[0] == '+' ? -offset : offset;
    }
    return ms;
}

} // namespace velmora::xmltv
