#include "peers_fixture.h"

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

} // namespace velmora::test
