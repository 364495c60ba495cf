// libFuzzer target for what the backend answers: the server list, the phone
// sign-in session and its poll (with the addresses typed on the phone), and
// the cloud profile's library merged into the store. A reader may refuse an
// answer with FormatError and nothing else. An address the product accepted
// must be accepted again unchanged, and merging the same library twice must
// leave what merging it once left.
#include "core/net/errors.h"
#include "core/services/device_service.h"
#include "core/services/dns_service.h"
#include "core/services/local_store.h"
#include "core/services/server_address.h"
#include "fuzz_support.h"

using namespace velmora;

namespace {

enum Answer { Servers, Session, Poll, Library, Count };

void settled(const ServerAddress& address, ServerAddress (*read)(const QString&))
{
    if (!address.ok() || address.url.isEmpty())
        return;
    const ServerAddress again = read(address.url);
    if (!again.ok() || again.url != address.url)
        fuzz::fault("an accepted address changes when it is read again");
}

void phoneAnswer(const Json& answer)
{
    const PhoneSignin signin = PhoneSignin::fromAnswer(answer);
    if (signin.serverUrl)
        settled(ServerAddress::server(*signin.serverUrl), &ServerAddress::server);
    if (signin.epgUrl)
        settled(ServerAddress::guide(*signin.epgUrl), &ServerAddress::guide);
}

void mergeTwice(const Json& library)
{
    LocalStore store(fuzz::emptyScratchFolder());
    if (!store.readFile())
        fuzz::fault("the store's folder could not be used");
    store.mergeLibrary(library);
    const Json once = store.exportLibrary();
    store.mergeLibrary(library);
    if (store.exportLibrary() != once)
        fuzz::fault("merging the same library again changed it");
}

void read(Answer kind, const Json& answer)
{
    switch (kind) {
    case Servers:
        for (const DnsProfile& profile : DnsService::profilesFrom(answer))
            settled(ServerAddress::server(profile.hostUrl), &ServerAddress::server);
        break;
    case Session:
        ActivationInfo::fromAnswer(answer);
        break;
    case Poll:
        phoneAnswer(answer);
        break;
    case Library:
        mergeTwice(answer);
        break;
    case Count:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto picked = fuzz::pick(data, size, Count);
    if (!picked)
        return 0;
    const fuzz::Answer answer = fuzz::readAnswer(picked->rest);
    if (!answer.readable)
        return 0; // "The backend's answer could not be read."
    try {
        read(Answer(picked->choice), answer.json.value_or(Json()));
    } catch (const FormatError&) {
    }
    return 0;
}
