/*
 * Runs a table of addresses through StreamAddress::split and compares the parts, including bars
 * that do not start a header list.
 */
#include "core/playback/stream_address.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(StreamAddress, HeadersAfterTheBarAreReadAndOnlyThose)
{
    struct Case
    {
        const char* address;
        // Address, user agent and referrer, in this order; a part that was not given is empty.
        // Origin is cut off with the bar yet kept nowhere.
        StreamAddress expected;
    } cases[] = {
        {"http://s/1.ts", {"http://s/1.ts", "", ""}},
        {"http://s/1.ts|User-Agent=Box%201&Referer=http://r/",
         {"http://s/1.ts", "Box 1", "http://r/"}},
        {"http://s/1.ts|user-agent=A&referrer=http://r/", {"http://s/1.ts", "A", "http://r/"}},
        {"http://s/1.ts|Origin=http://o", {"http://s/1.ts", "", ""}},
        // Not a header list: part of the address.
        {"http://s/a|b.ts", {"http://s/a|b.ts", "", ""}},
        {"http://s/1.ts|X-Other=1", {"http://s/1.ts|X-Other=1", "", ""}},
        {"|User-Agent=A", {"|User-Agent=A", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamAddress::split(c.address), c.expected) << c.address;
}
