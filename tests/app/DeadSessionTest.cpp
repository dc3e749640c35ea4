#include "app/model/AgentServices.h"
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
    EXPECT_EQ(app.model().pids(), (std::map<std::string, int32_t>{{"fresh", second->pid()}}));
    app.model().setPaused(killed, true);
    EXPECT_FALSE(isPaused(second->pid()));
}

} // namespace
} // namespace qv::test
