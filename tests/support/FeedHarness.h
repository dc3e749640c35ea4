#pragma once

#include "core/feed/AgentFeed.h"
#include "tests/support/FakeReader.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// A feed over a temporary home with a hand-driven clock and timer, fake
// readers named Claude, Codex and OpenCode, and a fake watcher the test fires.
class FeedHarness {
public:
    struct Options {
        bool demo = false;
        bool watcher = true;
        double start = 1'700'000'000.0;
        std::string home; // empty: a fresh temporary home of its own
        const DesktopBackground* desktop = nullptr;
    };

    explicit FeedHarness(Options options);
    FeedHarness() : FeedHarness(Options{}) {}

    AgentFeed& feed() { return *m_feed; }
    ManualClock& clock() { return m_clock; }
    ManualScheduler& scheduler() { return m_scheduler; }
    const TempDir& home() const { return m_home; }
    // The home the feed actually uses.
    [[nodiscard]] const std::string& homePath() const { return m_feed->home(); }
    FakeReaderState& reader(size_t position) { return *m_readers.at(position); }

    // Advances the clock and fires the feed's timer once.
    void tickAfter(double seconds);
    // Writes ~/.quorvalent/state.json.
    void writeStateFile(const std::string& json) const;
    // What the fake watcher would report for a file event.
    void fileEvent();
    [[nodiscard]] bool watcherRunning() const { return m_watcherRunning && *m_watcherRunning; }

    void destroyFeed() { m_feed.reset(); }

private:
    TempDir m_home;
    ManualClock m_clock;
    ManualScheduler m_scheduler;
    std::vector<std::shared_ptr<FakeReaderState>> m_readers;
    std::function<void()> m_onFileEvent;
    std::shared_ptr<bool> m_watcherRunning;
    std::unique_ptr<AgentFeed> m_feed;
};

// A session with the given id, status and times, the rest empty.
AgentSession session(const std::string& id, AgentStatus status, double startedAt = 0, double updatedAt = 0);

} // namespace qv::test
