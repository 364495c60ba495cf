#include "core/services/app_settings.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct SettingsCase
{
    const char* name;
    QStringList arguments;
    QList<QPair<QString, QString>> environment;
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
        QProcessEnvironment environment;
        for (const auto& [key, value] : c.environment)
            environment.insert(key, value);
        const auto parsed = AppSettings::parse(c.arguments, environment);
        if (!c.backend) {
            EXPECT_TRUE(std::holds_alternative<QString>(parsed)) << c.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<AppSettings>(parsed)) << c.name;
        const AppSettings& settings = std::get<AppSettings>(parsed);
        EXPECT_EQ(settings.backendUrl.toString(), QString::fromUtf8(c.backend)) << c.name;
        EXPECT_EQ(settings.demo, c.demo) << c.name;
    }
}

TEST(AppSettings, HelpNamesEveryOptionAndVariable)
{
    const QString help = AppSettings::helpText();
    for (const char* text :
         {"--demo", "--backend-url", "--metadata-url", "--subtitles-url", "VELMORA_BACKEND_URL",
          "VELMORA_METADATA_URL", "VELMORA_SUBTITLES_URL"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(text))) << text;
}

} // namespace
