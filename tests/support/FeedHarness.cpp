#include "tests/support/FeedHarness.h"

#include "core/store/StateFolder.h"

namespace qv::test {

namespace {

class FakeWatcher final : public Watcher {
public:
    explicit FakeWatcher(std::shared_ptr<bool> running) : m_running(std::move(running)) { *m_running = true; }
    ~FakeWatcher() override { *m_running = false; }
    void stop() override { *m_running = false; }

private:
    std::shared_ptr<bool> m_running;
};

} // namespace

FeedHarness::FeedHarness(Options options) : m_clock(options.start)
{
    FeedEnvironment environment;
    environment.clock = &m_clock;
    environment.scheduler = &m_scheduler;
    environment.home = options.home.empty() ? m_home.path() : options.home;
    environment.desktop = options.desktop;
    for (const char* name : {"Claude", "Codex", "OpenCode"}) {
        m_readers.push_back(std::make_shared<FakeReaderState>());
        environment.readers.push_back(std::make_unique<FakeReader>(name, m_readers.back()));
    }
    if (options.watcher) {
        m_watcherRunning = std::make_shared<bool>(false);
        environment.makeWatcher = [this](const std::vector<std::string>&, double, std::function<void()> onChange) {
            m_onFileEvent = std::move(onChange);
            return std::unique_ptr<Watcher>(new FakeWatcher(m_watcherRunning));
        };
    }
    m_feed = std::make_unique<AgentFeed>(options.demo, std::move(environment));
}

void FeedHarness::tickAfter(double seconds)
{
    m_clock.advance(seconds);
    m_scheduler.fire();
}

void FeedHarness::writeStateFile(const std::string& json) const
{
    m_home.write(".quorvalent/state.json", json);
}

void FeedHarness::fileEvent()
{
    if (m_onFileEvent)
        m_onFileEvent();
}

AgentSession session(const std::string& id, AgentStatus status, double startedAt, double updatedAt)
{
    AgentSession s;
    s.id = id;
    s.agent = "Claude";
    s.status = status;
    s.startedAt = startedAt;
    s.turnStartedAt = startedAt;
    s.updatedAt = updatedAt;
    return s;
}

} // namespace qv::test
