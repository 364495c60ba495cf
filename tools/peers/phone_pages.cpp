// The small pages a phone opens from the television's QR code: one completes
// a phone sign-in with the provider account, the other links a cloud profile.
#include "peers_context.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace velmora::peers {

namespace {

// Wraps a body in the shared layout. The title is escaped here, but the body is inserted as
// markup, so callers must escape any outside text they put into it.
std::string page(const std::string& title, const std::string& body)
{
    return R"(<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)" + htmlEscape(title) +
           R"(</title><style>
body{background:#050615;color:#fff;font-family:sans-serif;margin:0;padding:24px}
main{max-width:420px;margin:auto;background:#13142B;border-radius:12px;padding:24px}
h1{font-size:22px;margin-top:0}label{display:block;color:#B0B0B0;margin:14px 0 6px}
input,select{width:100%;box-sizing:border-box;padding:12px;border-radius:8px;border:0;
background:#1E2040;color:#fff;font-size:16px}
button{margin-top:20px;width:100%;padding:14px;border:0;border-radius:8px;color:#fff;
font-size:16px;font-weight:600;background:linear-gradient(135deg,#4C7DFF,#9B4DFF)}
.error{color:#F44336}.ok{color:#4C7DFF}
</style></head><body><main><h1>)" +
           htmlEscape(title) + "</h1>" + body + "</main></body></html>";
}

void html(httplib::Response& response, const std::string& text, int status = 200)
{
    response.status = status;
    response.set_content(text, "text/html; charset=utf-8");
}

// Builds the sign-in form, with an error line above it if the message is not empty. The form names
// no action, so the browser posts it back to the address it came from, which carries the code.
// Fields typed before an error are not filled in again.
std::string activationForm(const PeersContext& context, const std::string& code,
                           const std::string& message)
{
    std::string options;
    // Read afresh for each page, from the same call the POST handler checks the choice against, so
    // the two lists agree. Both callers hold context.mutex at this point.
    const auto profiles = nlohmann::json::parse(serverProfilesJson(context, true));
    for (const auto& profile : profiles) {
        // The id becomes the form's server value and comes back in the POST. The fixed value
        // "other" added after this list is the one the handler tests for first, so a profile with
        // that id could not be chosen.
        options += "<option value=\"" + htmlEscape(profile["id"].get<std::string>()) + "\">" +
                   htmlEscape(profile["title"].get<std::string>()) + "</option>";
    }
    return page("Sign in to Velmora TV",
                (message.empty() ? "" : "<p class=\"error\">" + htmlEscape(message) + "</p>") +
                    "<p>Code " + htmlEscape(code) +
                    "</p>"
                    "<form method=\"post\">"
                    "<label for=\"server\">Server</label><select id=\"server\" name=\"server\">" +
                    options +
                    "<option value=\"other\">Other server…</option>"
                    "</select>"
                    "<label for=\"address\">Server address (for “Other server…”)</label>"
                    "<input id=\"address\" name=\"address\" inputmode=\"url\" "
                    "placeholder=\"http://host:port\">"
                    "<label for=\"guide\">Guide address (optional)</label>"
                    "<input id=\"guide\" name=\"guide\" inputmode=\"url\">"
                    "<label for=\"username\">User name</label>"
                    "<input id=\"username\" name=\"username\" autocomplete=\"username\">"
                    "<label for=\"password\">Password</label>"
                    "<input id=\"password\" name=\"password\" type=\"password\" "
                    "autocomplete=\"current-password\">"
                    "<button type=\"submit\">Sign in on the TV</button></form>");
}

// Works like activationForm, posting back to its own address, but asks only for the cloud
// profile's name and password.
std::string linkForm(const std::string& code, const std::string& message)
{
    return page("Link your Velmora profile",
                (message.empty() ? "" : "<p class=\"error\">" + htmlEscape(message) + "</p>") +
                    "<p>Code " + htmlEscape(code) +
                    "</p>"
                    "<form method=\"post\">"
                    "<label for=\"username\">Profile user name</label>"
                    "<input id=\"username\" name=\"username\" autocomplete=\"username\">"
                    "<label for=\"password\">Password</label>"
                    "<input id=\"password\" name=\"password\" type=\"password\" "
                    "autocomplete=\"current-password\">"
                    "<button type=\"submit\">Link this TV</button></form>");
}

// Shown alike for a code that is unknown, already used or out of time, since the pending check
// does not tell them apart. It is passed to page() as the body, so it has to stay valid markup.
const char* kExpired = "This code has expired. Open a new one on the TV.";

} // namespace

// Replaces the five characters that have a meaning in markup. Both kinds of quote are included
// because the result is also used inside attribute values. Each input character is looked at once,
// so the ampersands this adds are not escaped again. Bytes of UTF-8 text pass through unchanged.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Registers a GET that shows a form and a POST that takes it, for each of the two kinds of code.
// The handlers keep a reference to the context, which must therefore outlive the server.
void addPhonePages(httplib::Server& server, PeersContext& context)
{
    // A code can be used while it exists, has not been completed and has not run out; the exact
    // moment of expiry still counts. The generic parameter lets it serve both activations and
    // links. Callers must hold context.mutex.
    auto pending = [&context](auto& sessions, const std::string& code) {
        const auto it = sessions.find(code);
        return it != sessions.end() && !it->second.completed && it->second.expires >= Clock::now();
    };

    server.Get(R"(/activate/([A-Za-z0-9]+))",
               [&context, pending](const httplib::Request& request, httplib::Response& response) {
                   const std::string code = request.matches[1].str();
                   std::lock_guard lock(context.mutex);
                   if (!pending(context.activations, code))
                       return html(response, page("Sign in to Velmora TV", kExpired), 404);
                   html(response, activationForm(context, code, {}));
               });

    server.Post(R"(/activate/([A-Za-z0-9]+))", [&context, pending](const httplib::Request& request,
                                                                   httplib::Response& response) {
        const std::string code = request.matches[1].str();
        const std::string server = request.get_param_value("server");
        const std::string username = request.get_param_value("username");
        const std::string password = request.get_param_value("password");
        // Called only after every check has passed, so a mistyped form leaves the code pending and
        // the phone can try again. It returns the activation so that each branch can add its own
        // server details.
        const auto complete = [&](Activation& activation) -> Activation& {
            activation.completed = true;
            activation.username = username;
            activation.password = password;
            return activation;
        };
        const auto allSet = [] {
            return page("You're all set",
                        "<p class=\"ok\">Your TV is signing in now. You can close this page.</p>");
        };
        // Held from the check to the last write. Of two phones posting the same code, the second
        // finds it completed and gets the 404, and code that takes the same lock cannot see a
        // half-filled activation.
        std::lock_guard lock(context.mutex);
        if (!pending(context.activations, code))
            return html(response, page("Sign in to Velmora TV", kExpired), 404);
        if (server == "other") {
            // Any panel: the television checks the address and the account.
            const std::string address = request.get_param_value("address");
            if (address.empty())
                return html(response, activationForm(context, code, "Type the server address."),
                            400);
            Activation& activation = complete(context.activations[code]);
            activation.serverUrl = address;
            activation.epgUrl = request.get_param_value("guide");
            return html(response, allSet());
        }
        const auto profiles = nlohmann::json::parse(serverProfilesJson(context, true));
        // The choice is checked against the list again because a POST can carry any value. A
        // missing field arrives as an empty string and is normally refused here too.
        const bool knownServer =
            std::any_of(profiles.begin(), profiles.end(),
                        [&](const auto& profile) { return profile["id"] == server; });
        if (!knownServer)
            return html(response, activationForm(context, code, "Choose a server."), 400);
        // The panel behind every listed server is this one, so the account can
        // be checked here before the television tries it.
        if (!context.account(username, password))
            return html(response, activationForm(context, code, "Invalid username or password"),
                        401);
        // For a listed server only the profile id is stored, while the branch for another server
        // fills in the addresses instead. The account check looks at name and password alone, so
        // the banned demo account completes here and its status is left for the television to
        // meet.
        complete(context.activations[code]).dnsProfileId = server;
        html(response, allSet());
    });

    server.Get(R"(/link/([A-Za-z0-9]+))",
               [&context, pending](const httplib::Request& request, httplib::Response& response) {
                   // The pattern admits only letters and digits, so a path with anything else in
                   // its last part does not reach this handler.
                   const std::string code = request.matches[1].str();
                   std::lock_guard lock(context.mutex);
                   if (!pending(context.links, code))
                       return html(response, page("Link your Velmora profile", kExpired), 404);
                   html(response, linkForm(code, {}));
               });

    server.Post(R"(/link/([A-Za-z0-9]+))", [&context, pending](const httplib::Request& request,
                                                               httplib::Response& response) {
        const std::string code = request.matches[1].str();
        {
            // The lock covers just this first look, which turns away dead codes before the slow
            // password check. Its block ends before that check, so other requests needing the lock
            // are not held up.
            std::lock_guard lock(context.mutex);
            if (!pending(context.links, code))
                return html(response, page("Link your Velmora profile", kExpired), 404);
        }
        // Checked outside the lock: the password hash takes a moment by design.
        const auto profile = context.store->checkProfile(request.get_param_value("username"),
                                                         request.get_param_value("password"));
        // A wrong password leaves the link untouched, so the same code can be tried again until it
        // expires.
        if (!profile)
            return html(response, linkForm(code, "Invalid username or password"), 401);
        std::lock_guard lock(context.mutex);
        // Checked a second time because the code may have run out or been completed by another
        // phone while the lock was released. Without this, the later of two posts would overwrite
        // the profile already linked.
        if (!pending(context.links, code))
            return html(response, page("Link your Velmora profile", kExpired), 404);
        // The entry is known to exist from the check above, so the index operator does not create
        // one. The reference is used under the same lock.
        ProfileLink& link = context.links[code];
        link.completed = true;
        link.profileId = profile->id;
        link.displayName = profile->displayName;
        // The display name goes into the page body, which page() does not escape, so it is escaped
        // here.
        html(response, page("Profile linked", "<p class=\"ok\">Your TV now uses the profile " +
                                                  htmlEscape(profile->displayName) + ".</p>"));
    });
}

} // namespace velmora::peers
