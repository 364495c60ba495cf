/*
 * Builds the address of a past programme in each catch-up mode from one fixed set of times, then
 * checks the calendar fields on dates that are easy to get wrong. An empty result means that no
 * address can be made, as for an unknown mode or a stream of the wrong shape.
 */
#include "core/playlist/catchup_url.h"

#include <gtest/gtest.h>

using namespace velmora::m3u;

namespace {

// 2024-03-05 20:30:00 UTC for an hour, asked at 22:00.
constexpr CatchupTimes kTimes{1709670600, 1709674200, 1709676000};

TEST(CatchupUrl, EveryModeMakesItsAddress)
{
    // The times give a duration of 1709674200 - 1709670600 = 3600 s and an offset of 1709676000 -
    // 1709670600 = 5400 s. A number after the colon divides: {duration:60} is 60 and {offset:60}
    // is 90, while a divisor of 0 leaves the placeholder as written. The xc addresses carry the
    // duration in minutes, 60, and the start as 2024-03-05:20-30.
    struct Case
    {
        const char* mode;
        const char* source;
        const char* stream;
        const char* expected;
    } cases[] = {
        {"default", "http://a/arc/{utc}-{utcend}/{duration}.ts", "http://s/1.ts",
         "http://a/arc/1709670600-1709674200/3600.ts"},
        {"default", "http://a/{Y}{m}{d}/{H}{M}{S}?o={offset}&l={lutc}", "http://s/1.ts",
         "http://a/20240305/203000?o=5400&l=1709676000"},
        {"default", "http://a/?s=${start}&e=${end}&d={duration:60}&o={offset:60}", "",
         "http://a/?s=1709670600&e=1709674200&d=60&o=90"},
        // Not a placeholder, or not whole: as written.
        {"default", "http://a/{unknown}/{utc", "", "http://a/{unknown}/{utc"},
        {"default", "http://a/{duration:0}/{duration:x}", "", "http://a/{duration:0}/{duration:x}"},
        {"default", "", "http://s/1.ts", ""},
        {"DEFAULT", "http://a/{start}", "", "http://a/1709670600"},
        {"append", "?utc={utc}&lutc={lutc}", "http://s/1.ts",
         "http://s/1.ts?utc=1709670600&lutc=1709676000"},
        {"append", "", "http://s/1.ts", ""},
        {"shift", "", "http://s/1.ts", "http://s/1.ts?utc=1709670600&lutc=1709676000"},
        {"shift", "", "http://s/1.ts?k=v", "http://s/1.ts?k=v&utc=1709670600&lutc=1709676000"},
        {"flussonic", "", "http://f/chan/mpegts", "http://f/chan/timeshift_abs-1709670600.ts"},
        {"flussonic", "", "http://f/chan/index.m3u8?token=t",
         "http://f/chan/index-1709670600-3600.m3u8?token=t"},
        {"fs", "", "http://f/chan/video.m3u8", "http://f/chan/video-1709670600-3600.m3u8"},
        {"flussonic", "", "nothing", ""},
        {"xc", "", "http://p:8080/live/u/p/12.ts",
         "http://p:8080/timeshift/u/p/60/2024-03-05:20-30/12.ts"},
        {"xc", "", "http://p:8080/u/p/12.m3u8",
         "http://p:8080/timeshift/u/p/60/2024-03-05:20-30/12.m3u8"},
        {"xc", "", "http://p:8080/a/b/c/d/12.ts", ""},
        {"unknown", "http://a/{utc}", "http://s/1.ts", ""},
        {"", "", "http://s/1.ts", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catchupUrl(c.mode, c.source, c.stream, kTimes), c.expected)
            << c.mode << " " << c.source << " " << c.stream;
}

// A time before 1970 has to round down to its day: -1 is the last second of 31 December 1969, not
// a negative time on 1 January.
TEST(CatchupUrl, DatesBeforeAndAfterLeapDaysAndTheEpoch)
{
    struct Case
    {
        std::int64_t start;
        const char* expected;
    } cases[] = {
        {0, "19700101000000"},
        {951782400, "20000229000000"},  // a leap day of a century
        {4107542399, "21000228235959"}, // no leap day in 2100
        {-1, "19691231235959"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillCatchupSource("{Y}{m}{d}{H}{M}{S}", {c.start, c.start, c.start}), c.expected);
}

} // namespace
