#include "app/agents/AgentControl.h"
#include "app/agents/ProcessTree.h"
#include "core/sys/ALog.h"
#include "tests/app/RealProcesses.h"
#include "tests/support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <variant>
#include <unistd.h>

namespace qv {
namespace {

// Of this test process alone: tests running at the same time see each
// other's agents.
const std::string id = fmt::format("5e55a0c1-0000-4000-8000-{:012x}", ::getpid());

// A shell named like Claude Code with the given commands as its children.
std::vector<std::string> agentShell(const std::string& children, const std::string& session = id)
{
    return {"claude", "-c", children + " wait", "--resume", session};
}

using test::Way;

class RealAgent : public testing::TestWithParam<Way> {
protected:
    void SetUp() override
    {
        if (GetParam() == Way::freezer && !test::writableCgroups())
            GTEST_SKIP() << "no cgroup v2 hierarchy here that this test may write";
    }

    AgentControl control = test::controlFor(GetParam());

    // Waits until the shell has its children, then scans as a tick does.
    std::vector<int32_t> treeOf(const test::NamedProcess& agent, size_t processes)
    {
        std::vector<int32_t> tree;
        const bool started = test::waitFor([&] {
            const ProcTable table = control.table();
            tree = processTree(agent.pid(), table);
            return tree.size() == processes && test::childrenSleep(tree);
        });
        EXPECT_TRUE(started);
        EXPECT_EQ(control.processes({}, control.table())[id], agent.pid());
        return tree;
    }
};

TEST_P(RealAgent, AShellWithTwoChildrenIsPausedAndResumedWhole)
{
    const test::NamedProcess agent("/bin/bash", agentShell("sleep 300 & sleep 300 &"));
    const std::vector<int32_t> tree = treeOf(agent, 3);
    EXPECT_EQ(control.pause(agent.pid(), control.table()), (AgentControl::Signalled{3, 0}));
    EXPECT_TRUE(test::waitFor([&] { return test::allPaused(tree); }));
    EXPECT_TRUE(AgentControl::isStopped(agent.pid(), control.table()));
    EXPECT_EQ(test::pausedCgroup(agent.pid()).has_value(), GetParam() == Way::freezer);
    EXPECT_EQ(control.resume(agent.pid(), control.table()), (AgentControl::Signalled{3, 0}));
    EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(tree); }));
    EXPECT_FALSE(AgentControl::isStopped(agent.pid(), control.table()));
    EXPECT_EQ(test::pausedCgroup(agent.pid()), std::nullopt) << "no cgroup of ours is left";
}

TEST_P(RealAgent, AProcessOfAnotherUserInTheTreeIsNeverPaused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can start a process of another user";
    const test::NamedProcess agent(
        "/bin/bash", agentShell("sleep 300 & /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups sleep 300 &"));
    const std::vector<int32_t> tree = treeOf(agent, 3);
    const auto other = std::find_if(tree.begin(), tree.end(), [](int32_t pid) { return ProcFs().uids(pid)->real != 0; });
    ASSERT_NE(other, tree.end());
    const auto cgroups = test::writableCgroups();
    const auto before = cgroups ? cgroups->cgroupOf(*other) : std::nullopt;
    EXPECT_EQ(control.pause(agent.pid(), control.table()), (AgentControl::Signalled{3, 1}));
    EXPECT_TRUE(test::waitFor([&] { return test::isPaused(agent.pid()); }));
    EXPECT_FALSE(test::isPaused(*other));
    if (cgroups) {
        EXPECT_EQ(cgroups->cgroupOf(*other), before) << "never moved";
    }
    const AgentControl::Signalled resumed = control.resume(agent.pid(), control.table());
    EXPECT_EQ(resumed.processes, 3u);
    EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(tree); }));
}

TEST_P(RealAgent, AnEarlierProcessUnderTheRootsIdPausesNothing)
{
    const test::NamedProcess agent("/bin/bash", agentShell("sleep 300 & sleep 300 &"));
    const std::vector<int32_t> tree = treeOf(agent, 3);
    // The scan saw an earlier process under the root's id.
    ProcTable earlier = control.table();
    for (Proc& proc : earlier)
        if (proc.pid == agent.pid())
            proc.startTime -= 1;
    ASSERT_EQ(control.processes({}, earlier).at(id), agent.pid());
    EXPECT_EQ(control.pause(agent.pid(), control.table()), (AgentControl::Signalled{3, 3}));
    EXPECT_FALSE(test::waitFor([&] { return !test::nonePaused(tree); }, 0.3));
    EXPECT_EQ(test::pausedCgroup(agent.pid()), std::nullopt);
}

