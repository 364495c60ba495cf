#include "catalogue.h"
#include "core/playlist/m3u_parse.h"
#include "faults.h"
#include "peers_options.h"
#include "support/peers_fixture.h"

#include <QImage>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sqlite3.h>
#include <zlib.h>

using namespace velmora;
using json = nlohmann::json;

namespace {

class PeersTest : public ::testing::Test
{
protected:
    test::RunningPeers peers;
    // Must stay below `peers`: members are initialised in the order they are declared, and the
    // port is known only once the server runs.
    httplib::Client client{"127.0.0.1", peers->port()};

    // A missing answer or a wrong status is recorded without ending the test, so the caller goes
    // on with what came back: null when there was no answer, and a discarded value when the body
    // is not JSON. The last argument of json::parse is what turns its exceptions off.
    json getJson(const std::string& path, int expectedStatus = 200)
    {
        const auto result = client.Get(path);
        EXPECT_TRUE(result) << path;
        if (!result)
            return nullptr;
        EXPECT_EQ(result->status, expectedStatus) << path;
        return json::parse(result->body, nullptr, false);
    }
    // Works as getJson() does, but prints the body beside a wrong status. A caller that expects a
    // refusal passes its status, such as 409 for a user name already taken.
    json postJson(const std::string& path, const json& body, int expectedStatus = 200,
                  const httplib::Headers& headers = {})
    {
        const auto result = client.Post(path, headers, body.dump(), "application/json");
        EXPECT_TRUE(result) << path;
        if (!result)
            return nullptr;
        EXPECT_EQ(result->status, expectedStatus) << path << " " << result->body;
        return json::parse(result->body, nullptr, false);
    }
    // The query is appended after the credentials, so it has to begin with "&"; an empty one asks
    // for the account itself.
    static std::string api(const std::string& query)
    {
        return "/player_api.php?username=demo&password=demo" + query;
    }
};

// Gives an empty string for data that is damaged or cut short, so that a comparison with the
// expected text fails.
std::string gunzip(const std::string& bytes)
{
    z_stream stream{};
    // 15 allows the largest window, 32 KB, and the added 16 makes zlib expect a gzip header and
    // trailer instead of its own format.
    inflateInit2(&stream, 15 + 16);
    std::string out;
    char buffer[65536];
    // The stream's input pointer is not const, hence the cast; inflate() only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    int status = Z_OK;
    // Each round offers the whole buffer and keeps the part that was filled: with 60000 bytes left
    // free, 65536 - 60000 = 5536 are appended. The loop ends at Z_STREAM_END or on an error; input
    // that stops too early ends in Z_BUF_ERROR, so it cannot loop forever.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::string();
}

// One provider request and the check of its answer. The query is what api() appends, and it also
// names the case in a failure message.
struct ActionCase
{
    std::string query;
    std::function<void(const json&)> check;
};

TEST_F(PeersTest, AnswersEveryProviderAction)
{
    const auto& catalogue = peers->catalogue();
    const std::string channel = std::to_string(catalogue.channels().at(2).id);
    const std::string movie = std::to_string(catalogue.movies().front().id);
    const std::string show = std::to_string(catalogue.shows().front().id);
    // Builds a check from a least length and a key that each element must have. The inner lambda
    // copies both, because it runs after this call has returned. A failed ASSERT leaves only that
    // lambda, so the cases after it still run.
    const auto isList = [](size_t atLeast, const char* key) {
        return [=](const json& answer) {
            ASSERT_TRUE(answer.is_array());
            ASSERT_GE(answer.size(), atLeast);
            for (const auto& element : answer)
                EXPECT_TRUE(element.contains(key)) << element.dump();
        };
    };
    const ActionCase cases[] = {
        {"",
         [](const json& a) {
             // The answer is const here, so operator[] adds nothing: the keys read in these checks
             // have to be in the answer already.
             EXPECT_EQ(a["user_info"]["auth"], 1);
             EXPECT_EQ(a["user_info"]["status"], "Active");
             EXPECT_TRUE(a["user_info"].contains("exp_date"));
         }},
        {"&action=get_live_categories", isList(5, "category_name")},
        {"&action=get_vod_categories", isList(5, "category_id")},
        {"&action=get_series_categories", isList(5, "category_id")},
        {"&action=get_live_streams&category_id=1", isList(8, "stream_id")},
        {"&action=get_vod_streams", isList(catalogue.movies().size(), "stream_id")},
        {"&action=get_vod_streams&category_id=100", isList(1, "name")},
        {"&action=get_series", isList(catalogue.shows().size(), "series_id")},
        {"&action=get_series&category_id=200", isList(1, "name")},
        {("&action=get_vod_info&vod_id=" + movie),
         [](const json& a) {
             EXPECT_TRUE(a["info"].is_object());
             EXPECT_TRUE(a["movie_data"].is_object());
         }},
        {("&action=get_series_info&series_id=" + show),
         [](const json& a) {
             // Both forms are accepted, because the form depends on the show: one with specials
             // sends its episodes as a list of seasons.
             ASSERT_TRUE(a["episodes"].is_object() || a["episodes"].is_array());
             EXPECT_FALSE(a["episodes"].empty());
             EXPECT_TRUE(a["info"].is_object());
         }},
        // Panels answer an action they do not know with the account.
        {"&action=get_everything",
         [](const json& a) {
             EXPECT_EQ(a["user_info"]["auth"], 1);
             EXPECT_TRUE(a["server_info"].contains("port"));
             EXPECT_TRUE(a["server_info"].contains("https_port"));
             EXPECT_TRUE(a["server_info"]["time_now"].is_string());
         }},
        // An unknown series: an "info" of nulls and no episodes.
        {"&action=get_series_info&series_id=99",
         [](const json& a) {
             EXPECT_TRUE(a["info"]["name"].is_null());
             EXPECT_FALSE(a.contains("episodes"));
         }},
        {("&action=get_short_epg&limit=40&stream_id=" + channel),
         [](const json& a) {
             ASSERT_TRUE(a["epg_listings"].is_array());
             ASSERT_FALSE(a["epg_listings"].empty());
             // The limit is an upper bound; a guide with fewer programmes ahead may send a shorter
             // list.
             EXPECT_LE(a["epg_listings"].size(), 40u);
         }},
    };
    for (const ActionCase& c : cases) {
        // The checks are shared lambdas, so a line number alone would not tell which request
        // failed.
        SCOPED_TRACE(c.query);
        c.check(getJson(api(c.query)));
    }
}

// Playlists as panels serve them: get.php writes the whole catalogue for the
// account that asks (and refuses another), every stream at an address this
// server plays; the tricky file reads with all its shapes.
TEST_F(PeersTest, ServesPlaylists)
{
    const auto refused = client.Get("/get.php?username=demo&password=wrong&type=m3u_plus");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    const auto served = client.Get("/get.php?username=demo&password=demo&type=m3u_plus&output=ts");
    ASSERT_TRUE(served);
    ASSERT_EQ(served->status, 200);
    const m3u::Playlist playlist = m3u::parse(served->body);
    const peers::Catalogue& catalogue = peers->catalogue();
    // A kind that the playlist lacks reads as 0 in the comparisons below, which then fail with
    // both numbers shown.
    std::map<m3u::Kind, size_t> kinds;
    for (const m3u::Entry& entry : playlist.entries)
        ++kinds[entry.kind];
    // A show adds its seasons times the episodes in each, so 3 seasons of 8 add 24. Specials are
    // not part of this sum.
    size_t episodes = 0;
    for (const peers::Show& show : catalogue.shows())
        episodes += size_t(show.seasons * show.episodesPerSeason);
    EXPECT_EQ(kinds[m3u::Kind::Live], catalogue.channels().size());
    EXPECT_EQ(kinds[m3u::Kind::Movie], catalogue.movies().size());
    EXPECT_EQ(kinds[m3u::Kind::Series], episodes);
    ASSERT_EQ(playlist.guideUrls.size(), 1u);
    EXPECT_NE(playlist.guideUrls[0].find("/xmltv.php?username=demo"), std::string::npos);
    // (A film and an episode: a live stream never ends.)
    const m3u::Entry* film =
        &*std::find_if(playlist.entries.begin(), playlist.entries.end(),
                       [](const auto& e) { return e.kind == m3u::Kind::Movie; });
    // The last entry is taken as the episode, which holds as long as the playlist ends with its
    // series.
    for (const m3u::Entry* entry : {film, &playlist.entries.back()}) {
        const std::string url(playlist.view(entry->url));
        // The search starts at 7, just past the scheme and its two slashes, so the slash it finds
        // is the one after host and port. The client already knows those and wants the path alone.
        const std::string path = url.substr(url.find('/', 7));
        // Two bytes are enough to see that the address is served, without fetching a whole film.
        const auto head = client.Get(path, {{"Range", "bytes=0-1"}});
        ASSERT_TRUE(head) << path;
        EXPECT_LT(head->status, 400) << path; // (503 until the media are made; here they are)
    }

    const auto file = client.Get("/playlist/tricky.m3u");
    ASSERT_TRUE(file);
    const m3u::Playlist tricky = m3u::parse(file->body);
    // Five entries are read and one is skipped. Each of the five then stands for one shape: two
    // groups at once, a user agent of its own, a single group, a film, and an episode with a
    // season number.
    EXPECT_EQ(tricky.skipped, 1u);
    ASSERT_EQ(tricky.entries.size(), 5u);
    EXPECT_EQ(tricky.groupsOf(tricky.entries[0]),
              (std::vector<std::string_view>{"News", "Favourites"}));
    EXPECT_EQ(tricky.value(tricky.entries[1].userAgent), "VelmoraTricky/1.0");
    EXPECT_EQ(tricky.value(tricky.entries[2].group), "Other");
    EXPECT_EQ(tricky.entries[3].kind, m3u::Kind::Movie);
    EXPECT_EQ(tricky.season(tricky.entries[4]), 1);
}

// The title in the answer is not decoded. The catalogue's titles are encoded the same way instead,
// and one of them has to match it.
TEST_F(PeersTest, ShortEpgTitlesAreBase64)
{
    const auto& channel = peers->catalogue().channels().front();
    const json answer =
        getJson(api("&action=get_simple_data_table&stream_id=" + std::to_string(channel.id)));
    ASSERT_FALSE(answer["epg_listings"].empty());
    const json& first = answer["epg_listings"][0];
    const std::string title = first["title"];
    const std::int64_t now = time(nullptr);
    // The first listing may lie in the past, so the search opens two days before now, 2 * 86400 =
    // 172800 seconds, and ends one day after it.
    const auto programmes = peers->catalogue().programmes(channel, now - 2 * 86400, now + 86400);
    const bool known = std::any_of(programmes.begin(), programmes.end(),
                                   [&](const auto& p) { return peers::base64(p.title) == title; });
    EXPECT_TRUE(known) << title;
    EXPECT_TRUE(first["start_timestamp"].is_string());
}

TEST_F(PeersTest, ListsComeInTheShapesOfRealPanels)
{
    const json movies = getJson(api("&action=get_vod_streams"));
    // Gathers the forms met across all films, as one film can show just one. The set is compared
    // whole at the end, so a form that disappears fails the test, and so does a new one.
    std::set<std::string> ratingForms;
    bool missingExtension = false, paddedName = false;
    for (const auto& movie : movies) {
        // Ids as numbers, categories as text beside the list of all of them.
        EXPECT_TRUE(movie["stream_id"].is_number()) << movie.dump();
        EXPECT_TRUE(movie["category_id"].is_string()) << movie.dump();
        EXPECT_TRUE(movie["category_ids"].is_array()) << movie.dump();
        EXPECT_TRUE(movie["added"].is_string() && movie.contains("custom_sid")) << movie.dump();
        // The order matters: a missing rating is sorted out first, because the later tests read
        // the key. Empty text and zero come next, and only then is the JSON type taken, so 7.5
        // counts as "number" and "7.5" as "string".
        ratingForms.insert(!movie.contains("rating") ? "absent"
                           : movie["rating"] == ""   ? "empty"
                           : movie["rating"] == 0 || movie["rating"] == "0"
                               ? "zero"
                               : movie["rating"].type_name());
        // One film without the key is enough, and so is one whose name starts with a space.
        // front() needs a name that is not empty.
        missingExtension |= !movie.contains("container_extension");
        const std::string name = movie["name"];
        paddedName |= name.front() == ' ';
    }
    EXPECT_EQ(ratingForms, (std::set<std::string>{"absent", "empty", "number", "string", "zero"}));
    EXPECT_TRUE(missingExtension);
    EXPECT_TRUE(paddedName);

    const json channels = getJson(api("&action=get_live_streams"));
    std::set<std::string> archiveForms;
    for (const auto& channel : channels) {
        // dump() keeps the quotes of a text value, so the number 1 and the text "1" stay two
        // entries and the check below can tell them apart.
        archiveForms.insert(channel.contains("tv_archive") ? channel["tv_archive"].dump()
                                                           : "absent");
        EXPECT_TRUE(channel["stream_id"].is_number() && channel["category_id"].is_string());
    }
    EXPECT_TRUE(archiveForms.count("1") && archiveForms.count("\"1\"")) << json(archiveForms);

    // Details: running times missing or 0 beside the file's own length, both
    // spellings of the release date, and series with specials whose episodes
    // come as a list of seasons.
    std::set<std::string> runTimes, dateKeys;
    for (const auto& movie : peers->catalogue().movies()) {
        // Each film costs a request, so the loop ends as soon as all three forms of the running
        // time and both spellings of the date have been seen.
        if (runTimes.size() == 3 && dateKeys.size() == 2)
            break;
        const json info =
            getJson(api("&action=get_vod_info&vod_id=" + std::to_string(movie.id)))["info"];
        EXPECT_TRUE(info["duration_secs"].is_number());
        runTimes.insert(!info.contains("episode_run_time") ? "absent"
                        : info["episode_run_time"] == 0    ? "zero"
                                                           : "minutes");
        dateKeys.insert(info.contains("releasedate") ? "releasedate" : "release_date");
    }
    EXPECT_EQ(runTimes.size(), 3u) << json(runTimes);
    EXPECT_EQ(dateKeys.size(), 2u);
    const auto& shows = peers->catalogue().shows();
    const auto special = std::find_if(shows.begin(), shows.end(),
                                      [](const auto& show) { return show.specials() > 0; });
    ASSERT_NE(special, shows.end());
    const json episodes = getJson(
        api("&action=get_series_info&series_id=" + std::to_string(special->id)))["episodes"];
    ASSERT_TRUE(episodes.is_array());
    // The specials come as season 0 at the front, so a show of 3 seasons sends 4 lists and its
    // specials are in the first.
    ASSERT_EQ(episodes.size(), size_t(special->seasons + 1));
    EXPECT_EQ(episodes[0].size(), size_t(special->specials()));
    EXPECT_EQ(episodes[0][0]["season"], 0);
}

TEST_F(PeersTest, AccountsAnswerAsPanelsDo)
{
    // A wrong password and an unknown user give auth 0, with no status to compare. Banned and
    // expired accounts are still recognised, with auth 1, so the status is what sets them apart
    // from an active one.
    const struct
    {
        const char* user;
        const char* pass;
        // Kept as json so that the type counts too: the text "1" does not equal the number 1.
        json auth;
        const char* status;
    } cases[] = {{"demo", "wrong", 0, nullptr},
                 {"nobody", "demo", 0, nullptr},
                 {"banned", "banned", 1, "Banned"},
                 {"expired", "expired", 1, "Expired"},
                 {"trial", "trial", 1, "Active"}};
    for (const auto& c : cases) {
        const json answer =
            getJson(std::string("/player_api.php?username=") + c.user + "&password=" + c.pass);
        EXPECT_EQ(answer["user_info"]["auth"], c.auth) << c.user;
        if (c.status) {
            EXPECT_EQ(answer["user_info"]["status"], c.status) << c.user;
        }
    }
    // A trial panel sends its counts as numbers.
    EXPECT_EQ(getJson("/player_api.php?username=trial&password=trial")["user_info"]["is_trial"], 1);
}

TEST_F(PeersTest, FaultsHitOnlyWhatTheyName)
{
    // A fault is keyed by a path, with or without a query. The ones that name an action hit that
    // action, while the one on "/v1/dns" also hits the request below that adds "?active=true".
    // set() reports whether it took the fault, and an unknown kind is refused.
    ASSERT_TRUE(peers->faults().set("/player_api.php?action=get_vod_streams", "status:503"));
    ASSERT_TRUE(peers->faults().set("/v1/dns", "notjson"));
    ASSERT_TRUE(peers->faults().set("/player_api.php?action=get_live_categories", "wrongtypes"));
    ASSERT_FALSE(peers->faults().set("/x", "explode"));

    EXPECT_EQ(client.Get(api("&action=get_vod_streams"))->status, 503);
    EXPECT_EQ(client.Get(api("&action=get_series"))->status, 200);
    EXPECT_TRUE(
        json::parse(client.Get("/v1/dns?active=true")->body, nullptr, false).is_discarded());
    const json categories = getJson(api("&action=get_live_categories"));
    ASSERT_TRUE(categories.is_array());
    // Under this fault the answer is still a list of categories, but the id comes as a number and
    // the parent id as text.
    EXPECT_TRUE(categories[0]["category_id"].is_number()) << categories[0].dump();
    EXPECT_TRUE(categories[0]["parent_id"].is_string());

    peers->faults().set("/player_api.php", "hang");
    // A second client with a read timeout of 300 * 1000 microseconds, 0.3 s, so that the test need
    // not sit through the longer default. When the time is up the result holds no answer and
    // converts to false.
    httplib::Client impatient("127.0.0.1", peers->port());
    impatient.set_read_timeout(0, 300 * 1000);
    EXPECT_FALSE(impatient.Get(api("")));
    // Drops the faults set earlier as well as the hang: the query that got 503 at the start is
    // answered with 200 again.
    peers->faults().clear();
    EXPECT_EQ(client.Get(api("&action=get_vod_streams"))->status, 200);
}

TEST_F(PeersTest, MoviesHonourRangeRequests)
{
    const auto& movies = peers->catalogue().movies();
    // The film has to be an mkv, because the bytes served for it are compared with the long mkv
    // among the test media.
    const auto mkv = std::find_if(movies.begin(), movies.end(),
                                  [](const auto& m) { return m.extension() == "mkv"; });
    ASSERT_NE(mkv, movies.end());
    const std::string url = "/movie/demo/demo/" + std::to_string(mkv->id) + ".mkv";
    std::ifstream file(std::string(VELMORA_TEST_MEDIA_DIR) + "/movie-long.mkv", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // A file that could not be opened reads as empty. Stopping here gives a clear failure, where
    // substr() below would throw for a start past the end.
    ASSERT_GT(bytes.size(), 1000000u);

    const auto middle = client.Get(url, {{"Range", "bytes=500000-500099"}});
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->status, 206);
    // Both ends of a byte range are included, so 500000-500099 is 100 bytes.
    EXPECT_EQ(middle->body, bytes.substr(500000, 100));
    // A range without a start counts from the end: these are the last 16 bytes, whatever the
    // length of the file.
    const auto tail = client.Get(url, {{"Range", "bytes=-16"}});
    EXPECT_EQ(tail->body, bytes.substr(bytes.size() - 16));

    // The credentials are part of the path. A known film with a wrong password gets 403, and an
    // unknown film with the right one gets 404.
    EXPECT_EQ(client.Get("/movie/demo/wrong/" + std::to_string(mkv->id) + ".mkv")->status, 403);
    EXPECT_EQ(client.Get("/movie/demo/demo/1.mkv")->status, 404);
}

TEST_F(PeersTest, LiveChannelsStreamMpegTs)
{
    const std::string url =
        "/live/demo/demo/" + std::to_string(peers->catalogue().channels().front().id) + ".ts";
    std::string head;
    // Chunks can have any size, so they are gathered until 188 * 4 = 752 bytes, four packets, are
    // in. Returning false makes httplib cancel the request, so its result is an error by design
    // and is not looked at.
    client.Get(url, [&](const char* data, size_t length) {
        head.append(data, length);
        return head.size() < 188 * 4; // enough, then hang up
    });
    ASSERT_GE(head.size(), 188u * 4);
    // An MPEG-TS packet is 188 bytes long and starts with the sync byte 0x47. Finding it at 0 and
    // again at 188 shows that the stream starts on a packet boundary.
    EXPECT_EQ(head[0], 0x47);
    EXPECT_EQ(head[188], 0x47);
}

// Plays both sides of the sign-in: the device opens a session and polls it, while the phone loads
// the page and posts the form. The session code is the one thing that ties the two together.
TEST_F(PeersTest, PhoneSignInCompletesThroughThePhonePage)
{
    const json init =
        postJson("/v1/auth/activation/init",
                 {{"macAddress", "0A1B2C3D"}, {"deviceType", "windows"}, {"appVersion", "1.7.7"}});
    for (const char* key : {"macAddress", "deviceKey", "sessionCode", "qrPayload"})
        ASSERT_TRUE(init[key].is_string()) << key;
    EXPECT_EQ(init["macAddress"], "0A1B2C3D");
    const std::string code = init["sessionCode"];
    const std::string page = init["qrPayload"];
    ASSERT_EQ(page, peers->baseUrl() + "/activate/" + code);
    // The payload is a full address, and the client wants only the path, so the base is cut off.
    const std::string pagePath = page.substr(peers->baseUrl().size());

    EXPECT_EQ(getJson("/v1/auth/activation/poll/" + code)["status"], "pending");
    const auto form = client.Get(pagePath);
    ASSERT_EQ(form->status, 200);
    // The page has to offer the server that the two posts below choose.
    EXPECT_NE(form->body.find("velmora-main"), std::string::npos);

    const auto rejected = client.Post(
        pagePath,
        httplib::Params{{"server", "velmora-main"}, {"username", "demo"}, {"password", "nope"}});
    EXPECT_EQ(rejected->status, 401);
    // A failed try must not use up the session: it stays pending, and the next post with the right
    // password completes it.
    EXPECT_EQ(getJson("/v1/auth/activation/poll/" + code)["status"], "pending");

    const auto done = client.Post(
        pagePath,
        httplib::Params{{"server", "velmora-main"}, {"username", "demo"}, {"password", "demo"}});
    EXPECT_EQ(done->status, 200);
    // Kept in a variable, since all the checks on the completed answer have to read one and the
    // same poll.
    const json completed = getJson("/v1/auth/activation/poll/" + code);
    EXPECT_EQ(completed["status"], "completed");
    EXPECT_EQ(completed["username"], "demo");
    EXPECT_EQ(completed["password"], "demo");
    EXPECT_EQ(completed["dnsProfileId"], "velmora-main");
    // Handed over once; the session is then gone.
    EXPECT_EQ(getJson("/v1/auth/activation/poll/" + code)["status"], "expired");

    // The device type and the version are left out here, and the request is refused.
    postJson("/v1/auth/activation/init", {{"macAddress", "X"}}, 400);
}

TEST_F(PeersTest, CodesExpire)
{
    const json init =
        postJson("/v1/auth/activation/init",
                 {{"macAddress", "0A1B2C3D"}, {"deviceType", "windows"}, {"appVersion", "1.7.7"}});
    const json link = postJson("/v1/profile/link/init", json::object());
    // Ends the codes at once, so the test need not wait for real time to pass. It comes after both
    // are made, so one call covers the activation and the profile link.
    peers->expireCodes();
    EXPECT_EQ(
        getJson("/v1/auth/activation/poll/" + init["sessionCode"].get<std::string>())["status"],
        "expired");
    EXPECT_EQ(getJson("/v1/profile/link/poll/" + link["code"].get<std::string>())["status"],
              "expired");
    // The phone's page is gone, while the polls above still answer with 200 and a status that a
    // waiting device can read.
    EXPECT_EQ(client.Get("/activate/" + init["sessionCode"].get<std::string>())->status, 404);
}

TEST_F(PeersTest, ProfilesKeepLibrariesAndHashPasswords)
{
    const json created =
        postJson("/v1/profile/signup",
                 {{"username", "ada"}, {"password", "s3cret-pass"}, {"displayName", "Ada"}});
    const std::string id = created["profileId"];
    EXPECT_EQ(created["displayName"], "Ada");
    // A taken user name is refused even when the password and the display name differ.
    postJson("/v1/profile/signup",
             {{"username", "ada"}, {"password", "other"}, {"displayName", "A"}}, 409);
    postJson("/v1/profile/login", {{"username", "ada"}, {"password", "wrong"}}, 401);
    EXPECT_EQ(postJson("/v1/profile/login",
                       {{"username", "ada"}, {"password", "s3cret-pass"}})["profileId"],
              id);

    // The library's address is the same for everyone; this header says whose it is, and without it
    // the request gets 401, as checked below.
    const httplib::Headers who{{"x-profile-id", id}};
    // A new profile has a complete library from the start: two empty lists and two empty objects,
    // none of them missing or null.
    const json empty = json::parse(client.Get("/v1/profile/library", who)->body);
    EXPECT_EQ(empty,
              json::parse(R"({"watching":[],"positions":{},"favorites":[],"collections":{}})"));
    // Bare braces would not say whether an empty value is a list or an object, so both are spelled
    // out. The positions become an object because their single element is a pair that begins with
    // a string.
    const json library = {{"watching", json::array()},
                          {"positions", {{"42", 120}}},
                          {"favorites", json::array()},
                          {"collections", json::object()}};
    EXPECT_EQ(client.Put("/v1/profile/library", who, library.dump(), "application/json")->status,
              200);
    EXPECT_EQ(json::parse(client.Get("/v1/profile/library", who)->body), library);
    EXPECT_EQ(client.Get("/v1/profile/library")->status, 401);
    // The body is valid JSON but a list, and a library has to be an object.
    EXPECT_EQ(client.Put("/v1/profile/library", who, "[1]", "application/json")->status, 400);

    // The link page hands the same profile to another device.
    const json link = postJson("/v1/profile/link/init", json::object());
    const std::string code = link["code"];
    client.Post("/link/" + code, httplib::Params{{"username", "ada"}, {"password", "s3cret-pass"}});
    const json linked = getJson("/v1/profile/link/poll/" + code);
    EXPECT_EQ(linked["status"], "completed");
    EXPECT_EQ(linked["profileId"], id);

    // Read as raw bytes and not through SQL, so the text would be found in whichever table or
    // column held it. Note that `peers.` reaches the fixture's own members, such as dataDir(),
    // while `peers->` reaches the server.
    std::ifstream database(peers.dataDir() + "/velmora-peers.sqlite", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(database)), {});
    EXPECT_EQ(bytes.find("s3cret-pass"), std::string::npos);
}

