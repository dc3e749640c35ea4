#include "tests/app/AppHarness.h"

#include "app/linux/Autostart.h"
#include "app/model/AgentServices.h"

#include <fmt/format.h>

namespace qv::test {

std::unique_ptr<Timer> LoggingScheduler::repeat(double interval, std::function<void()> action)
{
    m_log.push_back(fmt::format("scheduler.repeat({})", interval));
    return m_inner.repeat(interval, std::move(action));
}

void FakeMainQueue::drain()
{
    while (!m_work.empty()) {
        auto work = std::move(m_work.front());
        m_work.pop_front();
        work();
    }
}

namespace {

class FakeTable final : public ProcessTable {
public:
    explicit FakeTable(FakeProcesses& source) : m_source(source) {}

    std::map<std::string, int32_t> processes(const std::vector<AgentSession>& sessions, const HookAgents&,
                                             double) const override
    {
        std::map<std::string, int32_t> found;
        for (const AgentSession& session : sessions) {
            if (const auto pid = m_source.pidOf.find(session.id); pid != m_source.pidOf.end())
                found.emplace(session.id, pid->second);
        }
        return found;
    }
    std::set<std::string> deadSessions() const override { return m_source.dead; }
    bool isStopped(int32_t pid) const override { return m_source.stopped.contains(pid); }
    bool isRunningShell(int32_t pid, double startedSince) const override
    {
        const auto running = m_source.runningShell.find(pid);
        return running != m_source.runningShell.end() && running->second >= startedSince;
    }
    bool canPause(int32_t pid) const override { return !m_source.unpausable.contains(pid); }
    void pause(int32_t pid) const override { m_source.log.push_back(fmt::format("processes.pause({})", pid)); }
    void resume(int32_t pid) const override { m_source.log.push_back(fmt::format("processes.resume({})", pid)); }
    std::set<int32_t> release(const std::set<int32_t>& shown) const override
    {
        std::set<int32_t> released;
        for (const int32_t pid : m_source.pausedHere)
            if (!shown.contains(pid))
                released.insert(pid);
        for (const int32_t pid : released) {
            m_source.pausedHere.erase(pid);
            m_source.stopped.erase(pid);
            m_source.log.push_back(fmt::format("processes.release({})", pid));
        }
        return released;
    }

private:
    FakeProcesses& m_source;
};

std::string withHome(std::string bytes, const std::string& home)
{
    constexpr std::string_view mark = "{home}";
    for (size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + home.size()))
        bytes.replace(at, mark.size(), home);
    return bytes;
}

} // namespace

std::unique_ptr<ProcessTable> FakeProcesses::table()
{
    log.push_back("processes.table");
    return std::make_unique<FakeTable>(*this);
}

bool FakeHooks::isEnabled()
{
    log.push_back("hooks.isEnabled");
    return enabled;
}

std::optional<std::string> FakeHooks::installHook()
{
    log.push_back("hooks.installHook");
    return installError;
}

std::optional<std::string> FakeHooks::enable()
{
    log.push_back("hooks.enable");
    enabled = true;
    return std::nullopt;
}

std::optional<std::string> FakeHooks::disable()
{
    log.push_back("hooks.disable");
    enabled = false;
    return std::nullopt;
}

void FakeNowPlaying::setCommands(Commands c)
{
    log.push_back("nowPlaying.setCommands");
    commands = std::move(c);
}

void FakeNowPlaying::setEnabled(bool enabled)
{
    log.push_back(fmt::format("nowPlaying.setEnabled({})", enabled));
}

void FakeNowPlaying::setKeepAlive(bool keepAlive)
{
    log.push_back(fmt::format("nowPlaying.setKeepAlive({})", keepAlive));
}

void FakeNowPlaying::update(const std::optional<AgentSession>& focused, int64_t index, int64_t count,
                            bool controllable)
{
    log.push_back(fmt::format("nowPlaying.update({}, {}, {}, {})", focused ? focused->id : "none", index, count,
                              controllable));
}

void FakeCatalog::refreshIfNeeded(double maxAge)
{
    log.push_back(fmt::format("catalog.refreshIfNeeded({})", maxAge));
}

void FakeBiometrics::check(std::function<void(bool)> answerWith)
{
    log.push_back("biometrics.check");
    if (keepsQuestions)
        kept.push_back(std::move(answerWith));
    else
        answerWith(answer);
}

