#include "app/agents/AgentControl.h"
#include "app/agents/ProcessTree.h"
#include "tests/app/RealProcesses.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace qv {
namespace {

// Of this test process alone: tests running at the same time see each
// other's agents.
const std::string id = fmt::format("5e55a0c1-0000-4000-8000-{:012x}", ::getpid());

// A shell named like Claude Code with the given commands as its children.
std::vector<std::string> agentShell(const std::string& children)
{
    return {"claude", "-c", children + " wait", "--resume", id};
}

class RealAgent : public testing::Test {
protected:
    AgentControl control;

    // Waits until the shell has its children, then scans as a tick does.
    std::vector<int32_t> treeOf(const test::NamedProcess& agent, size_t processes)
    {
        std::vector<int32_t> tree;
        const bool started = test::waitFor([&] {
            const ProcTable table = control.table();
            tree = processTree(agent.pid(), table);
            // Asked of the kernel anew: the table may hold what a child was
            // between its fork and its start of sleep.
            return tree.size() == processes && std::all_of(tree.begin() + 1, tree.end(), [](int32_t pid) {
                       return ProcFs().commandLine(pid).value_or("").starts_with("sleep");
                   });
        });
        EXPECT_TRUE(started);
        EXPECT_EQ(control.processes({}, control.table())[id], agent.pid());
        return tree;
    }

    [[nodiscard]] static bool allIn(const std::vector<int32_t>& pids, char state)
    {
        return std::all_of(pids.begin(), pids.end(), [state](int32_t pid) { return test::runState(pid) == state; });
    }
    [[nodiscard]] static bool noneStopped(const std::vector<int32_t>& pids)
    {
        return std::none_of(pids.begin(), pids.end(), [](int32_t pid) { return test::runState(pid) == 'T'; });
    }
};

TEST_F(RealAgent, AShellWithTwoChildrenIsPausedAndResumedWhole)
{
    const test::NamedProcess agent("/bin/bash", agentShell("sleep 300 & sleep 300 &"));
    const std::vector<int32_t> tree = treeOf(agent, 3);
    EXPECT_EQ(control.pause(agent.pid(), control.table()), (AgentControl::Signalled{3, 0}));
    EXPECT_TRUE(test::waitFor([&] { return allIn(tree, 'T'); }));
    EXPECT_TRUE(AgentControl::isStopped(agent.pid(), control.table()));
    EXPECT_EQ(control.resume(agent.pid(), control.table()), (AgentControl::Signalled{3, 0}));
    EXPECT_TRUE(test::waitFor([&] { return noneStopped(tree); }));
    EXPECT_FALSE(AgentControl::isStopped(agent.pid(), control.table()));
}

TEST_F(RealAgent, AProcessOfAnotherUserInTheTreeIsNeverSignalled)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can start a process of another user";
    const test::NamedProcess agent(
        "/bin/bash", agentShell("sleep 300 & /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups sleep 300 &"));
    const std::vector<int32_t> tree = treeOf(agent, 3);
    const auto other = std::find_if(tree.begin(), tree.end(), [](int32_t pid) { return ProcFs().uids(pid)->real != 0; });
    ASSERT_NE(other, tree.end());
    EXPECT_EQ(control.pause(agent.pid(), control.table()), (AgentControl::Signalled{3, 1}));
    EXPECT_TRUE(test::waitFor([&] { return test::runState(agent.pid()) == 'T'; }));
    EXPECT_NE(test::runState(*other), 'T');
    EXPECT_EQ(control.resume(agent.pid(), control.table()), (AgentControl::Signalled{3, 1}));
    EXPECT_TRUE(test::waitFor([&] { return noneStopped(tree); }));
}

TEST_F(RealAgent, ATableOfAnEarlierProcessWithTheSameIdSignalsNothing)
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
    // And a table that saw an earlier process under a child's id.
    ASSERT_EQ(control.processes({}, control.table()).at(id), agent.pid());
    ProcTable stale = control.table();
    for (Proc& proc : stale)
        if (proc.pid == tree[1])
            proc.startTime += 1;
    EXPECT_EQ(control.pause(agent.pid(), stale), (AgentControl::Signalled{3, 1}));
    EXPECT_TRUE(test::waitFor([&] { return test::runState(agent.pid()) == 'T' && test::runState(tree[2]) == 'T'; }));
    EXPECT_NE(test::runState(tree[1]), 'T');
    EXPECT_EQ(control.resume(agent.pid(), control.table()), (AgentControl::Signalled{3, 0}));
    EXPECT_TRUE(test::waitFor([&] { return noneStopped(tree); }));
}

TEST_F(RealAgent, AnAgentWhoseIdWentToANewAgentIsNeverSignalled)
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
    ASSERT_TRUE(test::waitFor([&] { return processTree(pid, control.table()).size() == 2; }));
    EXPECT_EQ(control.pause(pid, control.table()), (AgentControl::Signalled{2, 2}));
    EXPECT_FALSE(test::waitFor([&] { return test::runState(pid) == 'T'; }, 0.3));
}

} // namespace
} // namespace qv