TEST_F(PeersTest, RefreshRotatesTokens)
{
    // Issued directly on the server object, so no sign-in is needed first.
    const auto tokens = peers->issueTokens("tester");
    EXPECT_EQ(client.Get("/v1/auth/me")->status, 401);
    EXPECT_EQ(
        client.Get("/v1/auth/me", {{"Authorization", "Bearer " + tokens.accessToken}})->status,
        200);
    const json fresh = postJson("/v1/auth/refresh", {{"refreshToken", tokens.refreshToken}});
    ASSERT_TRUE(fresh["accessToken"].is_string());
    EXPECT_EQ(client
                  .Get("/v1/auth/me",
                       {{"Authorization", "Bearer " + fresh["accessToken"].get<std::string>()}})
                  ->status,
              200);
    // The first refresh used this token up, so sending it a second time has to fail.
    postJson("/v1/auth/refresh", {{"refreshToken", tokens.refreshToken}}, 401);
}

TEST_F(PeersTest, ServesTheGuidePlainAndCompressed)
{
    const auto plain = client.Get("/guide/epg.xml");
    const auto compressed = client.Get("/guide/epg.xml.gz");
    ASSERT_EQ(plain->status, 200);
    // The three texts stand for what a guide reader has to cope with: programme elements, CDATA
    // sections and escaped characters.
    EXPECT_NE(plain->body.find("<programme start=\""), std::string::npos);
    EXPECT_NE(plain->body.find("<![CDATA["), std::string::npos);
    EXPECT_NE(plain->body.find("&amp;"), std::string::npos);
    ASSERT_GE(compressed->body.size(), 2u);
    // Gzip data opens with the bytes 0x1F and 0x8B. The cast matters where char is signed: there
    // 0x8B would read as -117 and never equal 139.
    EXPECT_EQ(uint8_t(compressed->body[0]), 0x1F);
    EXPECT_EQ(uint8_t(compressed->body[1]), 0x8B);
    // The two guides come from separate requests, yet the unpacked one must equal the plain one
    // byte for byte.
    EXPECT_EQ(gunzip(compressed->body), plain->body);

    const json live = getJson("/v1/iptv/live");
    EXPECT_TRUE(live["categories"].is_array());
    EXPECT_TRUE(live["channelsByCategory"].is_object());
}