TEST_P(RealAgent, AnAgentWhoseIdWentToANewAgentIsNeverPaused)
{
    std::optional<test::NamedProcess> first;
    first.emplace("/bin/bash", agentShell("sleep 300 &"));
    const pid_t pid = first->pid();
    treeOf(*first, 2);
    first.reset();
    // The same command line again under the same id: only the start time
    // tells the new process from the one the scan found.
    std::optional<test::NamedProcess> second;
    for (int attempt = 0; attempt < 50 && !(second && second->pid() == pid); ++attempt) {
        second.reset();
        try {
            second.emplace("/bin/bash", agentShell("sleep 300 &"), pid);
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "the kernel does not let this test choose a process id";
        }
    }
    if (second->pid() != pid)
        GTEST_SKIP() << "other processes kept taking the id";
    ASSERT_TRUE(test::waitFor([&] {
        const std::vector<int32_t> tree = processTree(pid, control.table());
        return tree.size() == 2 && test::childrenSleep(tree);
    }));
    EXPECT_EQ(control.pause(pid, control.table()), (AgentControl::Signalled{2, 2}));
    EXPECT_FALSE(test::waitFor([&] { return test::isPaused(pid); }, 0.3));
}

INSTANTIATE_TEST_SUITE_P(Ways, RealAgent, testing::Values(Way::freezer, Way::signals),
                         [](const testing::TestParamInfo<Way>& info) { return test::PrintToString(info.param); });

// Signals go by the table the caller took: a child the table shows as an
// earlier process under its id is left alone. The freezer reads the tree
// anew as it moves it, so it has no such table to go wrong by.
TEST(RealAgentSignals, AChildTheTableSawAsAnEarlierProcessIsLeftAlone)
{
    AgentControl control = test::controlFor(Way::signals);
    const test::NamedProcess agent("/bin/bash", agentShell("sleep 300 & sleep 300 &"));
    std::vector<int32_t> tree;
    ASSERT_TRUE(test::waitFor([&] {
        tree = processTree(agent.pid(), control.table());
        return tree.size() == 3 && test::childrenSleep(tree);
    }));
    ASSERT_EQ(control.processes({}, control.table()).at(id), agent.pid());
    ProcTable stale = control.table();
    for (Proc& proc : stale)
        if (proc.pid == tree[1])
            proc.startTime += 1;
    EXPECT_EQ(control.pause(agent.pid(), stale), (AgentControl::Signalled{3, 1}));
    EXPECT_TRUE(test::waitFor([&] { return test::runState(agent.pid()) == 'T' && test::runState(tree[2]) == 'T'; }));
    EXPECT_NE(test::runState(tree[1]), 'T');
    EXPECT_EQ(control.resume(agent.pid(), control.table()), (AgentControl::Signalled{3, 0}));
}

class RealAgentFreezer : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test::writableCgroups())
            GTEST_SKIP() << "no cgroup v2 hierarchy here that this test may write";
    }

    [[nodiscard]] bool foundAs(AgentControl& control, pid_t root)
    {
        return test::waitFor([&] {
            const auto pids = control.processes({}, control.table());
            return pids.contains(id) && pids.at(id) == root;
        });
    }

    AgentControl control;
};

// A root that keeps forking while it is paused: children forked before it
// moved are taken in later passes, so the whole tree ends up frozen; resume
// leaves no cgroup of ours behind and every process back where it was.
TEST_F(RealAgentFreezer, ATreeForkingWhileItIsPausedEndsUpFrozenWhole)
{
    const test::NamedProcess agent("/bin/bash", agentShell("for i in $(seq 300); do sleep 300 & done;"));
    ASSERT_TRUE(foundAs(control, agent.pid()));
    ASSERT_TRUE(test::waitFor([&] { return processTree(agent.pid(), control.table()).size() > 20; }));
    const auto cgroups = test::writableCgroups();
    const std::optional<std::string> home = cgroups->cgroupOf(agent.pid());
    ASSERT_TRUE(home);

    const AgentControl::Signalled paused = control.pause(agent.pid(), control.table());
    EXPECT_EQ(paused.failed, 0u);
    const std::optional<std::string> ours = test::pausedCgroup(agent.pid());
    ASSERT_TRUE(ours);
    EXPECT_TRUE(cgroups->isFrozen(*ours));
    const std::vector<int32_t> tree = processTree(agent.pid(), control.table());
    EXPECT_GE(tree.size(), paused.processes);
    for (const int32_t pid : tree)
        EXPECT_EQ(cgroups->cgroupOf(pid), ours) << pid << " " << ProcFs().commandLine(pid).value_or("?") << " state "
                                                << test::runState(pid) << " parent " << ProcFs().stat(pid)->ppid;
    EXPECT_FALSE(test::waitFor([&] { return processTree(agent.pid(), control.table()).size() != tree.size(); }, 0.3))
        << "the frozen root forks no more";

    EXPECT_EQ(control.resume(agent.pid(), control.table()).failed, 0u);
    EXPECT_EQ(test::pausedCgroup(agent.pid()), std::nullopt);
    EXPECT_FALSE(cgroups->exists(*ours));
    for (const int32_t pid : tree) {
        const auto at = cgroups->cgroupOf(pid);
        EXPECT_TRUE(!at || at == home) << pid;
    }
}

