/*
 * Checks the conversions between JSON or plain text and the values the program works with. The
 * first tests cover single values: any JSON value to its text, and text to an integer or decimal,
 * with nullopt for text that is not wholly a number. The last one covers whole records, where a
 * field of the wrong type throws FormatError.
 */
#include "core/json/text_form.h"
#include "core/net/errors.h"
#include "core/services/catalogue_records.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

TEST(TextForm, OfEveryKindOfValue)
{
    // A decimal keeps its fraction even when it is zero ("7.0"), and a string comes without its
    // quotes.
    const struct
    {
        const char* json;
        const char* text;
    } cases[] = {{R"("abc")", "abc"}, {"42", "42"},      {"-7", "-7"},
                 {"7.4", "7.4"},      {"7.0", "7.0"},    {"true", "true"},
                 {"null", "null"},    {"1e21", "1e+21"}, {R"("")", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(textForm(Json::parse(c.json)), QString::fromUtf8(c.text)) << c.json;
}

TEST(TextForm, LenientNumbers)
{
    EXPECT_EQ(parseInteger("123"), 123);
    EXPECT_EQ(parseInteger("+5"), 5);
    EXPECT_EQ(parseInteger("-5"), -5);
    // The whole text must be a number: a leading space or trailing letter spoils it. The last
    // entry, of 20 digits, is beyond a 64-bit integer.
    for (const char* bad : {"", "+", "1.5", " 1", "12a", "99999999999999999999"})
        EXPECT_EQ(parseInteger(bad), std::nullopt) << bad;
    EXPECT_EQ(parseDecimal("7.4"), 7.4);
    EXPECT_EQ(parseDecimal("8"), 8.0);
    // "nan" and "inf" are refused here, though C's strtod would accept them.
    for (const char* bad : {"", "N/A", "nan", "inf", "7,4"})
        EXPECT_EQ(parseDecimal(bad), std::nullopt) << bad;
}

TEST(CatalogueRecords, ChannelAndCategoryFromTheBackend)
{
    // A numeric id becomes text, the spaces in the name are kept, and absent optional fields get
    // empty or false values.
    const Channel channel = Channel::fromJson(Json::parse(R"({"id":42,"name":" Ten "})"));
    EXPECT_EQ(channel.id, "42");
    EXPECT_EQ(channel.name, " Ten ");
    EXPECT_EQ(channel.streamUrl, "");
    EXPECT_FALSE(channel.tvArchive);
    const Channel full = Channel::fromJson(Json::parse(
        R"({"id":"7","name":"Seven","streamUrl":"http://s","logoUrl":"l.png","epgChannelId":"e",
            "categoryId":3,"tvArchive":true})"));
    EXPECT_EQ(full, (Channel{"7", "Seven", "http://s", "l.png", "e", true}));
    // Only the id may be a number or a string; a name is required, and tvArchive must be a real
    // boolean, not 1.
    for (const char* bad :
         {R"({"id":1})", R"({"id":1,"name":5})", R"({"id":1,"name":"a","tvArchive":1})",
          R"({"id":1,"name":"a","streamUrl":3})", R"([1])"})
        EXPECT_THROW(Channel::fromJson(Json::parse(bad)), FormatError) << bad;
    EXPECT_EQ(Category::fromJson(Json::parse(R"({"id":3,"name":"News"})")),
              (Category{"3", "News"}));
    EXPECT_THROW(Category::fromJson(Json::parse(R"({"id":3,"name":"N","type":1})")), FormatError);
}

} // namespace