// The lists point logos and posters at the server's own pictures: real PNGs,
// a different one for each channel.
TEST_F(PeersTest, ServesPicturesForEveryLogoAndPoster)
{
    const json channels = getJson("/player_api.php?username=demo&password=demo"
                                  "&action=get_live_streams");
    std::vector<std::string> logos;
    // An icon may be absent, not be text or point to another host, and only those on this server
    // can be fetched with this client. rfind() with position 0 looks at the very start alone, so a
    // result of 0 means "begins with".
    for (const json& channel : channels)
        if (channel.contains("stream_icon") && channel["stream_icon"].is_string() &&
            channel["stream_icon"].get<std::string>().rfind(peers->baseUrl(), 0) == 0)
            logos.push_back(channel["stream_icon"].get<std::string>());
    ASSERT_GE(logos.size(), 2u) << "most channels have a logo on this server";
    std::vector<QImage> pictures;
    for (size_t i = 0; i < 2; ++i) {
        const auto answer = client.Get(logos[i].substr(peers->baseUrl().size()));
        ASSERT_EQ(answer->status, 200) << logos[i];
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(answer->body.data()),
                                         int(answer->body.size()), "PNG"));
        EXPECT_EQ(picture.size(), QSize(128, 128));
        pictures.push_back(picture);
    }
    EXPECT_NE(pictures[0], pictures[1]) << "one picture per channel";
    EXPECT_EQ(client.Get("/images/logo/../../x.png")->status, 404);

    // Posters come as PNG and JPEG, both decodable at their size; a few are
    // gone from the server so that the placeholders show.
    int png = 0, jpeg = 0, gone = 0;
    // Each film is asked for, because the format and the missing posters vary from film to film.
    // Every answer ends up in one of the three counts or fails the test.
    for (const auto& movie : peers->catalogue().movies()) {
        const std::string url = peers->catalogue().imageUrl("poster", movie.id);
        const auto answer = client.Get(url.substr(peers->baseUrl().size()));
        if (answer->status == 404) {
            ++gone;
            continue;
        }
        ASSERT_EQ(answer->status, 200) << url;
        const bool isJpeg = url.ends_with(".jpg");
        EXPECT_EQ(answer->get_header_value("Content-Type"), isJpeg ? "image/jpeg" : "image/png");
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(answer->body.data()),
                                         int(answer->body.size()), isJpeg ? "JPEG" : "PNG"))
            << url;
        EXPECT_EQ(picture.size(), QSize(200, 300));
        // The conditional yields the variable itself, not a copy, so the increment lands in the
        // matching counter.
        ++(isJpeg ? jpeg : png);
    }
    EXPECT_GT(png, 10);
    EXPECT_GT(jpeg, 10);
    EXPECT_GT(gone, 0);
    // The bound grows with the catalogue: with 40 PNG posters 40 / 4 is 10, so at most 9 may be
    // gone.
    EXPECT_LT(gone, png / 4);
}