TEST_F(RealAgentFreezer, AProcessOutsideTheTreeIsNeverMovedNorFrozen)
{
    const test::NamedProcess agent("/bin/bash", agentShell("sleep 300 &"));
    const test::NamedProcess bystander("/bin/sleep", {"sleep", "300"});
    ASSERT_TRUE(foundAs(control, agent.pid()));
    const auto cgroups = test::writableCgroups();
    const auto before = cgroups->cgroupOf(bystander.pid());
    ASSERT_EQ(before, cgroups->cgroupOf(agent.pid())) << "the two share a cgroup, as a terminal's processes do";

    control.pause(agent.pid(), control.table());
    EXPECT_TRUE(test::isFrozen(agent.pid()));
    EXPECT_EQ(cgroups->cgroupOf(bystander.pid()), before);
    EXPECT_FALSE(test::isPaused(bystander.pid()));
    control.resume(agent.pid(), control.table());
}

// The application quit or crashed while an agent was paused: the next run
// finds the agent paused, and its resume thaws it.
TEST_F(RealAgentFreezer, AnAgentFrozenByAnEarlierRunIsFoundPausedAndResumed)
{
    const test::TempDir home;
    const test::NamedProcess agent("/bin/bash", agentShell("sleep 300 &"));
    {
        AgentControl earlierRun(home.path());
        ASSERT_TRUE(foundAs(earlierRun, agent.pid()));
        ASSERT_TRUE(test::waitFor([&] {
            const std::vector<int32_t> tree = processTree(agent.pid(), earlierRun.table());
            return tree.size() == 2 && test::childrenSleep(tree);
        }));
        earlierRun.pause(agent.pid(), earlierRun.table());
    }
    AgentControl control(home.path());
    ASSERT_TRUE(foundAs(control, agent.pid()));
    EXPECT_TRUE(AgentControl::isStopped(agent.pid(), control.table()));
    EXPECT_EQ(control.resume(agent.pid(), control.table()), (AgentControl::Signalled{2, 0}));
    EXPECT_FALSE(AgentControl::isStopped(agent.pid(), control.table()));
    EXPECT_EQ(test::pausedCgroup(agent.pid()), std::nullopt);
}

// Without a hierarchy to freeze in, or where the agent's cgroup may not be
// written, the tree gets the signals, and the reason is logged once, at the
// first pause.
TEST(RealAgentFallback, WithoutAHierarchyWeMayWriteTheSignalsOfOldAndWhyOnce)
{
    test::TempDir proc;
    proc.makeFolder("plain");
    const auto found = [&](const std::string& mountinfo) {
        proc.write("self/mountinfo", mountinfo);
        return CgroupFs::find(proc.path());
    };
    const struct {
        const char* name;
        std::function<std::variant<CgroupFs, std::string>()> cgroups;
        std::string why; // the end of the log line
    } cases[] = {
        {"no cgroup v2 mount", [&] { return found("31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"); },
         "no cgroup v2 hierarchy is mounted"},
        {"a mount that is no cgroup v2 file system",
         [&] { return found("41 31 0:38 / " + proc / "plain" + " rw - cgroup2 cgroup2 rw\n"); },
         proc / "plain" + " is no cgroup v2 file system"},
        // A file system that refuses a new folder, as a session scope owned
        // by root refuses its user.
        {"a hierarchy that refuses our cgroup", [] { return CgroupFs("/proc", "/proc"); }, "No such file or directory"},
    };
    // Two agents: a cause that names each one's cgroup is still one cause.
    const std::string sessions[] = {id, fmt::format("5e55a0c2-0000-4000-8000-{:012x}", ::getpid())};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentControl control(ProcFs(), pidfdSignals(), c.cgroups());
        const size_t mark = ALog::recent().size();
        for (const std::string& session : sessions) {
            const test::NamedProcess agent("/bin/bash", agentShell("sleep 300 &", session));
            ASSERT_TRUE(test::waitFor([&] {
                const auto pids = control.processes({}, control.table());
                const std::vector<int32_t> tree = processTree(agent.pid(), control.table());
                return pids.contains(session) && pids.at(session) == agent.pid() && tree.size() == 2 &&
                       test::childrenSleep(tree);
            }));
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(control.pause(agent.pid(), control.table()), (AgentControl::Signalled{2, 0}));
                EXPECT_TRUE(test::waitFor([&] { return test::runState(agent.pid()) == 'T'; }));
                EXPECT_EQ(control.resume(agent.pid(), control.table()), (AgentControl::Signalled{2, 0}));
            }
        }
        std::vector<std::string> told;
        const auto entries = ALog::recent();
        for (size_t i = mark; i < entries.size(); ++i)
            if (entries[i].message.starts_with("Pausing agents with stop signals"))
                told.push_back(entries[i].message);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].ends_with(c.why)) << told[0];
    }
}

} // namespace
} // namespace qv
