#pragma once

#include <QString>
#include <functional>

namespace velmora {

class AuthService;
class DeviceService;
class DnsService;
class EpgGuide;
class LocalStore;
class Notices;
class PinGate;
class PlayQueue;
class XtreamService;
class XtreamSession;

// The process-wide services a screen works with, in one place. A screen takes
// a copy of `instances()` when it is made; a test replaces the copy whole
// before opening the screen, so no screen falls back to an instance a test
// did not choose.
struct Services
{
    LocalStore* store = nullptr;
    PinGate* pins = nullptr;
    Notices* notices = nullptr;
    XtreamService* catalogue = nullptr;
    XtreamSession* session = nullptr;
    EpgGuide* guide = nullptr;
    AuthService* auth = nullptr;
    DnsService* servers = nullptr;
    DeviceService* device = nullptr;
    PlayQueue* queue = nullptr;
    // Opens a page over the current one: the router's push.
    std::function<void(const QString& location)> push;

    static Services instances();
};

} // namespace velmora
