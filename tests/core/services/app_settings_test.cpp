/*
 * Checks how command-line options and environment variables become settings. AppSettings::parse
 * returns either the settings or an error text, and the tests tell the two apart by the type held.
 * Each row brings its own arguments and a separately built environment, so the rows do not affect
 * each other.
 */
#include "core/services/app_settings.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct SettingsCase
{
    const char* name;
    // The first entry is the program name, as in argv.
    QStringList arguments;
    QList<QPair<QString, QString>> environment;
    // Not the same as an empty string, which means that parsing succeeds and no backend is set.
    const char* backend; // expected backend URL; nullptr: an error
    bool demo;
};

TEST(AppSettings, OptionsWinOverEnvironment)
{
    const SettingsCase cases[] = {
        {"nothing configured", {"velmora-tv"}, {}, "", false},
        {"environment",
         {"velmora-tv"},
         {{"VELMORA_BACKEND_URL", "https://api.example.test/v1"}},
         "https://api.example.test/v1",
         false},
        {"option over environment",
         {"velmora-tv", "--backend-url", "http://127.0.0.1:9/v1"},
         {{"VELMORA_BACKEND_URL", "https://api.example.test/v1"}},
         "http://127.0.0.1:9/v1",
         false},
        {"demo", {"velmora-tv", "--demo"}, {}, "", true},
        {"not a web address", {"velmora-tv", "--backend-url", "ftp://x/v1"}, {}, nullptr, false},
        {"no host", {"velmora-tv", "--metadata-url", "https://"}, {}, nullptr, false},
        {"unknown option", {"velmora-tv", "--bogus"}, {}, nullptr, false},
    };
    for (const SettingsCase& c : cases) {
        // Starts empty and not from the process's own environment, so variables set on the machine
        // cannot change the result.
        QProcessEnvironment environment;
        for (const auto& [key, value] : c.environment)
            environment.insert(key, value);
        const auto parsed = AppSettings::parse(c.arguments, environment);
        if (!c.backend) {
            EXPECT_TRUE(std::holds_alternative<QString>(parsed)) << c.name;
            continue;
        }
        // std::get would throw on the error text, so the test stops here with the row's name
        // instead.
        ASSERT_TRUE(std::holds_alternative<AppSettings>(parsed)) << c.name;
        const AppSettings& settings = std::get<AppSettings>(parsed);
        EXPECT_EQ(settings.backendUrl.toString(), QString::fromUtf8(c.backend)) << c.name;
        EXPECT_EQ(settings.demo, c.demo) << c.name;
    }
}

// The option wins over the variable. A PIN is text, so "0042" keeps its zeros; a letter or a
// length of three is an error from either source.
TEST(AppSettings, DefaultPin)
{
    const struct
    {
        QStringList arguments;
        const char* variable;
        const char* pin; // nullptr: an error
    } cases[] = {
        {{"velmora-tv"}, "", "5739"},
        {{"velmora-tv", "--default-pin", "0042"}, "", "0042"},
        {{"velmora-tv", "--default-pin", "0042"}, "1111", "0042"},
        {{"velmora-tv"}, "1111", "1111"},
        {{"velmora-tv", "--default-pin", "12a4"}, "", nullptr},
        {{"velmora-tv"}, "123", nullptr},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        // An empty string in the row means the variable is not set at all, so it is not inserted.
        if (*c.variable)
            environment.insert("VELMORA_DEFAULT_PIN", c.variable);
        const auto parsed = AppSettings::parse(c.arguments, environment);
        if (!c.pin) {
            EXPECT_TRUE(std::holds_alternative<QString>(parsed))
                << c.arguments.join(' ').toStdString();
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<AppSettings>(parsed))
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(std::get<AppSettings>(parsed).defaultParentalPin, c.pin);
    }
}

// The list is written out by hand, so a new option or variable is checked only once it is added
// here.
TEST(AppSettings, HelpNamesEveryOptionAndVariable)
{
    const QString help = AppSettings::helpText();
    for (const char* text :
         {"--demo", "--backend-url", "--metadata-url", "--subtitles-url", "--default-pin",
          "--signed-out", "VELMORA_BACKEND_URL", "VELMORA_METADATA_URL", "VELMORA_SUBTITLES_URL",
          "VELMORA_DEFAULT_PIN"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(text))) << text;
}

} // namespace