TEST_F(PeersTest, MetadataAndSubtitles)
{
    const auto& movie = peers->catalogue().movies().front();
    // Takes the last word of the title. For a title without a space rfind() gives npos, and npos +
    // 1 wraps to 0, so the whole title is used.
    const std::string word = movie.name.substr(movie.name.rfind(' ') + 1);
    const json metas = getJson("/catalog/movie/top/search=" + word + ".json");
    ASSERT_FALSE(metas["metas"].empty());
    EXPECT_EQ(metas["metas"][0]["id"].get<std::string>().substr(0, 2), "tt");
    EXPECT_TRUE(getJson("/catalog/series/top/search=zzzzzz.json")["metas"].empty());

    const json subs = getJson("/abcd1234-%7B%7D/subtitles/series/tt1234567:2:3.json");
    // The position tells how a subtitle is delivered: 0 is a plain file, 1 goes through the
    // wrapping address and 3 is gzipped. A new order on the server has to be followed here.
    ASSERT_EQ(subs["subtitles"].size(), 4u);
    const std::string wrapped = subs["subtitles"][1]["url"];
    EXPECT_NE(wrapped.find("/wrap?from="), std::string::npos);
    const std::string plainUrl = subs["subtitles"][0]["url"];
    const auto srt = client.Get(plainUrl.substr(peers->baseUrl().size()));
    // A SubRip file opens with the number of its first cue, so "1" and a line break show that
    // subtitle text was sent.
    EXPECT_EQ(srt->body.substr(0, 2), "1\n");
    const std::string gzUrl = subs["subtitles"][3]["url"];
    const auto gz = client.Get(gzUrl.substr(peers->baseUrl().size()));
    EXPECT_EQ(gunzip(gz->body).substr(0, 2), "1\n");
    // The parameter names a host other than this server and is refused. Names under .invalid are
    // reserved and resolve nowhere, so no outside host is involved.
    EXPECT_EQ(client.Get("/wrap?from=http%3A%2F%2Fevil.invalid%2F")->status, 400);
}

