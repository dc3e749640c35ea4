#include "app/model/AgentServices.h"
#include "core/model/ModelJson.h"
#include "core/store/AtomicWrite.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"
#include "tests/app/AppHarness.h"
#include "tests/app/RealProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>

namespace qv::test {
namespace {

using enum AgentStatus;

// Agents named like Claude Code, started without a session id, so that only
// their folder ties them to a session; each runs a short command now and then.
void startAgent(std::optional<NamedProcess>& agent, const std::string& folder)
{
    agent.emplace("/bin/bash", std::vector<std::string>{"claude", "-c", "cd '" + folder + "' && while :; do sleep 1; done"});
}

AgentSession sessionIn(const std::string& id, const std::string& folder, AgentStatus status, double at)
{
    AgentSession session = workingSession(id, at);
    session.cwd = folder;
    session.status = status;
    if (status == waiting) {
        session.attention = "Wants to run make";
        session.actionSymbol = "hand.raised";
    }
    return session;
}

const AgentSession* find(const std::vector<AgentSession>& sessions, const std::string& id)
{
    const auto found = std::find_if(sessions.begin(), sessions.end(), [&](const AgentSession& s) { return s.id == id; });
    return found == sessions.end() ? nullptr : &*found;
}

bool logged(const std::string& message)
{
    const auto lines = ALog::recent();
    return std::any_of(lines.begin(), lines.end(), [&](const ALog::Entry& line) { return line.message == message; });
}

// The application over the machine's real processes: the model's tick scans
// them, its pauses freeze or stop them.
class DeadSession : public testing::Test {
protected:
    TempDir stateHome;
    TempDir folder;
    AgentProcessControl processes{stateHome.path()};
    AppHarness app{{.launch = {.noWindow = true}, .processes = &processes}};

    // The processes the scan tied to this test's sessions: other tests' agents
    // running beside it carry session ids of their own on their command lines.
    std::map<std::string, int32_t> ownPids()
    {
        std::map<std::string, int32_t> own;
        for (const auto& [id, pid] : app.model().pids())
            if (find(app.feed().all(), id))
                own.emplace(id, pid);
        return own;
    }

    // Ticks the model until its scan ties the session to the process.
    bool tiedTo(const std::string& id, pid_t pid)
    {
        return waitFor([&] {
            app.model().refresh();
            const auto& pids = app.model().pids();
            const auto tied = pids.find(id);
            return tied != pids.end() && tied->second == pid;
        });
    }
};

TEST_F(DeadSession, AKilledWaitingAgentEndsItsSessionAndNoPauseReachesAnotherSessionsAgent)
{
    std::optional<NamedProcess> first;
    startAgent(first, folder.path());
    const AgentSession killed = sessionIn("killed", folder.path(), waiting, app.clock.now());
    app.report({killed});
    ASSERT_TRUE(tiedTo("killed", first->pid()));
    app.model().setPaused(killed, true);
    ASSERT_TRUE(waitFor([&] { return isPaused(first->pid()); }));

    // kill -9 of the paused agent: its transcript and the hook's record still wait.
    ASSERT_EQ(::kill(first->pid(), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return runState(first->pid()) == 'Z'; }));
    app.model().refresh();
    EXPECT_FALSE(app.model().pids().contains("killed"));
    EXPECT_EQ(app.feed().deadIDs(), std::set<std::string>{"killed"});
    app.feed().tick();
    ASSERT_TRUE(find(app.feed().all(), "killed"));
    EXPECT_EQ(find(app.feed().all(), "killed")->status, idle);
    EXPECT_FALSE(find(app.feed().sessions(), "killed")) << "off the screen and out of Now Playing";

    // A new agent in the same folder is its own session's, and pauses.
    std::optional<NamedProcess> second;
    startAgent(second, folder.path());
    const AgentSession fresh = sessionIn("fresh", folder.path(), working, app.clock.now());
    app.report({killed, fresh});
    ASSERT_TRUE(tiedTo("fresh", second->pid()));
    app.model().setPaused(fresh, true);
    EXPECT_TRUE(waitFor([&] { return isPaused(second->pid()); }));
    // A freeze may settle after the pause's own tick on a busy machine: a later tick shows it.
    EXPECT_TRUE(waitFor([&] {
        app.model().refresh();
        return app.feed().pausedIDs() == std::set<std::string>{"fresh"};
    }));
    app.model().setPaused(fresh, false);
    EXPECT_TRUE(waitFor([&] { return !isPaused(second->pid()); }));

