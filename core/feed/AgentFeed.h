#pragma once

#include "core/feed/AgentReader.h"
#include "core/feed/FeedChanges.h"
#include "core/model/AgentSession.h"
#include "core/store/BackgroundFile.h"
#include "core/store/StateFile.h"
#include "core/sys/Clock.h"
#include "core/sys/DesktopBackground.h"
#include "core/sys/Files.h"
#include "core/sys/Scheduler.h"
#include "core/sys/Signal.h"
#include "core/sys/Watcher.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

struct ControlFile;
struct ProcessKnowledge;

// A fixed time long before any real event, so that the first interval measured
// from it is always long elapsed.
inline constexpr double distantPast = -63114076800.0;

// What a feed needs from its surroundings. Tests hand in a hand-driven clock
// and scheduler, fake readers and a fake watcher.
struct FeedEnvironment {
    const Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    std::string home;                // the state folder and the agents' folders lie under it
    WatcherFactory makeWatcher;      // may be empty: then the feed has no watcher
    const DesktopBackground* desktop = nullptr; // what the desktop shows; none: no desktop picture
    std::vector<std::unique_ptr<AgentReader>> readers;
};

// The one object through which the rest of the application sees agent
// sessions. Once a second it rebuilds the session list from the hook's state
// file and the readers (a live feed) or from the demo scripts, orders it,
// keeps the focus and shares it through the control file. Main thread only.
class AgentFeed {
public:
    using Observer = std::function<void(const FeedChanges&)>;

    AgentFeed(bool demo, FeedEnvironment environment);
    AgentFeed(const AgentFeed&) = delete;
    AgentFeed& operator=(const AgentFeed&) = delete;
    // A feed destroyed while started stops first.
    ~AgentFeed();

    void start();
    void stop();

    // Observers are told once per tick, after the tick is complete, and once
    // after each outside operation that changed something.
    uint64_t addObserver(Observer observer);
    void removeObserver(uint64_t token);

    // Focus and rotation.
    [[nodiscard]] std::optional<AgentSession> focused() const;
    [[nodiscard]] int64_t focusedIndex() const;
    void step(int64_t delta);
    void focus(const std::string& id);

    // Writes the control file when this feed publishes it.
    void publish();

    // Away period and demo pack.
    void beginAway(double at);
    std::vector<AgentSession> endAway();
    void setDemoPack(int64_t index);

    // Today's usage: the day's ledger under `home`, each session counted with
    // the larger of what the ledger holds and what it reports now. Nothing
    // when no token counts. Reads the ledger, never writes it.
    [[nodiscard]] static std::optional<TokenUsage> today(const std::vector<AgentSession>& sessions,
                                                         const std::string& home, const Clock& clock);

    // Re-reads the appearance document and the wallpaper it names.
    void refreshAppearance();

    // Published state.
    [[nodiscard]] const std::vector<AgentSession>& sessions() const { return m_sessions; }
    [[nodiscard]] const std::vector<AgentSession>& all() const { return m_all; }
    [[nodiscard]] const std::optional<std::string>& focusedID() const { return m_focusedID; }
    [[nodiscard]] bool isDemo() const { return m_isDemo; }
    [[nodiscard]] const std::optional<std::string>& backgroundPath() const { return m_backgroundPath; }
    [[nodiscard]] GlassLevel glass() const { return m_glass; }
    [[nodiscard]] const BackgroundFile& appearance() const { return m_appearance; }
    [[nodiscard]] const std::optional<std::string>& cutoutPath() const { return m_cutoutPath; }
    [[nodiscard]] const std::optional<std::string>& layeredVideoPath() const { return m_layeredVideoPath; }
    [[nodiscard]] const std::optional<TokenUsage>& todayUsage() const { return m_todayUsage; }
    [[nodiscard]] double rotateEvery() const { return m_rotateEvery; }
    [[nodiscard]] double demoClock() const { return m_demoClock; }
    [[nodiscard]] double lastRotate() const { return m_lastRotate; }
    [[nodiscard]] int64_t tickCount() const { return m_tickCount; }
    [[nodiscard]] const std::vector<AgentSession>& hookSessions() const { return m_hookSessions; }
    // The agent process each of those records names, for the application's
    // process scan: the exact process of a Claude Code session.
    [[nodiscard]] const HookAgents& hookAgents() const { return m_hookAgents; }
    [[nodiscard]] const std::vector<int64_t>& readerCounts() const { return m_readerCounts; }
    [[nodiscard]] const std::map<std::string, double>& endedIDs() const { return m_endedIDs; }
    [[nodiscard]] bool readersDirty() const { return m_readersDirty; }
    [[nodiscard]] double lastScan() const { return m_lastScan; }
    [[nodiscard]] double lastFileEvent() const { return m_lastFileEvent; }
    [[nodiscard]] bool hasWatcher() const { return m_watcher != nullptr; }
    [[nodiscard]] bool isStarted() const { return m_timer != nullptr; }
    [[nodiscard]] int64_t demoPack() const { return m_demoPack; }
    [[nodiscard]] bool publishesControl() const { return m_publishesControl; }
    [[nodiscard]] const std::set<std::string>& pausedIDs() const { return m_pausedIDs; }
    [[nodiscard]] const std::map<std::string, std::string>& askingIDs() const { return m_askingIDs; }
    [[nodiscard]] const std::optional<std::set<std::string>>& aliveIDs() const { return m_aliveIDs; }
    [[nodiscard]] const std::set<std::string>& runningIDs() const { return m_runningIDs; }
    [[nodiscard]] const std::set<std::string>& deadIDs() const { return m_deadIDs; }
    [[nodiscard]] bool raiseForPassword() const { return m_raiseForPassword; }
    [[nodiscard]] double manualUntil() const { return m_manualUntil; }
    [[nodiscard]] bool controlFollow() const { return m_controlFollow; }
    [[nodiscard]] const std::optional<FileStamp>& lastControlStamp() const { return m_lastControlStamp; }
    [[nodiscard]] const std::optional<double>& awaySince() const { return m_awaySince; }
    [[nodiscard]] const std::map<std::string, AgentSession>& finished() const { return m_finished; }

