#pragma once

#include "peers_server.h"

#include <QTemporaryDir>
#include <memory>

namespace velmora::test {

// Starts the stand-in peers in-process on a free loopback port, with a fresh
// data folder and the media shared by every test of this build.
class RunningPeers
{
public:
    explicit RunningPeers(peers::PeersOptions options = {});

    peers::PeersServer& operator*() { return *m_server; }
    peers::PeersServer* operator->() { return m_server.get(); }
    std::string dataDir() const { return m_data.path().toStdString(); }
    // Signs up a cloud profile on the stand-in backend, as a phone would;
    // its id.
    std::string signUpProfile(const std::string& username, const std::string& password,
                              const std::string& displayName);

private:
    QTemporaryDir m_data;
    std::unique_ptr<peers::PeersServer> m_server;
};

} // namespace velmora::test
