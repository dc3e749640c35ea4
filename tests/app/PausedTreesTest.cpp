// Pausing real agents in the ways that went wrong with real ones: a paused
// tree whose root dies, agents started under one another, a cgroup of our
// name that someone else made, a zombie in the tree, a hook holding the state
// file's lock, and Codex's shared daemon.
#include "app/agents/AgentControl.h"
#include "app/agents/ProcessTree.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"
#include "core/sys/FileLock.h"
#include "tests/app/RealProcesses.h"
#include "tests/support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

using test::Way;

// Of this test process alone: tests running at the same time see each
// other's agents.
std::string sessionId(int n)
{
    return fmt::format("7ee5{:04x}-0000-4000-8000-{:012x}", n, ::getpid());
}

// A shell named like Claude Code running the script.
std::vector<std::string> claude(const std::string& script, const std::string& session)
{
    return {"claude", "-c", script, "--resume", session};
}

// What a process of a finished test left behind is killed with it.
struct KillAtEnd {
    std::vector<int32_t> pids;
    ~KillAtEnd()
    {
        for (const int32_t pid : pids)
            ::kill(pid, SIGKILL);
    }
};

bool logHas(size_t mark, std::string_view text)
{
    const auto entries = ALog::recent();
    for (size_t i = mark; i < entries.size(); ++i)
        if (entries[i].message.find(text) != std::string::npos)
            return true;
    return false;
}

class PausedTrees : public testing::TestWithParam<Way> {
protected:
    void SetUp() override
    {
        if (GetParam() == Way::freezer && !test::writableCgroups())
            GTEST_SKIP() << "no cgroup v2 hierarchy here that this test may write";
    }

    test::TempDir home;
    AgentControl control = test::controlFor(GetParam(), home.path());

    // The root of the session once the scan finds it with `processes` in its
    // tree (any number for 0), each of them settled into its own program.
    int32_t found(const std::string& session, size_t processes)
    {
        int32_t root = 0;
        const bool settled = test::waitFor([&] {
            const ProcTable table = control.table();
            const auto pids = control.processes({}, table);
            if (!pids.contains(session))
                return false;
            root = pids.at(session);
            const std::vector<int32_t> tree = processTree(root, table);
            const auto settledIn = [](int32_t pid) {
                const std::string args = ProcFs().commandLine(pid).value_or("");
                return args.starts_with("sleep") || args.starts_with("bash") || args.starts_with("claude") ||
                       args.starts_with("flock");
            };
            return (processes == 0 || tree.size() == processes) && std::all_of(tree.begin() + 1, tree.end(), settledIn);
        });
        EXPECT_TRUE(settled) << session;
        return root;
    }
    // The root's tree once every child has started its sleep: a fork caught
    // starting it is left out of a table until it has.
    std::vector<int32_t> sleepingTree(int32_t root)
    {
        std::vector<int32_t> tree;
        EXPECT_TRUE(test::waitFor([&] {
            tree = processTree(root, control.table());
            return test::childrenSleep(tree);
        }));
        return tree;
    }
    // The scan of a tick, which also tells the control which roots it found.
    ProcTable scan()
    {
        ProcTable table = control.table();
        (void)control.processes({}, table);
        return table;
    }
};

// Closing a paused agent's terminal or killing it ends the root alone; the
// next scan lets its children run again and leaves no cgroup of ours.
TEST_P(PausedTrees, TheRootKilledWhilePausedLeavesNothingFrozenBehind)
{
    const std::string session = sessionId(1);
    const test::NamedProcess agent("/bin/bash", claude("sleep 300 & sleep 300 & wait", session));
    const int32_t root = found(session, 3);
    ASSERT_EQ(root, agent.pid());
    const std::vector<int32_t> tree = sleepingTree(root);
    const KillAtEnd children{{tree.begin() + 1, tree.end()}};
    control.pause(root, scan());
    ASSERT_TRUE(test::waitFor([&] { return test::allPaused(tree); }));
    const std::optional<std::string> ours = test::pausedCgroup(root);
    ASSERT_EQ(ours.has_value(), GetParam() == Way::freezer);

    ::kill(root, SIGKILL);
    ASSERT_TRUE(test::waitFor([&] { return !findProc(control.table(), root); }));
    // The session shows as paused still; its root has gone all the same.
    EXPECT_EQ(control.release({root}, scan()), std::set<int32_t>{});
    const std::vector<int32_t> orphans(tree.begin() + 1, tree.end());
    EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(orphans); }));
    if (ours) {
        EXPECT_FALSE(test::writableCgroups()->exists(*ours));
    }
}

