#include "core/services/server_address.h"

#include <gtest/gtest.h>

using namespace velmora;

// What people type or paste as their provider's address.
TEST(ServerAddress, ReadsWhatPeopleTypeAndPaste)
{
    struct Case
    {
        const char* typed;
        const char* url;
    } cases[] = {
        {"provider.example:8080", "http://provider.example:8080"},
        {"provider.example", "http://provider.example"},
        {"  https://Provider.Example/ ", "https://provider.example"},
        {"HTTP://provider.example:80//", "http://provider.example:80"},
        {"http://provider.example:8080/player_api.php?username=a&password=b",
         "http://provider.example:8080"},
        {"http://provider.example/panel/get.php?username=a&password=b&type=m3u",
         "http://provider.example/panel"},
        {"http://provider.example/iptv/", "http://provider.example/iptv"},
        {"http://10.0.0.2:25461#top", "http://10.0.0.2:25461"},
        {"http://[::1]:8080", "http://[::1]:8080"},
    };
    for (const Case& c : cases) {
        const ServerAddress read = ServerAddress::server(QString::fromUtf8(c.typed));
        EXPECT_EQ(read.problem, "") << c.typed;
        EXPECT_EQ(read.url, c.url) << c.typed;
    }
}

TEST(ServerAddress, RefusesWhatIsNoServerAddressBeforeAnyRequest)
{
    struct Case
    {
        const char* typed;
        const char* problem;
    } cases[] = {
        {"", "Enter the server address"},
        {"   ", "Enter the server address"},
        {"http://my provider.example", "An address has no spaces"},
        {"ftp://provider.example", "Use an address that starts with http:// or https://"},
        {"rtmp://provider.example:1935", "Use an address that starts with http:// or https://"},
        {"http://", "This is not a server address, e.g. http://provider.example:8080"},
        {"http://provider.example:99999",
         "This is not a server address, e.g. http://provider.example:8080"},
        {"provider.example:port",
         "This is not a server address, e.g. http://provider.example:8080"},
        {"http://ada:secret@provider.example",
         "Leave the user name and password out of the address"},
    };
    for (const Case& c : cases) {
        const ServerAddress read = ServerAddress::server(QString::fromUtf8(c.typed));
        EXPECT_EQ(read.problem, c.problem) << c.typed;
        EXPECT_EQ(read.url, "") << c.typed;
    }
}

TEST(ServerAddress, AGuideAddressIsOptionalAndKeptWhole)
{
    EXPECT_TRUE(ServerAddress::guide("  ").ok());
    EXPECT_EQ(ServerAddress::guide("").url, "");
    EXPECT_EQ(ServerAddress::guide("guide.example/epg.xml.gz?id=4#x").url,
              "http://guide.example/epg.xml.gz?id=4");
    EXPECT_EQ(ServerAddress::guide("file:///etc/passwd").problem,
              "Use an address that starts with http:// or https://");
}