TEST(PeersOptions, ParsesTheCommandLine)
{
    using peers::parsePeersArgs;
    // The help comes back as text in the result, which is why it can be searched here.
    EXPECT_NE(parsePeersArgs({"--help"}).message.find("--fault PATH=KIND"), std::string::npos);
    const auto good = parsePeersArgs({"--port", "8080", "--titles", "300000", "--seed", "7",
                                      "--fault", "/v1/dns=delay:50", "--data", "/tmp/x"});
    ASSERT_TRUE(good.options);
    EXPECT_EQ(good.options->port, 8080);
    EXPECT_EQ(good.options->titles, 300000);
    // The argument is split at "=": the path goes in the first half of the pair and the kind, with
    // its own parameter, in the second.
    EXPECT_EQ(good.options->faults.at(0).second, "delay:50");
    // 0 is what an option that was not given leaves behind; the same 0 given by hand is refused
    // below.
    EXPECT_EQ(good.options->categories, 0);
    EXPECT_EQ(parsePeersArgs({"--categories", "400"}).options->categories, 400);
    const auto live = parsePeersArgs({"--channels", "20000", "--guide-days", "7"});
    ASSERT_TRUE(live.options);
    EXPECT_EQ(live.options->channels, 20000);
    EXPECT_EQ(live.options->guideDays, 7);
    // Zero is a real choice here, a panel without a guide, unlike zero titles or categories. Left
    // out, the option gives 3 days.
    EXPECT_EQ(parsePeersArgs({"--guide-days", "0"}).options->guideDays, 0);
    EXPECT_EQ(good.options->guideDays, 3);
    // Several values sit just past a limit: 400 categories, 300000 titles and 20000 channels are
    // accepted above, and one more of each fails here. A fault without "=", an unknown option and
    // an option without its value are refused too. The first element spells out its type so that
    // the braced lists after it become vectors as well.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--port", "70000"},
                                                {"--categories", "0"},
                                                {"--categories", "401"},
                                                {"--titles", "0"},
                                                {"--titles", "300001"},
                                                {"--channels", "11"},
                                                {"--channels", "20001"},
                                                {"--guide-days", "15"},
                                                {"--guide-days", "-1"},
                                                {"--fault", "noequals"},
                                                {"--bogus", "1"},
                                                {"--port"}}) {
        const auto parsed = parsePeersArgs(bad);
        EXPECT_FALSE(parsed.options) << bad[0];
        EXPECT_FALSE(parsed.ok) << bad[0];
    }
}

