#pragma once

#include "app/model/Recap.h"
#include "core/model/AgentSession.h"
#include "core/store/StateFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QUrl;

namespace qv {

class UserDefaults;

// The model's collaborators: each is built by its own part of the
// application and reached through one of these faces, so the model can be
// driven with fakes and started where a platform service is missing.

// One snapshot of the machine's process table and what can be asked of it.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // The agent's root process of each session whose process was found, at
    // the time of the scan (seconds since 1970); `hookAgents` are the agent
    // processes the hook's records name.
    [[nodiscard]] virtual std::map<std::string, int32_t> processes(const std::vector<AgentSession>& sessions,
                                                                   const HookAgents& hookAgents,
                                                                   double now) const = 0;
    // Sessions whose agent process has ended, as of the last processes(): one
    // an earlier scan found, or one the hook's record names.
    [[nodiscard]] virtual std::set<std::string> deadSessions() const = 0;
    [[nodiscard]] virtual bool isStopped(int32_t pid) const = 0;
    // Whether the agent's tree runs a shell command started since the time
    // (seconds since 1970).
    [[nodiscard]] virtual bool isRunningShell(int32_t pid, double startedSince) const = 0;
    // Whether a pause of the root would pause its session's work.
    [[nodiscard]] virtual bool canPause(int32_t pid) const = 0;
    // Stop or continue the whole tree under the root.
    virtual void pause(int32_t pid) const = 0;
    virtual void resume(int32_t pid) const = 0;
    // Lets go of every tree the application paused but those of these roots,
    // whose sessions show as paused; gives the roots it let go.
    virtual std::set<int32_t> release(const std::set<int32_t>& shown) const = 0;
};

class AgentProcesses {
public:
    virtual ~AgentProcesses() = default;
    // Every process as it is now: what a pause or resume signals from.
    [[nodiscard]] virtual std::unique_ptr<ProcessTable> table() = 0;
    // What the tick asks about every second: the agents and their trees as
    // they are now, other processes as lately read.
    [[nodiscard]] virtual std::unique_ptr<ProcessTable> tickTable() { return table(); }
};

// The approval hook in Claude Code's settings. The operations give the
// user-facing text of what failed, or nothing.
class HookSwitch {
public:
    virtual ~HookSwitch() = default;
    [[nodiscard]] virtual bool isEnabled() = 0;
    [[nodiscard]] virtual std::optional<std::string> installHook() = 0;
    [[nodiscard]] virtual std::optional<std::string> enable() = 0;
    [[nodiscard]] virtual std::optional<std::string> disable() = 0;
};

// The focused session as the desktop's media controls show it.
class NowPlayingService {
public:
    struct Commands {
        std::function<void()> onPlay, onPause, onToggle, onNext, onPrevious;
    };
    virtual ~NowPlayingService() = default;
    virtual void setCommands(Commands commands) = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Assigned on every live tick; acts only on a change.
    virtual void setKeepAlive(bool keepAlive) = 0;
    virtual void update(const std::optional<AgentSession>& focused, int64_t index, int64_t count, bool controllable) = 0;
};

// The downloaded wallpaper catalogue (wallpaper/CatalogStore).
class CatalogRefresh {
public:
    // Where the catalogue document is served unless the settings say otherwise.
    static constexpr const char* defaultCatalogURL = "https://quorvalent.app/wallpapers/catalog.json";
    // The settings key that overrides it.
    static constexpr const char* catalogURLKey = "catalogURL";

    // The address from the settings; the default when the key is absent or
    // not a text. Refreshes refuse an address that is not https (nor plain
    // http to this machine) and say so in the log.
    [[nodiscard]] static QUrl catalogURL(const UserDefaults& defaults);

    virtual ~CatalogRefresh() = default;
    // Starts a refresh when the index is older than maxAge seconds.
    virtual void refreshIfNeeded(double maxAge) = 0;
};

// Whether the user can unlock with a fingerprint instead of typing. The
// service behind it may take seconds to answer (it may first have to be
// started), so the question never waits: the answer comes later, on the
// main thread, or at once when there is nobody to ask.
class Biometrics {
public:
    virtual ~Biometrics() = default;
    // `answer` runs once, unless this object goes first.
    virtual void check(std::function<void(bool usable)> answer) = 0;
};

// The XDG autostart entry that starts the application at login.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    // Throws std::system_error on failure.
    virtual void setEnabled(bool enabled) = 0;
};

// Reports of the application's own crashes and hangs.
class CrashReporting {
public:
    virtual ~CrashReporting() = default;
    // Saves a report of every crash and hang from now on, and tells the log
    // of those that earlier runs saved.
    virtual void subscribe() = 0;
};

// The application's windows, each created once and brought back on show.
class Windows {
public:
    // The settings key under which the settings window keeps its frame
    // (WindowFrame.h).
    static constexpr const char* settingsFrameKey = "QuorvalentMain";

    virtual ~Windows() = default;
    virtual void showMainWindow() = 0;
    virtual void showPreview() = 0;
    virtual void showRecap(const Recap& recap) = 0;
    // Closes a recap still shown; nothing when none is.
    virtual void closeRecap() = 0;
};

// The desktop's word that the user walked away or came back. The handlers
// run on the main thread; a desktop may lack any of the sources, and then
// that handler is never called.
class AwaySignals {
public:
    struct Handlers {
        std::function<void()> screenSaverStarted, screenSaverStopped;
        std::function<void()> locked, unlocked;
        std::function<void()> displaysSlept, displaysWoke;
    };
    virtual ~AwaySignals() = default;
    // Called once, at start-up; the handlers are kept for good.
    virtual void observe(Handlers handlers) = 0;
};

// The wallpaper's depth preparation: the cut-out of a still picture, the
// layered copy of a video. Each job runs off the main thread as soon as it is
// asked for, beside any still under way; the callbacks come back on the main
// thread, the progress values before the job's `done`.
class DepthPreparation {
public:
    virtual ~DepthPreparation() = default;
    // `done` learns whether the picture has a cut-out now.
    virtual void prepareStill(const std::string& path, std::function<void(bool)> done) = 0;
    // `progress` receives values from 0 to 1 while a layered copy is made;
    // `done` learns whether the video has a current layered copy now.
    virtual void prepareVideo(const std::string& path, std::function<void(double)> progress,
                              std::function<void(bool)> done) = 0;
};

// The face and weight of the desktop's own lock-screen clock, as far as the
// desktop says: what it does not say is absent.
class SystemClockSettings {
public:
    struct Reading {
        std::optional<std::string> font;
        std::optional<double> weight;
    };
    virtual ~SystemClockSettings() = default;
    [[nodiscard]] virtual Reading read() const = 0;
};

} // namespace qv