    // A pause named for the dead session reaches nothing, and says why.
    app.model().setPaused(killed, true);
    EXPECT_FALSE(isPaused(second->pid()));
    EXPECT_TRUE(logged("Pause of session killed: no agent process is tied to it; nothing signalled"));

    // Once the new session's turn is done, the dead session is still no
    // candidate for its agent.
    app.report({killed, sessionIn("fresh", folder.path(), done, app.clock.now())});
    app.refreshTo((app.model().refreshCount() / 10 + 1) * 10); // a quiet feed is scanned every tenth tick
    EXPECT_EQ(ownPids(), (std::map<std::string, int32_t>{{"fresh", second->pid()}}));
    app.model().setPaused(killed, true);
    EXPECT_FALSE(isPaused(second->pid()));
}

// The hook's record of a Claude Code session in the folder, naming the agent
// process its newest hook ran in, as the hook writes it.
json::Json hookRecord(const std::string& id, const std::string& folder, AgentStatus status, double at,
                      const ProcessStamp& agent)
{
    json::Json record = toJson(sessionIn(id, folder, status, at));
    record["agentProcess"] = json::Json::array({agent.pid, agent.startTime});
    return record;
}

// Two Claude Code sessions in one folder, whose hook records each name the
// agent process they run in: the folder alone could not tell them apart.
class RecordedSessions : public DeadSession {
protected:
    std::optional<NamedProcess> agentA, agentB;
    ProcessStamp stampA, stampB;

    void startBoth()
    {
        startAgent(agentA, folder.path());
        startAgent(agentB, folder.path());
        ASSERT_TRUE(waitFor([&] { return stampOf(agentA->pid()) && stampOf(agentB->pid()); }));
        stampA = *stampOf(agentA->pid());
        stampB = *stampOf(agentB->pid());
    }
    // Replaces state.json as the hook does, and lets the feed read it.
    void writeRecords(const std::vector<json::Json>& records)
    {
        json::Json sessions = json::Json::object();
        for (const json::Json& record : records)
            sessions[record.at("id").get<std::string>()] = record;
        Background::makeDir(app.home.path());
        writeFileAtomically(Background::file(app.home.path(), "state.json"),
                            json::Json{{"sessions", sessions}}.dump(), {.sync = false});
        app.clock.advance(1);
        app.feed().tick();
    }
    // Both live: A works, B waits for approval.
    void bothLive()
    {
        writeRecords({hookRecord("a", folder.path(), working, app.clock.now(), stampA),
                      hookRecord("b", folder.path(), waiting, app.clock.now(), stampB)});
    }
    void pauseBoth(bool pause)
    {
        for (const AgentSession& session : app.feed().all())
            app.model().setPaused(session, pause);
    }
};

TEST_F(RecordedSessions, EachIsTiedToItsOwnAgentAndAKilledOneIsOverAndReachesNoOther)
{
    startBoth();
    bothLive();
    ASSERT_TRUE(tiedTo("a", agentA->pid()));
    ASSERT_TRUE(tiedTo("b", agentB->pid()));

    // Each pause reaches its own session's agent and no other.
    const auto pauseOnly = [&](const std::string& id, pid_t own, pid_t other) {
        app.model().setPaused(*find(app.feed().all(), id), true);
        EXPECT_TRUE(waitFor([&] { return isPaused(own); })) << id;
        EXPECT_FALSE(isPaused(other)) << id;
        app.model().setPaused(*find(app.feed().all(), id), false);
        EXPECT_TRUE(waitFor([&] { return !isPaused(own); })) << id;
    };
    pauseOnly("a", agentA->pid(), agentB->pid());
    pauseOnly("b", agentB->pid(), agentA->pid());

    // kill -9 of B while it waits: its record still says it waits.
    ASSERT_EQ(::kill(agentB->pid(), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return runState(agentB->pid()) == 'Z'; }));
    app.model().refresh();
    EXPECT_EQ(ownPids(), (std::map<std::string, int32_t>{{"a", agentA->pid()}}));
    EXPECT_EQ(app.feed().deadIDs(), std::set<std::string>{"b"});
    app.feed().tick();
    ASSERT_TRUE(find(app.feed().all(), "b"));
    EXPECT_EQ(find(app.feed().all(), "b")->status, idle);
    EXPECT_FALSE(find(app.feed().sessions(), "b")) << "off the screen and out of Now Playing";

