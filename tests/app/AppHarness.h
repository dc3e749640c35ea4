#pragma once

#include "app/model/AppModel.h"
#include "app/support/Updates.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeReader.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempDir.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

// Every call the model makes of its collaborators, in order, as short texts.
using CallLog = std::vector<std::string>;

class LoggingScheduler final : public Scheduler {
public:
    LoggingScheduler(ManualScheduler& inner, CallLog& log) : m_inner(inner), m_log(log) {}
    [[nodiscard]] std::unique_ptr<Timer> repeat(double interval, std::function<void()> action) override;

private:
    ManualScheduler& m_inner;
    CallLog& m_log;
};

class FakeMainQueue final : public MainQueue {
public:
    void post(std::function<void()> work) override { m_work.push_back(std::move(work)); }
    // Runs what was posted, in order.
    void drain();
    [[nodiscard]] size_t pending() const { return m_work.size(); }

private:
    std::deque<std::function<void()>> m_work;
};

// A process table the test fills: which session runs under which pid, which
// pids are stopped, which run a shell command started when, which cannot be
// paused and which the application paused itself.
struct FakeProcesses final : AgentProcesses {
    explicit FakeProcesses(CallLog& log) : log(log) {}
    [[nodiscard]] std::unique_ptr<ProcessTable> table() override;

    CallLog& log;
    std::map<std::string, int32_t> pidOf;
    std::set<int32_t> stopped;
    // pid → when its shell command started (seconds since 1970).
    std::map<int32_t, double> runningShell;
    std::set<int32_t> unpausable;
    // Sessions whose process was found and has ended.
    std::set<std::string> dead;
    // Let go, and no longer stopped, once release() is not told to keep them.
    std::set<int32_t> pausedHere;
};

struct FakeHooks final : HookSwitch {
    explicit FakeHooks(CallLog& log) : log(log) {}
    bool isEnabled() override;
    std::optional<std::string> installHook() override;
    std::optional<std::string> enable() override;
    std::optional<std::string> disable() override;

    CallLog& log;
    bool enabled = false;
    std::optional<std::string> installError;
};

struct FakeNowPlaying final : NowPlayingService {
    explicit FakeNowPlaying(CallLog& log) : log(log) {}
    void setCommands(Commands c) override;
    void setEnabled(bool enabled) override;
    void setKeepAlive(bool keepAlive) override;
    void update(const std::optional<AgentSession>& focused, int64_t index, int64_t count, bool controllable) override;

    CallLog& log;
    Commands commands;
};

struct FakeCatalog final : CatalogRefresh {
    explicit FakeCatalog(CallLog& log) : log(log) {}
    void refreshIfNeeded(double maxAge) override;
    CallLog& log;
};

// Answers at once, or keeps the questions for the test to answer later.
struct FakeBiometrics final : Biometrics {
    explicit FakeBiometrics(CallLog& log) : log(log) {}
    void check(std::function<void(bool)> answer) override;
    // Answers every question kept so far.
    void answerKept(bool usable);
    CallLog& log;
    bool answer = false;
    bool keepsQuestions = false;
    std::vector<std::function<void(bool)>> kept;
};

struct FakeWindows final : Windows {
    explicit FakeWindows(CallLog& log) : log(log) {}
    void showMainWindow() override { log.push_back("windows.showMainWindow"); }
    void showPreview() override { log.push_back("windows.showPreview"); }
    void showRecap(const Recap& recap) override
    {
        log.push_back("windows.showRecap");
        recaps.push_back(recap);
    }
    void closeRecap() override { log.push_back("windows.closeRecap"); }
    CallLog& log;
    std::vector<Recap> recaps;
};

struct FakeCrashReporting final : CrashReporting {
    explicit FakeCrashReporting(CallLog& log) : log(log) {}
    void subscribe() override { log.push_back("crashes.subscribe"); }
    CallLog& log;
};

// Keeps the model's away handlers for the test to call.
struct FakeAwaySignals final : AwaySignals {
    explicit FakeAwaySignals(CallLog& log) : log(log) {}
    void observe(Handlers h) override
    {
        log.push_back("away.observe");
        handlers = std::move(h);
    }
    CallLog& log;
    Handlers handlers;
};

