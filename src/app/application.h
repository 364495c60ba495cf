#pragma once

#include "core/services/app_settings.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QGuiApplication;
class QQmlApplicationEngine;
class QQmlEngine;

namespace velmora {

class LocalStore;
class Notices;

// Start-up happens in three stages around the application object's creation.

// --help and --version, answered before any window system is needed.
std::optional<int> answerInformationalOptions(int argc, char* argv[]);

// Before the application object exists (and before any thread starts): the
// graphics API for Qt Quick, and how many memory arenas malloc keeps.
void prepareToolkit();

// Right after it: names, number formatting for the engine, fonts, style and
// the decoded-image cache limits.
void configureApplication(QGuiApplication& app);

// Reads the settings from the command line and the environment; with --demo,
// starts the stand-in servers and points the settings at them. Returns an
// exit code when the program must stop (help shown, or bad settings).
// The demo servers are linked only into the executable, so the library that
// tests and packages use carries no test server: main() hands them in.
using DemoStarter = std::function<AppSettings(AppSettings)>;
std::optional<int> applySettings(const QStringList& arguments, const DemoStarter& startDemo = {});

// Lets an engine find the application's QML module (compiled into resources).
void configureEngine(QQmlEngine& engine);

// Posts a message when the store could not put a password in protected storage.
void tellWhatTheStoreCannotKeep(LocalStore* store, Notices* notices);

// Boots the services, then shows the root object. No screen exists before
// the services are ready.
QCoro::Task<> startApplication(QQmlApplicationEngine& engine);

inline constexpr int kImageCacheCount = 600;
inline constexpr qint64 kImageCacheBytes = 160LL * 1024 * 1024;

} // namespace velmora
