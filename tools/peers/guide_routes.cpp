// The host of the provider's XMLTV guide, plain and gzip-compressed.
#include "peers_context.h"

#include <httplib.h>
#include <zlib.h>

namespace velmora::peers {

namespace {

// Formats Unix seconds as an XMLTV timestamp in UTC, so the offset can be the fixed text +0000.
// For example, 86400 becomes "19700102000000 +0000".
std::string xmltvTime(std::int64_t seconds)
{
    const std::time_t time = seconds;
    std::tm tm{};
    // gmtime_r fills the caller's own struct, where gmtime would use a static one that other
    // threads could overwrite.
    gmtime_r(&time, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S +0000", &tm);
    return buffer;
}

// A guide from a day ago to the days ahead asked for, written the ways real
// guides are: entities, CDATA, several titles, comments and a doctype.
std::string buildGuide(const PeersContext& context)
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const std::int64_t days = context.options.guideDays;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                      "<tv generator-info-name=\"velmora-peers\">\n"
                      "<!-- channels -->\n";
    // XMLTV wants the channel elements ahead of the programmes, hence two passes over the same
    // list. Both skip channels with an empty epgId, so each programme refers to a channel declared
    // here.
    for (const LiveChannel& channel : context.catalogue.channels()) {
        if (channel.epgId().empty())
            continue;
        xml += "  <channel id=\"" + channel.epgId() + "\"><display-name lang=\"en\">" +
               htmlEscape(channel.name) + "</display-name></channel>\n";
    }
    // Runs on across channels instead of restarting, and is raised before use, so the first
    // programme is 1. Titles 5, 10, 15 use CDATA, descriptions 7, 14, 21 get the mixed form, and
    // programme 35 gets both.
    int counter = 0;
    for (const LiveChannel& channel : context.catalogue.channels()) {
        if (channel.epgId().empty())
            continue;
        // The window reaches 86400 seconds back and guideDays forward: with 2 days it spans three
        // days in all.
        for (const Programme& p :
             context.catalogue.programmes(channel, now - 86400, now + days * 86400)) {
            ++counter;
            xml += "  <programme start=\"" + xmltvTime(p.start) + "\" stop=\"" + xmltvTime(p.stop) +
                   "\" channel=\"" + channel.epgId() + "\">\n";
            // A parser does not decode entities inside CDATA, so the title goes in unescaped;
            // escaping it would leave a literal "&amp;" in the text.
            if (counter % 5 == 0)
                xml += "    <title lang=\"en\"><![CDATA[" + p.title + "]]></title>\n";
            else
                xml += "    <title lang=\"en\">" + htmlEscape(p.title) + "</title>\n";
            if (!p.altTitle.empty())
                xml += "    <title lang=\"fr\">" + htmlEscape(p.altTitle) + "</title>\n";
            // Mixes escaped text, a bare ampersand that is legal only within CDATA, and one
            // decimal and one hexadecimal character reference.
            if (counter % 7 == 0)
                xml += "    <desc lang=\"en\">" + htmlEscape(p.description) +
                       " <![CDATA[Part & parcel.]]> &#8212; &#x2605;</desc>\n";
            else
                xml += "    <desc lang=\"en\">" + htmlEscape(p.description) + "</desc>\n";
            xml += "    <category lang=\"en\">General</category>\n  </programme>\n";
        }
    }
    xml += "</tv>\n";
    return xml;
}

} // namespace

// Compresses everything in one deflate call, which works because the output buffer is sized for
// the worst case beforehand.
std::string gzip(const std::string& bytes)
{
    z_stream stream{};
    // 15 window bits plus 16: a gzip header rather than a zlib one.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Asked after deflateInit2, because the bound depends on the stream's settings, the gzip
    // wrapper included.
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes really written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The handlers keep a reference to the context, so it must outlive the server's routes.
void addGuideRoutes(httplib::Server& server, PeersContext& context)
{
    if (context.options.guideDays == 0) { // a panel without a guide
        for (const char* path : {"/guide/epg.xml", "/guide/epg.xml.gz", "/xmltv.php"})
            server.Get(path, [](const httplib::Request&, httplib::Response& response) {
                response.status = 404;
            });
        return;
    }
    // Built on first use and kept: a guide covers days, a run of the peers
    // hours. Shared, not copied: a week's guide is a hundred megabytes.
    struct Texts
    {
        std::string plain, compressed;
    };
    struct Guide
    {
        std::mutex mutex;
        std::shared_ptr<const Texts> texts;
        Clock::time_point built;
    };
    // Each handler holds a copy of `current`, and with it this pointer, so the cache outlives this
    // function.
    auto guide = std::make_shared<Guide>();
    auto current = [guide, &context]() {
        // Held through the build as well, so requests arriving together wait for one guide instead
        // of each building their own.
        std::lock_guard lock(guide->mutex);
        if (!guide->texts || Clock::now() - guide->built > std::chrono::hours(1)) {
            auto texts = std::make_shared<Texts>();
            texts->plain = buildGuide(context);
            texts->compressed = gzip(texts->plain);
            // A finished object replaces the old one, which is never altered in place; a response
            // still reading the old texts keeps them alive through its own pointer.
            guide->texts = std::move(texts);
            guide->built = Clock::now();
        }
        return guide->texts;
    };
    server.Get("/guide/epg.xml", [current](const httplib::Request&, httplib::Response& response) {
        response.set_content(current()->plain, "application/xml");
    });
    server.Get("/guide/epg.xml.gz",
               [current](const httplib::Request&, httplib::Response& response) {
                   response.set_content(current()->compressed, "application/gzip");
               });
    // The panel's own guide, for the account that asks.
    server.Get("/xmltv.php",
               [current, &context](const httplib::Request& request, httplib::Response& response) {
                   // The account only decides whether to answer: the guide is the same for
                   // everyone, and a refused request returns before it could trigger a build.
                   if (!context.account(request.get_param_value("username"),
                                        request.get_param_value("password"))) {
                       response.status = 403;
                       return;
                   }
                   response.set_content(current()->plain, "application/xml");
               });
}

} // namespace velmora::peers