TEST(PeersCatalogue, SameSeedSameCatalogue)
{
    // The first two share size and seed. The third differs in the seed alone, so a difference in
    // its list can only come from that.
    peers::Catalogue a(500, 7), b(500, 7), c(500, 8);
    EXPECT_EQ(a.vodStreamsJson(std::nullopt), b.vodStreamsJson(std::nullopt));
    EXPECT_NE(a.vodStreamsJson(std::nullopt), c.vodStreamsJson(std::nullopt));
    // 166 is 500 / 3 rounded down.
    EXPECT_EQ(a.shows().size(), 166u);
}

// A large panel: hundreds of categories with distinct names, one of them far
// bigger than the others, and every title in a category the panel lists.
TEST(PeersCatalogue, ManyCategoriesWithOneBigOne)
{
    peers::Catalogue catalogue(60000, 1, 400);
    const auto& categories = catalogue.categories(peers::Kind::Vod);
    ASSERT_EQ(categories.size(), 400u);
    EXPECT_EQ(catalogue.categories(peers::Kind::Series).size(), 400u);
    std::set<std::string> names;
    std::map<int, int> sizes;
    for (const auto& category : categories) {
        names.insert(category.name);
        // Each listed category is entered with 0 beforehand, so at() below throws for a film whose
        // category the panel does not list.
        sizes[category.id] = 0;
    }
    EXPECT_EQ(names.size(), 400u);
    EXPECT_EQ(categories.back().name, "PH | Family"); // the names go on by region
    // Films with category 0 are left out of the count.
    for (const auto& movie : catalogue.movies())
        if (movie.categoryId != 0)
            ++sizes.at(movie.categoryId);
    const int biggest = sizes.at(categories.front().id);
    // 60000 / 80 is 750, five times the 150 that an even spread over 400 categories would give.
    EXPECT_GT(biggest, 60000 / 80);
    for (const auto& [id, size] : sizes) {
        if (id != categories.front().id) {
            // Each other category has to stay under a quarter of the biggest: against 800 films,
            // 199 passes and 200 does not. Multiplying avoids the rounding of a division.
            EXPECT_LT(size * 4, biggest) << id;
        }
    }
}

