/*
 * Starts a peers server for a test and signs up profiles on it over HTTP. The constructor
 * overrides the host, port and data folder whatever the caller passed, and fills in the media
 * folder when it is empty; port 0 lets the system pick a free one.
 */
#include "peers_fixture.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace velmora::test {

RunningPeers::RunningPeers(peers::PeersOptions options)
{
    options.host = "127.0.0.1";
    options.port = 0;
    options.dataDir = m_data.path().toStdString();
    if (options.mediaDir.empty())
        options.mediaDir = VELMORA_TEST_MEDIA_DIR;
    m_server = std::make_unique<peers::PeersServer>(options);
    m_server->start();
}

std::string RunningPeers::signUpProfile(const std::string& username, const std::string& password,
                                        const std::string& displayName)
{
    httplib::Client client("127.0.0.1", m_server->port());
    const nlohmann::json body{
        {"username", username}, {"password", password}, {"displayName", displayName}};
    const auto answer = client.Post("/v1/profile/signup", body.dump(), "application/json");
    if (!answer)
        return {};
    // Parsing without exceptions turns a malformed body into a discarded value, which is no object
    // and so ends as an empty id.
    const auto created = nlohmann::json::parse(answer->body, nullptr, false);
    return created.is_object() && created.contains("profileId") && created["profileId"].is_string()
               ? created["profileId"].get<std::string>()
               : std::string();
}

} // namespace velmora::test