    // A pause named for B reaches nothing, and says why.
    app.model().setPaused(*find(app.feed().all(), "b"), true);
    EXPECT_FALSE(isPaused(agentA->pid()));
    EXPECT_TRUE(logged("Pause of session b: no agent process is tied to it; nothing signalled"));

    // A's turn ends: B, though the only session of the folder left, never takes A's agent.
    writeRecords({hookRecord("a", folder.path(), done, app.clock.now(), stampA),
                  hookRecord("b", folder.path(), waiting, app.clock.now() - 5, stampB)});
    app.refreshTo((app.model().refreshCount() / 10 + 1) * 10); // a quiet feed is scanned every tenth tick
    EXPECT_EQ(ownPids(), (std::map<std::string, int32_t>{{"a", agentA->pid()}}));
    EXPECT_EQ(app.feed().deadIDs(), std::set<std::string>{"b"});
    app.model().setPaused(*find(app.feed().all(), "b"), true);
    EXPECT_FALSE(isPaused(agentA->pid()));
}

// The reviewer's case: B's agent was killed before any scan tied B to it.
// Its record alone says that it is over, and that A's agent is not its own.
TEST_F(RecordedSessions, ASessionWhoseAgentEndedBeforeAnyScanIsOverAtTheFirst)
{
    startBoth();
    ASSERT_EQ(::kill(agentB->pid(), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return runState(agentB->pid()) == 'Z'; }));
    bothLive();
    app.model().refresh();
    EXPECT_EQ(ownPids(), (std::map<std::string, int32_t>{{"a", agentA->pid()}}));
    EXPECT_EQ(app.feed().deadIDs(), std::set<std::string>{"b"});
    app.feed().tick();
    EXPECT_EQ(find(app.feed().all(), "b")->status, idle);
    EXPECT_FALSE(find(app.feed().sessions(), "b"));

    pauseBoth(true);
    EXPECT_TRUE(waitFor([&] { return isPaused(agentA->pid()); }));
    pauseBoth(false);
    EXPECT_TRUE(waitFor([&] { return !isPaused(agentA->pid()); }));

    writeRecords({hookRecord("a", folder.path(), done, app.clock.now(), stampA),
                  hookRecord("b", folder.path(), waiting, app.clock.now() - 5, stampB)});
    app.refreshTo((app.model().refreshCount() / 10 + 1) * 10);
    EXPECT_EQ(ownPids(), (std::map<std::string, int32_t>{{"a", agentA->pid()}}));
    app.model().setPaused(*find(app.feed().all(), "b"), true);
    EXPECT_FALSE(isPaused(agentA->pid()));
}

// B's agent was killed while the application was not running: B's record,
// waiting, names a process that is gone. The first tick comes before any
// scan, yet B never shows, on the screen or in Now Playing.
TEST(DeadSessionAtStart, ASessionWhoseAgentEndedBeforeTheApplicationStartedNeverShows)
{
    TempDir stateHome, folder;
    std::optional<NamedProcess> agentA, agentB;
    startAgent(agentA, folder.path());
    startAgent(agentB, folder.path());
    ASSERT_TRUE(waitFor([&] { return stampOf(agentA->pid()) && stampOf(agentB->pid()); }));
    const ProcessStamp stampA = *stampOf(agentA->pid());
    const ProcessStamp stampB = *stampOf(agentB->pid());
    ASSERT_EQ(::kill(agentB->pid(), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return runState(agentB->pid()) == 'Z'; }));

    AgentProcessControl processes{stateHome.path()};
    const double at = 1'700'000'000.0;
    json::Json sessions = {{"a", hookRecord("a", folder.path(), working, at - 1, stampA)},
                           {"b", hookRecord("b", folder.path(), waiting, at - 1, stampB)}};
    AppHarness app{{.launch = {.noWindow = true},
                    .start = at,
                    .files = {{".quorvalent/state.json", json::Json{{"sessions", sessions}}.dump()}},
                    .processes = &processes}};

    const auto shown = [&] {
        std::vector<std::string> ids;
        for (const AgentSession& session : app.feed().sessions())
            ids.push_back(session.id);
        return ids;
    };
    EXPECT_EQ(shown(), std::vector<std::string>{"a"});
    for (const std::string& call : app.log())
        EXPECT_EQ(call.find("nowPlaying.update(b,"), std::string::npos) << call;
    ASSERT_TRUE(app.feed().focused());
    EXPECT_EQ(app.feed().focused()->id, "a");
}

} // namespace
} // namespace qv::test