// A provider at scale: every channel found by its id, half of them in the
// first category and none of the others left empty; the same seed, the same
// channels.
TEST(PeersCatalogue, ManyChannelsWithOneBigCategory)
{
    for (const int count : {12, 1601, 20000}) {
        const peers::Catalogue catalogue(10, 1, 0, count), again(10, 1, 0, count);
        const auto& channels = catalogue.channels();
        ASSERT_EQ(int(channels.size()), count);
        std::map<int, int> sizes;
        for (const auto& channel : channels) {
            // Compares addresses, not contents: the lookup has to return this very element, so two
            // channels sharing an id would fail as well.
            ASSERT_EQ(catalogue.channel(channel.id), &channel);
            ++sizes[channel.categoryId];
        }
        const auto& categories = catalogue.categories(peers::Kind::Live);
        // The map has an entry only where a channel was counted, so an empty category would make
        // it smaller than the list.
        EXPECT_EQ(sizes.size(), categories.size()) << count;
        // Doubling avoids rounding an odd count: of 1601 channels the first category needs 801, as
        // 800 * 2 = 1600 falls short.
        EXPECT_GE(sizes.at(categories.front().id) * 2, count);
        EXPECT_EQ(catalogue.liveStreamsJson(std::nullopt), again.liveStreamsJson(std::nullopt));
    }
    // With no count given there are 56 channels, which at eight each makes seven categories.
    EXPECT_EQ(peers::Catalogue(10, 1).channels().size(), 56u) << "the usual eight per category";
}