// A paused session that then reads as done, or leaves the feed, offers no
// resume any more: its tree is let go at the next scan.
TEST_P(PausedTrees, ATreeWhoseSessionNoLongerShowsPausedIsLetGo)
{
    const std::string session = sessionId(2);
    const test::NamedProcess agent("/bin/bash", claude("sleep 300 & wait", session));
    const int32_t root = found(session, 2);
    const std::vector<int32_t> tree = sleepingTree(root);
    control.pause(root, scan());
    ASSERT_TRUE(test::waitFor([&] { return test::allPaused(tree); }));
    const std::optional<std::string> ours = test::pausedCgroup(root);
    EXPECT_EQ(control.release({root}, scan()), std::set<int32_t>{});
    EXPECT_TRUE(test::allPaused(tree)) << "kept while its session shows as paused";

    EXPECT_EQ(control.release({}, scan()), std::set<int32_t>{root});
    EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(tree); }));
    EXPECT_FALSE(AgentControl::isStopped(root, control.table()));
    if (ours) {
        EXPECT_FALSE(test::writableCgroups()->exists(*ours));
    }
}

// Agent B runs in a shell that agent A started, and has a session of its
// own. Whichever order the pauses came in, resuming B leaves A paused and
// B running; resuming A then lets everything run.
TEST_P(PausedTrees, NestedAgentsEachEndAsTheyWereLastAsked)
{
    const std::string a = sessionId(3);
    const std::string b = sessionId(4);
    // B's id comes after A's on A's command line, where only A's is read.
    std::vector<std::string> argv = claude(
        "sleep 300 & bash -c \"(exec -a claude /bin/bash -c 'sleep 300 & wait' b --resume $2) & wait\" & wait", a);
    argv.push_back(b);
    const test::NamedProcess agent("/bin/bash", argv);
    const int32_t rootA = found(a, 5);
    const int32_t rootB = found(b, 2);
    const std::vector<int32_t> treeB = processTree(rootB, control.table());
    std::vector<int32_t> onlyA = processTree(rootA, control.table());
    std::erase_if(onlyA, [&](int32_t pid) { return std::find(treeB.begin(), treeB.end(), pid) != treeB.end(); });
    ASSERT_EQ(onlyA.size(), 3u);

    const struct {
        const char* name;
        std::vector<int32_t> pauses;
    } orders[] = {{"A, then resume B", {rootA}}, {"B, A, then resume B", {rootB, rootA}}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        for (const int32_t root : order.pauses)
            control.pause(root, scan());
        ASSERT_TRUE(test::waitFor([&] { return test::allPaused(onlyA) && test::allPaused(treeB); }));
        EXPECT_EQ(control.resume(rootB, scan()), (AgentControl::Signalled{2, 0}));
        EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(treeB); }));
        EXPECT_TRUE(test::allPaused(onlyA));
        EXPECT_TRUE(AgentControl::isStopped(rootA, control.table()));
        EXPECT_FALSE(AgentControl::isStopped(rootB, control.table()));

        control.resume(rootA, scan());
        EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(onlyA) && test::nonePaused(treeB); }));
        EXPECT_EQ(test::pausedCgroup(rootA), std::nullopt);
        EXPECT_EQ(test::pausedCgroup(rootB), std::nullopt);
    }
}