    // Set from outside: by the application's process scan and password rule,
    // and by the previews on demo feeds.
    void setPausedIDs(std::set<std::string> ids);
    void setAskingIDs(std::map<std::string, std::string> questions);
    void setAliveIDs(std::optional<std::set<std::string>> ids);
    void setRunningIDs(std::set<std::string> ids);
    // Sessions whose agent process the application's scan had found and saw
    // end; known to the publishing feed only, the control file has no word
    // for them. Those working or waiting leave the list at once.
    void setDeadIDs(std::set<std::string> ids);
    void setRaiseForPassword(bool raise);
    void setPublishesControl(bool publishes);
    void setFocusedID(std::optional<std::string> id);
    void setLastRotate(double at);
    void setManualUntil(double until);

    // The home folder the state folder and the agents' folders lie under.
    [[nodiscard]] const std::string& home() const { return m_env.home; }

    // One cycle; run by the timer, start(), endAway() and setDemoPack().
    void tick();

private:
    // Gathers the changes of one operation and tells the observers once, when
    // the outermost operation ends.
    class Batch {
    public:
        explicit Batch(AgentFeed& feed);
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();

    private:
        AgentFeed& m_feed;
    };

    // Tick steps.
    std::vector<AgentSession> rawSessions();
    std::vector<AgentSession> overridden(const std::vector<AgentSession>& raw) const;
    AgentSession overrideSession(AgentSession session) const;
    std::vector<AgentSession> displayList(const std::vector<AgentSession>& all);
    void collectFinished(const std::vector<AgentSession>& all, const std::vector<AgentSession>& active);
    [[nodiscard]] ProcessKnowledge known() const;

    // Live merge.
    std::vector<AgentSession> liveSessions();
    [[nodiscard]] std::map<std::string, AgentSession> mergedSources() const;
    [[nodiscard]] std::vector<AgentSession> survivors(std::map<std::string, AgentSession> merged,
                                                      const std::set<std::string>& reported) const;
    void retain(const std::vector<AgentSession>& kept, size_t reportedCount);
    void refreshHookRecords();
    void refreshReaders();
    [[nodiscard]] bool scanDue() const;
    void scanReaders();

    // Focus.
    void apply(std::vector<AgentSession> list);
    void holdFocus(const std::string& id, double now);

    // Control file.
    void readControl();
    void followControl(const ControlFile& file, const FileStamp& stamp, double now);
    void stopFollowing();

    // Away period.
    void emptyFinished();

    // Today's usage for the tick's raw list.
    [[nodiscard]] std::optional<TokenUsage> todayUsageFor(const std::vector<AgentSession>& raw) const;

    [[nodiscard]] double now() const { return m_env.clock->now(); }
    void changed(FeedField field);
    template <typename T>
    void assign(T& field, T value, FeedField which)
    {
        if (field == value)
            return;
        field = std::move(value);
        changed(which);
    }

    FeedEnvironment m_env;
    std::shared_ptr<AgentFeed*> m_self; // weak handles for the timer and the watcher

    std::vector<AgentSession> m_sessions;
    std::vector<AgentSession> m_all;
    std::optional<std::string> m_focusedID;
    bool m_isDemo;
    std::optional<std::string> m_backgroundPath;
    GlassLevel m_glass = GlassLevel::clear;
    BackgroundFile m_appearance;
    std::optional<std::string> m_cutoutPath;
    std::optional<std::string> m_layeredVideoPath;
    std::optional<TokenUsage> m_todayUsage;
    const double m_rotateEvery = 20;
    std::unique_ptr<Timer> m_timer;
    std::optional<FileStamp> m_lastStamp;
    double m_demoClock = 0;
    double m_lastRotate;
    std::vector<std::vector<AgentSession>> m_readerResults;
    int64_t m_tickCount = 0;
    std::vector<AgentSession> m_hookSessions;
    HookAgents m_hookAgents;
    std::vector<int64_t> m_readerCounts;
    std::map<std::string, double> m_endedIDs;
    std::map<std::string, AgentSession> m_retained;
    std::unique_ptr<Watcher> m_watcher;
    std::optional<Signal::Token> m_appearanceObserver;
    bool m_readersDirty = true;
    double m_lastScan = distantPast;
    double m_lastFileEvent = distantPast;
    int64_t m_demoPack = 0;
    bool m_publishesControl = false;
    std::set<std::string> m_pausedIDs;
    std::map<std::string, std::string> m_askingIDs;
    std::optional<std::set<std::string>> m_aliveIDs;
    std::set<std::string> m_runningIDs;
    std::set<std::string> m_deadIDs;
    bool m_raiseForPassword = false;
    double m_manualUntil = distantPast;
    bool m_controlFollow = false;
    std::optional<FileStamp> m_lastControlStamp;
    std::optional<double> m_awaySince;
    std::map<std::string, AgentSession> m_finished;

    // Observation.
    std::map<uint64_t, Observer> m_observers;
    uint64_t m_nextObserver = 1;
    FeedChanges m_pending;
    int m_batchDepth = 0;
};

} // namespace qv
