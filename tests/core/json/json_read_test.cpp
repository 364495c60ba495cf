#include "core/json/json.h"

#include <gtest/gtest.h>
#include <string>

using namespace velmora;

namespace {

std::string nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// What the library's own reader gives, read the bounded way: key order,
// integers and decimals apart, a repeated key keeping its first place and
// its last value; failures as a discarded value, never an exception.
TEST(ReadJson, ReadsAsTheLibraryDoes)
{
    for (const char* text : {R"({"b":1,"a":[true,null,-2,3.5,"x\u00e9"],"c":{"d":{}}})",
                             R"([{"a":1},{"a":1.0}])", R"({"k":1,"j":2,"k":3})", "  42 ",
                             R"("text")", "[]", "{}", R"({"a":[[[]]],"b":"\"]"})"}) {
        const Json ours = readJson(text);
        const Json library = Json::parse(text);
        EXPECT_EQ(ours, library) << text;
        EXPECT_EQ(ours.dump(), library.dump()) << text;
    }
    for (const char* broken : {"", "{", R"({"a":})", "[1,]", "1 2", "{\"a\":1}}", "nul"})
        EXPECT_TRUE(readJson(broken).is_discarded()) << broken;
}

// Nesting past 64 levels is refused before it is built (100,000 levels
// overflowed the stack of whatever copied, printed or freed the value), in
// strings it does not count.
TEST(ReadJson, RefusesNestingPastAnyRealAnswer)
{
    EXPECT_FALSE(readJson(nested(kMaxJsonDepth)).is_discarded());
    EXPECT_TRUE(readJson(nested(kMaxJsonDepth + 1)).is_discarded());
    EXPECT_TRUE(readJson(R"({"a":)" + nested(100000) + "}").is_discarded());
    const std::string deepInText = "[\"" + std::string(1000, '[') + "\\\"{\"]";
    EXPECT_FALSE(readJson(deepInText).is_discarded());

    const struct
    {
        std::string text;
        bool within;
    } scans[] = {{nested(64), true},
                 {nested(65), false},
                 {"[\"" + std::string(100, '[') + "\"]", true},
                 {R"(["\\", [[]]])", true},
                 {R"(["\"[[[[", 1])", true},
                 {"{\"a\":" + nested(70) + "}", false},
                 {"[\"unterminated", true}};
    for (const auto& [text, within] : scans)
        EXPECT_EQ(jsonNestingWithin(text), within) << text.substr(0, 80);
}

// An object of 200,000 members reads in one pass (the ordered object's own
// look-up made this quadratic: 80,000 members took 12 s).
TEST(ReadJson, LargeObjectsReadInOnePass)
{
    std::string text = "{";
    for (int i = 0; i < 200000; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += ",\"k5\":\"again\",\"k199999\":-1}";
    const Json read = readJson(text);
    ASSERT_TRUE(read.is_object());
    EXPECT_EQ(read.size(), 200000u);
    EXPECT_EQ(read.begin().key(), "k0");
    EXPECT_EQ(read.at("k5"), "again");
    EXPECT_EQ(read.at("k199999"), -1);
    EXPECT_EQ(read.at("k123456"), 123456);
}

} // namespace
