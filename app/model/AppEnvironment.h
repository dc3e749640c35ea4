#pragma once

#include "app/model/LaunchOptions.h"
#include "app/model/Services.h"
#include "app/model/UserDefaults.h"
#include "core/feed/AgentFeed.h"
#include "core/sys/Clock.h"
#include "core/sys/DesktopBackground.h"
#include "core/sys/Scheduler.h"

#include <functional>
#include <string>

class QObject;

namespace qv {

// Everything the model takes from outside. The application hands in the real
// clock, loop and platform services; tests hand in fakes. A service that this
// machine lacks, or that is not part of this build, is left empty and the
// model does without it.
struct AppEnvironment {
    const Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    MainQueue* mainQueue = nullptr;
    std::string home;
    UserDefaults* defaults = nullptr;
    LaunchOptions options;
    std::string version;
    // Builds the feed's surroundings: readers and watcher for a live feed.
    std::function<FeedEnvironment(bool demo)> feedEnvironment;

    AgentProcesses* processes = nullptr;
    HookSwitch* hooks = nullptr;
    NowPlayingService* nowPlaying = nullptr;
    CatalogRefresh* catalog = nullptr;
    Biometrics* biometrics = nullptr;
    LoginItem* loginItem = nullptr;
    Windows* windows = nullptr;
    AwaySignals* away = nullptr;
    CrashReporting* crashes = nullptr;
    // The updater (support/Updates), which the Behavior page reads through the
    // model: the model only hands it on, as the object QML binds.
    QObject* updates = nullptr;
    // What the desktop shows: the desktop wallpaper and its live name.
    const DesktopBackground* desktop = nullptr;
    DepthPreparation* depth = nullptr;
    const SystemClockSettings* clockSettings = nullptr;
};

} // namespace qv