// Keeps every preparation the model starts, for the test to answer.
struct FakeDepthPreparation final : DepthPreparation {
    struct Job {
        std::string path;
        bool video = false;
        std::function<void(double)> progress;
        std::function<void(bool)> done;
    };
    explicit FakeDepthPreparation(CallLog& log) : log(log) {}
    void prepareStill(const std::string& path, std::function<void(bool)> done) override;
    void prepareVideo(const std::string& path, std::function<void(double)> progress,
                      std::function<void(bool)> done) override;
    CallLog& log;
    std::vector<Job> jobs;
};

struct FakeClockSettings final : SystemClockSettings {
    explicit FakeClockSettings(CallLog& log) : log(log) {}
    Reading read() const override
    {
        log.push_back("clockSettings.read");
        return reading;
    }
    CallLog& log;
    Reading reading;
};

// An application model over a temporary home with fakes for every service;
// the fake reader's sessions are what the live feed sees.
class AppHarness {
public:
    struct Options {
        LaunchOptions launch;
        bool hooksEnabled = false;
        double start = 1'700'000'000.0;
        // Files put under the home before the model starts, by relative
        // path; "{home}" in their bytes stands for the home's path.
        std::map<std::string, std::string> files;
        // Real services in place of the fakes, when set.
        AgentProcesses* processes = nullptr;
        NowPlayingService* nowPlaying = nullptr;
        AwaySignals* away = nullptr;
        DepthPreparation* depth = nullptr;
        // The desktop's picture, a file under the home by relative path.
        std::optional<std::string> desktopPicture;
        // A real desktop in place of the fake, which the live feed draws too.
        const DesktopBackground* desktop = nullptr;
        // What the desktop says of its clock at start-up.
        SystemClockSettings::Reading clock;
        // When set, the real hook installer over the harness's home, copying
        // the programs from this folder.
        std::string hookPrograms;
        // A real autostart entry under the home's configuration folder.
        bool autostart = false;
        // The network the updater asks; none by default.
        QNetworkAccessManager* network = nullptr;
    };

    explicit AppHarness(Options options);
    AppHarness() : AppHarness(Options{}) {}
    ~AppHarness();

    AppModel& model() { return *m_model; }
    AgentFeed& feed() { return m_model->feed(); }
    // Calls since the harness was made (or since clearLog()).
    [[nodiscard]] const CallLog& log() const { return m_log; }
    void clearLog() { m_log.clear(); }

    // Sessions the reader reports from the next full scan on; the feed scans
    // at once.
    void report(std::vector<AgentSession> sessions);
    // Runs the model's tick until its counter reaches n.
    void refreshTo(int64_t n);

    ManualClock clock;
    ManualScheduler scheduler;
    FakeMainQueue mainQueue;
    TempDir home;
    std::unique_ptr<UserDefaults> defaults;
    FakeProcesses processes{m_log};
    FakeHooks hooks{m_log};
    FakeNowPlaying nowPlaying{m_log};
    FakeCatalog catalog{m_log};
    FakeBiometrics biometrics{m_log};
    FakeWindows windows{m_log};
    FakeAwaySignals away{m_log};
    FakeCrashReporting crashes{m_log};
    FakeDesktop desktop;
    FakeDepthPreparation depth{m_log};
    FakeClockSettings clockSettings{m_log};
    // Never checks by itself: its timer is the test's, and nothing serves
    // its default feed address.
    ManualScheduler updatesScheduler;
    std::unique_ptr<Updates> updates;
    // The real services the options asked for.
    std::unique_ptr<HookSwitch> realHooks;
    std::unique_ptr<LoginItem> loginItem;
    std::shared_ptr<FakeReaderState> reader = std::make_shared<FakeReaderState>();

private:
    CallLog m_log;
    LoggingScheduler m_loggingScheduler{scheduler, m_log};
    std::unique_ptr<AppModel> m_model;
};

// A working session of the given id, with token usage when `tokens` > 0.
[[nodiscard]] AgentSession workingSession(const std::string& id, double at, int64_t tokens = 0);

} // namespace qv::test
