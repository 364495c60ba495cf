// Playlists as panels and playlist hosts serve them: "get.php" writes the
// account's whole catalogue as an m3u_plus playlist, as Xtream panels do;
// "/playlist/tricky.m3u" is a hand-written file with the shapes users'
// playlists take, pointing at this server's own streams.
#include "catalogue.h"
#include "peers_context.h"

#include <fstream>
#include <httplib.h>
#include <memory>
#include <sstream>
#include <string>

namespace velmora::peers {

namespace {

// Builds two playlists from the shared catalogue and registers the routes that serve them, plus a
// third route for a playlist file named in the options. The addresses written here are the paths
// the provider routes answer, so a change to either side has to be matched in the other. The
// playlist text is made anew for a request, from the catalogue and the Host header, while the
// optional file is held in memory from registration on. Attribute values mostly pass through a
// helper that turns double quotes into single ones, since a double quote would end the value
// early: Say "Hi" becomes Say 'Hi'.
std::string quoted(std::string value)
{
    for (char& c : value)
        if (c == '"')
            c = '\'';
    return value;
}

// Linear search by id within one kind, so equal ids under different kinds do not mix. An id
// without a category still gives a group title, never an empty one.
std::string categoryName(const Catalogue& catalogue, Kind kind, int id)
{
    for (const Category& category : catalogue.categories(kind))
        if (category.id == id)
            return category.name;
    return "Uncategorised";
}

// Live channels come first, then movies, then episodes, and lines end in a bare LF, unlike those
// of tricky(). The user and password are the ones the caller has already checked, and they are
// repeated in the guide address and in every stream address.
std::string m3uPlus(const Catalogue& catalogue, const std::string& base, const std::string& user,
                    const std::string& pass)
{
    const std::string account = user + "/" + pass;
    std::string out = "#EXTM3U x-tvg-url=\"" + base + "/xmltv.php?username=" + user +
                      "&password=" + pass + "\"\n";
    for (const LiveChannel& channel : catalogue.channels()) {
        out += "#EXTINF:-1 tvg-id=\"" + quoted(channel.epgId()) + "\" tvg-name=\"" +
               quoted(channel.name) + "\" tvg-logo=\"" + catalogue.imageUrl("logo", channel.id) +
               "\" group-title=\"" +
               quoted(categoryName(catalogue, Kind::Live, channel.categoryId)) + "\"";
        // Written for archive channels alone, because the timeshift routes answer 404 for a
        // channel without an archive.
        if (channel.archive())
            out += " catchup=\"xc\" catchup-days=\"7\"";
        // The name after the comma is left as it is: it runs to the end of the line and no quotes
        // enclose it.
        out += "," + channel.name + "\n" + base + "/live/" + account + "/" +
               std::to_string(channel.id) + ".ts\n";
    }
    for (const Movie& movie : catalogue.movies())
        out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + quoted(movie.name) + "\" tvg-logo=\"" +
               catalogue.imageUrl("poster", movie.id) + "\" group-title=\"" +
               quoted(categoryName(catalogue, Kind::Vod, movie.categoryId)) + "\"," + movie.name +
               "\n" + base + "/movie/" + account + "/" + std::to_string(movie.id) + "." +
               movie.extension() + "\n";
    // Seasons and episodes count from 1, so a show with 2 seasons of 3 episodes gives 6 entries,
    // and one with no seasons gives none.
    for (const Show& show : catalogue.shows())
        for (int season = 1; season <= show.seasons; ++season)
            for (int episode = 1; episode <= show.episodesPerSeason; ++episode) {
                char number[32];
                // Season 1, episode 2 gives " S01 E02". The leading space joins it to the show's
                // name, and two int values of any size fit in the 32 bytes.
                std::snprintf(number, sizeof number, " S%02d E%02d", season, episode);
                out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + quoted(show.name) + number +
                       "\" tvg-logo=\"" + catalogue.imageUrl("poster", show.id) +
                       "\" group-title=\"" +
                       quoted(categoryName(catalogue, Kind::Series, show.categoryId)) + "\"," +
                       show.name + number + "\n" + base + "/series/" + account + "/" +
                       std::to_string(Catalogue::episodeId(show.id, season, episode)) + ".mp4\n";
            }
    return out;
}

// The shapes users' playlists take, on the demo account: a byte order mark
// and CRLF, the guide in the header, quotes of both kinds and none, a comma
// inside a quoted value, groups split by ";", #EXTGRP, VLC options and the
// "|User-Agent=" suffix, an entry without an address, and every kind.
std::string tricky(const Catalogue& catalogue, const std::string& base)
{
    // The streams answer 403 unless the context knows an account with this user and password.
    const std::string live = base + "/live/demo/demo/";
    // The catalogue must hold at least two channels, one movie and one show: front() and [1] do
    // not check.
    const LiveChannel& first = catalogue.channels().front();
    const LiveChannel& second = catalogue.channels()[1];
    const Movie& movie = catalogue.movies().front();
    const Show& show = catalogue.shows().front();
    // The "#" also ends the last hex escape. A character that is a hex digit in its place would be
    // read as part of the escape.
    std::string out = "\xEF\xBB\xBF#EXTM3U url-tvg=\"" + base + "/guide/epg.xml.gz\"\r\n\r\n";
    out += "#EXTINF:-1 tvg-id=\"" + quoted(first.epgId()) + "\" tvg-name='" + first.name +
           "' tvg-chno=1 group-title=\"News;Favourites\"," + first.name + ", live\r\n" + live +
           std::to_string(first.id) + ".ts\r\n";
    // The unquoted id ends at the space, and the name starts after the second comma, not at the
    // one inside the group title. The spaces after ".ts" are deliberate input for a reader that
    // has to trim addresses.
    out += "#EXTINF:-1 tvg-id=" + quoted(second.epgId()) + " group-title=\"News, and more\"," +
           second.name +
           "\r\n#EXTVLCOPT:http-user-agent=VelmoraTricky/1.0\r\n"
           "#EXTVLCOPT:http-referrer=" +
           base + "/\r\n" + live + std::to_string(second.id) + ".ts   \r\n";
    // The next line is another #EXTINF, so a reader must not give this entry the address that
    // follows later.
    out += "#EXTINF:-1,An entry without an address\r\n";
    out += "#EXTINF:-1 tvg-id=\"\",Grouped by EXTGRP\r\n#EXTGRP:Other\r\n" + live +
           std::to_string(first.id) + ".ts|User-Agent=Velmora Suffix&Referer=" + base + "/r\r\n";
    out += "# a comment line\r\n#EXTINF:0 group-title=\"Films\"," + movie.name + "\r\n" + base +
           "/movie/demo/demo/" + std::to_string(movie.id) + "." + movie.extension() + "\r\n";
    // The title and the address have to name the same episode: S01 E02 is episodeId(show.id, 1,
    // 2).
    out += "#EXTINF:0 group-title=\"Shows\"," + show.name + " S01 E02\r\n" + base +
           "/series/demo/demo/" + std::to_string(Catalogue::episodeId(show.id, 1, 2)) + ".mp4\r\n";
    return out;
}

} // namespace

// The handlers keep a reference to the context, so it must outlive the server.
void addPlaylistRoutes(httplib::Server& server, PeersContext& context)
{
    server.Get(
        "/get.php", [&context](const httplib::Request& request, httplib::Response& response) {
            const std::string user = request.get_param_value("username");
            const std::string pass = request.get_param_value("password");
            if (!context.account(user, pass)) {
                response.status = 403; // as panels refuse a playlist to a wrong account
                return;
            }
            // The Host header carries the name and port the client itself used, so the addresses
            // in the playlist can be reached from where the client is.
            const std::string base = "http://" + request.get_header_value("Host");
            response.set_content(m3uPlus(context.catalogue, base, user, pass), "audio/x-mpegurl");
        });
    // Without the option the route is not registered at all.
    if (!context.options.playlistFile.empty()) {
        // Read once: a benchmark's playlist of tens of megabytes.
        std::ifstream in(context.options.playlistFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The handler is copied into the server and may run on several threads. The copies share
        // this one string, which is const and so needs no lock.
        auto served = std::make_shared<const std::string>(text.str());
        server.Get("/playlist/file.m3u",
                   [served](const httplib::Request&, httplib::Response& response) {
                       response.set_content(*served, "audio/x-mpegurl");
                   });
    }
    server.Get("/playlist/tricky.m3u",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   const std::string base = "http://" + request.get_header_value("Host");
                   response.set_content(tricky(context.catalogue, base), "audio/x-mpegurl");
               });
}

} // namespace velmora::peers