// A zombie is a process that has ended: neither paused nor counted, and it
// holds no pause up.
TEST_P(PausedTrees, AZombieInTheTreeIsNeitherPausedNorCounted)
{
    const std::string session = sessionId(5);
    // The subshell becomes a sleep whose child ends unreaped.
    const test::NamedProcess agent("/bin/bash", claude("(sleep 0.01 & exec sleep 300) & sleep 300 & wait", session));
    const int32_t root = found(session, 3);
    const auto hasZombie = [root] {
        const ProcFs proc;
        for (const int32_t pid : proc.pids()) {
            const auto stat = proc.stat(pid);
            const auto parent = stat ? proc.stat(stat->ppid) : std::nullopt;
            if (stat && stat->state == 'Z' && parent && parent->ppid == root)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(test::waitFor(hasZombie)) << "the zombie never came";
    const std::vector<int32_t> tree = processTree(root, control.table());
    EXPECT_EQ(control.pause(root, scan()), (AgentControl::Signalled{3, 0}));
    EXPECT_TRUE(test::waitFor([&] { return test::allPaused(tree); }));
    EXPECT_EQ(control.resume(root, scan()), (AgentControl::Signalled{3, 0}));
    EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(tree); }));
}

// The agent's hook takes the state file's lock for each event. A pause that
// froze it holding the lock would keep every other agent's hook waiting on it
// until the resume.
TEST_P(PausedTrees, APauseNeverFreezesTheHooksHoldOnTheStateLock)
{
    Background::makeDir(home.path());
    const std::string lock = Background::file(home.path(), ".lock");
    home.write(".quorvalent/.lock", "");
    const std::string session = sessionId(6);
    const test::NamedProcess agent(
        "/bin/bash", claude(fmt::format("while :; do flock {} sleep 0.2; sleep 0.02; done & wait", lock), session));
    const int32_t root = found(session, 0);
    for (int round = 0; round < 3; ++round) {
        // A hook of the tree holds the lock as the pause comes.
        ASSERT_TRUE(test::waitFor([&] { return !FileLock::tryAcquire(lock); }));
        control.pause(root, scan());
        EXPECT_TRUE(FileLock::tryAcquire(lock).has_value()) << "round " << round;
        control.resume(root, scan());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PausedTrees, testing::Values(Way::freezer, Way::signals),
                         [](const testing::TestParamInfo<Way>& info) { return test::PrintToString(info.param); });

// Someone made a cgroup of the name a pause would make, in advance, and put a
// process in it: the pause takes nothing of it, says why, and pauses the
// tree with signals instead.
TEST(PausedTreesFreezer, ACgroupOfOurNameMadeBeforehandIsLeftAsItIs)
{
    const auto cgroups = test::writableCgroups();
    if (!cgroups)
        GTEST_SKIP() << "no cgroup v2 hierarchy here that this test may write";
    AgentControl control;
    const std::string session = sessionId(7);
    const test::NamedProcess agent("/bin/bash", claude("sleep 300 & wait", session));
    int32_t root = 0;
    ASSERT_TRUE(test::waitFor([&] {
        const ProcTable table = control.table();
        root = control.processes({}, table).contains(session) ? control.processes({}, table).at(session) : 0;
        const std::vector<int32_t> tree = processTree(root, table);
        return root > 0 && tree.size() == 2 && test::childrenSleep(tree);
    }));
    const std::string foreign = childCgroup(*cgroups->cgroupOf(root), fmt::format("quorvalent-paused-{}", root));
    ASSERT_TRUE(cgroups->create(foreign));
    std::optional<test::NamedProcess> other;
    if (::getuid() == 0)
        other.emplace("/usr/bin/setpriv",
                      std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sleep",
                                               "300"});
    else
        other.emplace("/bin/sleep", std::vector<std::string>{"sleep", "300"});
    ASSERT_TRUE(test::waitFor([&] { return ProcFs().commandLine(other->pid()).value_or("").starts_with("sleep"); }));
    cgroups->move(other->pid(), foreign);

    const size_t mark = ALog::recent().size();
    const std::vector<int32_t> tree = processTree(root, control.table());
    EXPECT_EQ(control.pause(root, control.table()), (AgentControl::Signalled{2, 0}));
    EXPECT_TRUE(logHas(mark, fmt::format("{} was there already and this application did not make it", foreign)));
    EXPECT_FALSE(cgroups->isFrozen(foreign));
    EXPECT_EQ(cgroups->cgroupOf(other->pid()), foreign);
    EXPECT_NE(test::runState(other->pid()), 'T');
    EXPECT_TRUE(test::waitFor([&] { return test::runState(root) == 'T'; })) << "paused with signals instead";
    for (const int32_t pid : tree)
        EXPECT_NE(cgroups->cgroupOf(pid), foreign);
    control.resume(root, control.table());
    EXPECT_TRUE(test::waitFor([&] { return test::runState(root) != 'T'; }));

    other.reset();
    EXPECT_TRUE(test::waitFor([&] {
        try {
            cgroups->remove(foreign);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }));
}

// Test cgroups made beside the processes they hold, each removed at the end
// with whatever it held moved back out and thawed.
struct TestCgroups {
    CgroupFs cgroups;
    std::string home;
    std::vector<std::string> made;

    std::string make(const std::string& cgroup)
    {
        EXPECT_TRUE(cgroups.create(cgroup)) << cgroup;
        made.push_back(cgroup);
        return cgroup;
    }
    ~TestCgroups()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            try {
                cgroups.setFrozen(*it, false);
                for (const int32_t pid : cgroups.members(*it))
                    cgroups.move(pid, home);
                (void)test::waitFor([&] { return !cgroups.isPopulated(*it); });
                cgroups.remove(*it);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }
};

std::string currentBoot()
{
    const std::string text = readKernelFile("/proc/sys/kernel/random/boot_id").value_or("");
    return text.substr(0, text.find('\n'));
}

// Anyone can read a cgroup's inode. A record naming a cgroup no pause made,
// one reached by a way up, one whose process would go back where it never
// came from, or one whose cgroup's folder is not the one recorded, is refused: at the first tick nothing it names is moved, thawed
// or removed, and the log says the record was refused.
TEST(PausedTreesFreezer, AForgedRecordIsRefusedAndNothingItNamesIsTouched)
{
    const auto found = test::writableCgroups();
    if (!found)
        GTEST_SKIP() << "no cgroup v2 hierarchy here that this test may write";
    const test::NamedProcess victim("/bin/sleep", {"sleep", "300"});
    ASSERT_TRUE(test::waitFor([&] { return ProcFs().commandLine(victim.pid()).value_or("").starts_with("sleep"); }));
    const std::string home = *found->cgroupOf(victim.pid());
    const ProcessKey key{victim.pid(), ProcFs().stat(victim.pid())->startTime};
    const std::string tag = fmt::format("qv-forged-{}", ::getpid());
    TestCgroups made{*found, home, {}};
    const std::string service = made.make(childCgroup(home, tag + "-service"));
    const std::string up = made.make(childCgroup(home, tag + "-up"));
    const std::string upOurs = made.make(PausedCgroups::nameFor(up, victim.pid()));
    const std::string lookalike = made.make(childCgroup(home, tag + "-lookalike"));
    const std::string lookalikeOurs = made.make(PausedCgroups::nameFor(lookalike, victim.pid()));
    const std::string elsewhere = made.make(childCgroup(home, tag + "-elsewhere"));

    struct Case {
        const char* name;
        std::string holder; // where the victim is, frozen
        PausedCgroups::Entry record;
    };
    const std::string wayUp = childCgroup(up, "..") + "/" + lastPathComponent(up) + "/" + lastPathComponent(upOurs);
    const std::vector<Case> cases = {
        {"a cgroup no pause made", service, {service, *found->folderId(service), key, {{key, home}}}},
        {"a way up", upOurs, {wayUp, *found->folderId(upOurs), key, {{key, parentCgroup(wayUp)}}}},
        {"a forged origin", lookalikeOurs, {lookalikeOurs, *found->folderId(lookalikeOurs), key, {{key, elsewhere}}}},
        {"another folder's inode", lookalikeOurs, {lookalikeOurs, *found->folderId(service), key, {{key, lookalike}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        found->move(victim.pid(), c.holder);
        found->setFrozen(c.holder, true);
        ASSERT_TRUE(test::waitFor([&] { return found->isFrozen(c.holder); }));
        const test::TempDir state;
        state.write(std::string(".quorvalent/") + PausedCgroups::fileName,
                    PausedCgroups::encode(currentBoot(), {c.record}));

        const size_t mark = ALog::recent().size();
        AgentControl control(state.path());
        EXPECT_EQ(control.release({}, control.table()), std::set<int32_t>{});
        EXPECT_TRUE(logHas(mark, "Refusing the record"));
        EXPECT_FALSE(logHas(mark, "Releasing"));
        EXPECT_EQ(found->cgroupOf(victim.pid()), c.holder);
        EXPECT_TRUE(found->isFrozen(c.holder));
        EXPECT_TRUE(found->exists(c.holder));
        EXPECT_TRUE(found->members(elsewhere).empty());

        found->setFrozen(c.holder, false);
        found->move(victim.pid(), home);
    }
}

// A process the agent's tree put in a cgroup of its own stays out of the
// pause, left running: the record of the pause names only where the agent
// runs, which a later run takes as its own and resumes.
TEST(PausedTreesFreezer, AChildInACgroupOfItsOwnIsLeftRunningAndTheRecordStaysOurs)
{
    const auto found = test::writableCgroups();
    if (!found)
        GTEST_SKIP() << "no cgroup v2 hierarchy here that this test may write";
    const test::TempDir state;
    const std::string session = sessionId(9);
    const test::NamedProcess agent("/bin/bash", claude("sleep 300 & sleep 300 & wait", session));
    std::vector<int32_t> tree;
    const auto rootOf = [&](AgentControl& control) {
        return test::waitFor([&] {
            const ProcTable table = control.table();
            const auto pids = control.processes({}, table);
            tree = processTree(agent.pid(), table);
            return pids.contains(session) && pids.at(session) == agent.pid() && tree.size() == 3 &&
                   test::childrenSleep(tree);
        });
    };
    const std::string home = *found->cgroupOf(agent.pid());
    TestCgroups made{*found, home, {}};
    {
        AgentControl control(state.path());
        ASSERT_TRUE(rootOf(control));
        const std::string own = made.make(childCgroup(home, fmt::format("qv-own-{}", ::getpid())));
        found->move(tree[2], own);

        const size_t mark = ALog::recent().size();
        EXPECT_EQ(control.pause(agent.pid(), control.table()), (AgentControl::Signalled{3, 1}));
        EXPECT_TRUE(logHas(mark, fmt::format("process {} runs in a cgroup of its own", tree[2])));
        EXPECT_TRUE(test::isFrozen(agent.pid()) && test::isFrozen(tree[1]));
        EXPECT_FALSE(test::isPaused(tree[2]));
        EXPECT_EQ(found->cgroupOf(tree[2]), own);
    }
    AgentControl later(state.path());
    ASSERT_TRUE(rootOf(later));
    EXPECT_TRUE(AgentControl::isStopped(agent.pid(), later.table()));
    EXPECT_EQ(later.resume(agent.pid(), later.table()).failed, 0u);
    EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(tree); }));
    EXPECT_EQ(test::pausedCgroup(agent.pid()), std::nullopt);
    EXPECT_EQ(found->cgroupOf(agent.pid()), home);
}

// Interactive Codex runs every session's turns and commands in one shared
// daemon, outside the session's own tree: pausing the session's terminal
// would leave its command running and say "Paused". Such a session cannot be
// paused from here; without a daemon for its Codex home it can, as before.
TEST(PausedTreesCodex, ASessionServedByTheSharedDaemonIsNotPaused)
{
    const test::TempDir home;
    const std::vector<std::string> environment = {"CODEX_HOME=" + home / "codex", "PATH=/usr/bin:/bin"};
    const std::vector<std::string> elsewhere = {"CODEX_HOME=" + home / "other", "PATH=/usr/bin:/bin"};
    const std::vector<std::string> daemonArgs = {"/opt/codex/bin/codex", "-c",       "sleep 300 & wait",
                                                 "app-server",           "--listen", "unix://",
                                                 "--managed-daemon"};
    AgentControl control;
    const std::string session = sessionId(8);
    const test::NamedProcess terminal("/bin/bash", {"codex", "-c", "sleep 300 & wait", "--resume", session}, 0,
                                      environment);
    std::optional<test::NamedProcess> daemon;
    daemon.emplace("/bin/bash", daemonArgs, 0, environment);
    const test::NamedProcess otherHomesDaemon("/bin/bash", daemonArgs, 0, elsewhere);
    int32_t root = 0;
    std::vector<int32_t> command;
    ASSERT_TRUE(test::waitFor([&] {
        const ProcTable table = control.table();
        const auto pids = control.processes({}, table);
        root = pids.contains(session) ? pids.at(session) : 0;
        command = processTree(daemon->pid(), table);
        return root > 0 && processTree(root, table).size() == 2 && command.size() == 2;
    }));
    EXPECT_FALSE(control.canPause(root, control.table()));
    const size_t mark = ALog::recent().size();
    EXPECT_EQ(control.pause(root, control.table()), (AgentControl::Signalled{0, 0}));
    EXPECT_TRUE(logHas(mark, "can't be paused from here"));
    EXPECT_FALSE(logHas(mark, "Paused agent"));
    EXPECT_FALSE(test::waitFor([&] { return test::isPaused(root) || test::isPaused(command[1]); }, 0.3));

    daemon.reset();
    // A daemon of another home that is ending meanwhile, whose home can no
    // longer be read, holds the pause back until it is gone: the tests of
    // other daemons may run beside this one.
    (void)control.processes({}, control.table());
    AgentControl::Signalled paused;
    ASSERT_TRUE(test::waitFor([&] {
        paused = control.pause(root, control.table());
        return paused.processes > 0;
    }));
    EXPECT_EQ(paused.failed, 0u);
    EXPECT_TRUE(test::waitFor([&] { return test::isPaused(root); }));
    control.resume(root, control.table());
}

// A Codex started with "--no-daemon" runs its turns and commands as its own
// children, as the real one does, even while a daemon of the same home runs:
// it pauses, command and all. One served by that daemon does not, nor one
// whose prompt merely speaks of the option.
TEST(PausedTreesCodex, ASessionStartedWithoutTheDaemonPausesBesideOne)
{
    const test::TempDir home;
    const std::vector<std::string> environment = {"CODEX_HOME=" + home / "codex", "PATH=/usr/bin:/bin"};
    const test::NamedProcess daemon("/bin/bash",
                                    {"/opt/codex/bin/codex", "-c", "sleep 300 & wait", "app-server", "--listen",
                                     "unix://", "--managed-daemon"},
                                    0, environment);
    const std::string own = sessionId(10);
    const std::string served = sessionId(11);
    const std::string speaking = sessionId(12);
    const test::NamedProcess ownTree(
        "/bin/bash", {"codex", "-c", "sleep 300 & wait", "--resume", own, "--no-daemon"}, 0, environment);
    const test::NamedProcess servedTree("/bin/bash", {"codex", "-c", "sleep 300 & wait", "--resume", served}, 0,
                                        environment);
    const test::NamedProcess prompt(
        "/bin/bash", {"codex", "-c", "sleep 300 & wait", "--resume", speaking, "what does --no-daemon do"}, 0,
        environment);
    AgentControl control;
    std::map<std::string, int32_t> roots;
    std::vector<int32_t> ownCommand;
    ASSERT_TRUE(test::waitFor([&] {
        const ProcTable table = control.table();
        roots = control.processes({}, table);
        for (const std::string& id : {own, served, speaking})
            if (!roots.contains(id) || processTree(roots.at(id), table).size() != 2)
                return false;
        ownCommand = processTree(roots.at(own), table);
        return processTree(daemon.pid(), table).size() == 2 && test::childrenSleep(ownCommand);
    }));
    const ProcTable table = control.table();
    EXPECT_TRUE(control.canPause(roots.at(own), table));
    EXPECT_FALSE(control.canPause(roots.at(served), table));
    EXPECT_FALSE(control.canPause(roots.at(speaking), table));

    EXPECT_EQ(control.pause(roots.at(own), control.table()), (AgentControl::Signalled{2, 0}));
    EXPECT_TRUE(test::waitFor([&] { return test::allPaused(ownCommand); }));
    EXPECT_FALSE(test::isPaused(daemon.pid()));
    EXPECT_EQ(control.resume(roots.at(own), control.table()), (AgentControl::Signalled{2, 0}));
    EXPECT_TRUE(test::waitFor([&] { return test::nonePaused(ownCommand); }));
}

// An agent whose tree holds Codex's daemon (a Codex started from its shell)
// is paused without it: the daemon serves every other Codex session too. A
// scan may have met the daemon's process as a fork of the agent's shell, with
// the shell's command line and program name, before it started the daemon.
TEST(PausedTreesCodex, PausingAnAgentLeavesTheSharedDaemonInItsTreeRunning)
{
    std::vector<Way> ways{Way::signals};
    if (test::writableCgroups())
        ways.push_back(Way::freezer);
    const struct {
        const char* name;
        bool seenBeforeItStarted;
    } cases[] = {{"started at once", false}, {"seen before it started", true}};
    int n = 9;
    for (const Way way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(fmt::format("{}, {}", test::PrintToString(way), c.name));
            AgentControl control = test::controlFor(way);
            const std::string session = sessionId(n++);
            const test::TempDir home;
            // The daemon's process waits at the gate before it starts the daemon.
            const std::string gate = home / "gate";
            ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
            const std::string waits = c.seenBeforeItStarted ? fmt::format("read go < {}; ", gate) : "";
            const test::NamedProcess agent(
                "/bin/bash",
                claude(fmt::format("sleep 300 & ({}exec -a /opt/codex/bin/codex /bin/bash -c 'sleep 300 & wait' x "
                                   "app-server --managed-daemon) & wait",
                                   waits),
                       session),
                0, {"CODEX_HOME=" + home.path(), "PATH=/usr/bin:/bin"});
            // The root once the scan finds `size` processes in its tree.
            const auto rootWith = [&](const ProcTable& table, size_t size) {
                const auto pids = control.processes({}, table);
                const int32_t root = pids.contains(session) ? pids.at(session) : 0;
                return root > 0 && processTree(root, table).size() == size ? root : 0;
            };
            if (c.seenBeforeItStarted) {
                ASSERT_TRUE(test::waitFor([&] { return rootWith(control.table(), 3) > 0; }));
                // Opens once the daemon's process waits there.
                int gateFd = -1;
                ASSERT_TRUE(test::waitFor([&] { return (gateFd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
                EXPECT_EQ(::write(gateFd, "\n", 1), 1);
                ::close(gateFd);
            }
            // Read afresh, not as the control read them: the daemon, and the
            // command it runs, each in its own program.
            const auto runs = [](int32_t pid, std::string_view program) {
                return ProcFs().commandLine(pid).value_or("").starts_with(program);
            };
            int32_t root = 0;
            std::vector<int32_t> daemonTree;
            ASSERT_TRUE(test::waitFor([&] {
                const ProcTable table = control.table();
                root = rootWith(table, 4);
                if (root == 0)
                    return false;
                daemonTree.clear();
                for (const Proc& proc : table)
                    if (proc.ppid == root && runs(proc.pid, "/opt/codex/bin/codex"))
                        daemonTree = processTree(proc.pid, table);
                const std::vector<int32_t> all = processTree(root, table);
                const bool settled = std::all_of(all.begin() + 1, all.end(), [&](int32_t pid) {
                    return runs(pid, "sleep") || runs(pid, "/opt/codex/bin/codex");
                });
                return daemonTree.size() == 2 && settled;
            }));
            EXPECT_EQ(control.pause(root, control.table()), (AgentControl::Signalled{2, 0}));
            EXPECT_TRUE(test::waitFor([&] { return test::isPaused(root); }));
            for (const int32_t pid : daemonTree)
                EXPECT_FALSE(test::isPaused(pid)) << pid;
            control.resume(root, control.table());
            EXPECT_TRUE(test::waitFor([&] { return !test::isPaused(root); }));
        }
    }
}

} // namespace
} // namespace qv