void FakeBiometrics::answerKept(bool usable)
{
    std::vector<std::function<void(bool)>> questions;
    questions.swap(kept);
    for (const auto& answerWith : questions)
        answerWith(usable);
}

void FakeDepthPreparation::prepareStill(const std::string& path, std::function<void(bool)> done)
{
    log.push_back(fmt::format("depth.prepareStill({})", path));
    jobs.push_back({path, false, {}, std::move(done)});
}

void FakeDepthPreparation::prepareVideo(const std::string& path, std::function<void(double)> progress,
                                        std::function<void(bool)> done)
{
    log.push_back(fmt::format("depth.prepareVideo({})", path));
    jobs.push_back({path, true, std::move(progress), std::move(done)});
}

AppHarness::AppHarness(Options options) : clock(options.start)
{
    for (const auto& [path, bytes] : options.files)
        home.write(path, withHome(bytes, home.path()));
    clockSettings.reading = options.clock;
    if (options.desktopPicture)
        desktop.picture = home / *options.desktopPicture;
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    defaults = std::make_unique<UserDefaults>(UserDefaults::standardPath(home.path()), clock);
    hooks.enabled = options.hooksEnabled;
    updates = std::make_unique<Updates>(Updates::Environment{.clock = &clock,
                                                             .scheduler = &updatesScheduler,
                                                             .mainQueue = &mainQueue,
                                                             .defaults = defaults.get(),
                                                             .network = options.network,
                                                             .build = {"1.2.3", "", ""},
                                                             .limits = Updates::feedLimits});
    AppEnvironment env;
    env.clock = &clock;
    env.scheduler = &m_loggingScheduler;
    env.mainQueue = &mainQueue;
    env.home = home.path();
    env.defaults = defaults.get();
    env.options = options.launch;
    env.version = "1.2.3";
    env.feedEnvironment = [this, desktop = options.desktop](bool demo) {
        m_log.push_back(fmt::format("feedEnvironment(demo={})", demo));
        FeedEnvironment feed;
        feed.clock = &clock;
        feed.scheduler = &m_loggingScheduler;
        feed.home = home.path();
        feed.desktop = desktop;
        if (!demo)
            feed.readers.push_back(std::make_unique<FakeReader>("Claude", reader));
        return feed;
    };
    env.processes = options.processes ? options.processes : &processes;
    env.hooks = &hooks;
    if (!options.hookPrograms.empty()) {
        realHooks = std::make_unique<ClaudeHookSwitch>(ApprovalHooks::Paths::forHome(home.path(), options.hookPrograms));
        env.hooks = realHooks.get();
    }
    if (options.autostart) {
        loginItem = std::make_unique<Autostart>(Autostart::standardEntryPath(home.path()), home / "bin/quorvalent");
        env.loginItem = loginItem.get();
    }
    env.nowPlaying = options.nowPlaying ? options.nowPlaying : &nowPlaying;
    env.catalog = &catalog;
    env.biometrics = &biometrics;
    env.windows = &windows;
    env.away = options.away ? options.away : &away;
    env.crashes = &crashes;
    env.updates = updates.get();
    env.desktop = options.desktop ? options.desktop : &desktop;
    env.depth = options.depth ? options.depth : &depth;
    env.clockSettings = &clockSettings;
    m_model = std::make_unique<AppModel>(std::move(env));
}

AppHarness::~AppHarness()
{
    m_model.reset();
    updates.reset();
    ::unsetenv("XDG_CONFIG_HOME");
}

void AppHarness::report(std::vector<AgentSession> sessions)
{
    reader->scanResult = std::move(sessions);
    // Past the longest interval between full scans, so the next tick scans.
    clock.advance(31);
    feed().tick();
}

void AppHarness::refreshTo(int64_t n)
{
    while (m_model->refreshCount() < n)
        m_model->refresh();
}

AgentSession workingSession(const std::string& id, double at, int64_t tokens)
{
    AgentSession session;
    session.id = id;
    session.agent = "Claude";
    session.project = "app";
    session.title = "Session " + id;
    session.status = AgentStatus::working;
    session.startedAt = at - 60;
    session.turnStartedAt = at - 30;
    session.updatedAt = at;
    if (tokens > 0) {
        TokenUsage usage;
        usage.input = tokens;
        usage.context = tokens;
        session.usage = usage;
    }
    return session;
}

} // namespace qv::test