// A panel without a guide answers its guide addresses with 404.
TEST(PeersGuide, NoGuideDaysServesNoGuide)
{
    peers::PeersOptions options;
    options.guideDays = 0;
    // This test asks for no stream, so it does without the media.
    options.media = false;
    test::RunningPeers peers(options);
    httplib::Client client(peers->baseUrl());
    for (const char* path :
         {"/guide/epg.xml", "/guide/epg.xml.gz", "/xmltv.php?username=demo&password=demo"}) {
        const auto answer = client.Get(path);
        // A result without an answer has no status to read, so this has to stop the test first.
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
    }
}

} // namespace

namespace {

// The demo's first start: the server answers at once, its streams say 503
// while the media are made, and play once they are, with the progress told.
TEST(PeersMedia, MadeLaterTheStreamsWaitForThem)
{
    peers::PeersOptions options;
    options.mediaLater = true;
    test::RunningPeers peers(options);
    httplib::Client client(peers->baseUrl());
    const int movie = peers->catalogue().movies().front().id;
    const std::string path = "/movie/demo/demo/" + std::to_string(movie) + "." +
                             peers->catalogue().movies().front().extension();
    auto answer = client.Get(path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503) << "not yet made";
    ASSERT_TRUE(client.Get("/player_api.php?username=demo&password=demo")) << "the panel answers";

    std::vector<std::pair<int, int>> told;
    // The test sets off the making itself, so it can look at the server both before and after
    // without guessing at a delay. The callback gets the files done and the total, and in the last
    // call the two must be equal.
    peers->makeMedia([&](int done, int total) { told.emplace_back(done, total); });
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().first, told.back().second) << "every file";
    // The same path as before, now for its first 100 bytes, hence 206 for partial content where a
    // whole file would give 200.
    answer = client.Get(path, {{"Range", "bytes=0-99"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 206);
}

} // namespace
