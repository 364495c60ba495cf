#pragma once

#include <QString>
#include <functional>

namespace velmora {

class ApiClient;
class AuthService;
class ContentCache;
class DemoStatus;
class DeviceService;
class DnsService;
class EpgGuide;
class ImmersiveMode;
class IptvService;
class LocalStore;
class Notices;
class PinGate;
class PlayQueue;
class RecordingService;
class ProfileService;
class SearchService;
class SubtitleAddonService;
class XtreamService;
class XtreamSession;

// Where screens go: the router's moves. Each looks the router up when it is
// used, so a message's action may outlive the screen that posted it.
struct Navigator
{
    // Opens a page over the current one.
    std::function<void(const QString& location)> push;
    // Puts a page in place of the whole stack.
    std::function<void(const QString& location)> go;
    // Puts a page in place of the current one.
    std::function<void(const QString& location)> replace;
    // Closes the current page, or goes to `sectionHome` when none lies below.
    std::function<void(const QString& sectionHome)> back;
};

// The process-wide services a screen works with, in one place and the only
// way in: the router makes each screen with `instances()`; a test replaces the
// copy whole before opening the screen, so no screen falls back to an
// instance a test did not choose.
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
    ProfileService* profiles = nullptr;
    IptvService* iptv = nullptr;
    SearchService* search = nullptr;
    SubtitleAddonService* subtitles = nullptr;
    RecordingService* recordings = nullptr;
    // The category lists kept for the run.
    ContentCache* caches = nullptr;
    // Full screen while a player or multiview shows.
    ImmersiveMode* windowMode = nullptr;
    // The backend of the account service (profiles, phone sign-in).
    ApiClient* backend = nullptr;
    // Whether the demo's media are still being made (a first demo start).
    DemoStatus* demo = nullptr;
    Navigator navigator;

    static Services instances();
};

} // namespace velmora
