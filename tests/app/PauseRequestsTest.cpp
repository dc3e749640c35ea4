#include "app/agents/PauseRequests.h"
#include "app/agents/PausedCgroups.h"
#include "core/store/StateFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qv {
namespace {

// Agent A (10) with a command (11) and a shell (12) in which agent B (13)
// runs a command (14); the shell also started Codex's daemon (15), which
// runs another session's command (16).
const ProcTable nested = {
    {.pid = 10, .ppid = 5, .stat = "S", .args = "claude --resume a", .startTime = 100},
    {.pid = 11, .ppid = 10, .stat = "S", .args = "sleep 300", .startTime = 110},
    {.pid = 12, .ppid = 10, .stat = "S", .args = "bash", .startTime = 120},
    {.pid = 13, .ppid = 12, .stat = "S", .args = "claude --resume b", .startTime = 130},
    {.pid = 14, .ppid = 13, .stat = "S", .args = "sleep 300", .startTime = 140},
    {.pid = 15, .ppid = 12, .stat = "S", .args = "/opt/codex/bin/codex app-server --managed-daemon", .startTime = 150},
    {.pid = 16, .ppid = 15, .stat = "S", .args = "bash -c make", .startTime = 160},
};
constexpr ProcessKey a{10, 100};
constexpr ProcessKey b{13, 130};

TEST(PauseRequests, APauseReachesTheTreeDownToTheNextAgentAskedOnItsOwn)
{
    PauseRequests requests;
    EXPECT_EQ(requests.reach(10, nested), (std::vector<int32_t>{10, 11, 12, 13, 14})) << "never the shared daemon";
    requests.pause(b);
    EXPECT_EQ(requests.reach(10, nested), (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(requests.reach(13, nested), (std::vector<int32_t>{13, 14}));
}

TEST(PauseRequests, AResumeIsKeptOnlyBelowAPausedAgent)
{
    PauseRequests requests;
    requests.pause(a);
    requests.resume(b, nested);
    EXPECT_EQ(requests.reach(10, nested), (std::vector<int32_t>{10, 11, 12})) << "B keeps running";
    requests.resume(a, nested);
    EXPECT_EQ(requests.pausedRoots(), std::vector<ProcessKey>{});
    EXPECT_EQ(requests.reach(10, nested), (std::vector<int32_t>{10, 11, 12, 13, 14})) << "nothing asked any more";

    // A root gone, or whose id went to another process, is forgotten.
    requests.pause(a);
    requests.pause(b);
    ProcTable later = nested;
    later[3].startTime = 999;
    requests.prune(later);
    EXPECT_EQ(requests.pausedRoots(), std::vector<ProcessKey>{a});
}

PausedCgroups::Entry entry(const std::string& cgroup)
{
    return {cgroup, 4242, {77, 1234567890123}, {{{77, 1234567890123}, "/user.slice/x.scope"}, {{78, 5}, "/y"}}};
}

TEST(PausedCgroups, KeptInTheStateFolderForThisBootOnly)
{
    const test::TempDir home;
    {
        PausedCgroups made(home.path());
        made.add(entry("/user.slice/x.scope/quorvalent-paused-77"));
        made.add(entry("/quorvalent-paused-99"));
        made.remove("/quorvalent-paused-99");
    }
    const PausedCgroups read(home.path());
    EXPECT_EQ(read.entries(), std::vector<PausedCgroups::Entry>{entry("/user.slice/x.scope/quorvalent-paused-77")});
    struct stat info {};
    ASSERT_EQ(::stat(Background::file(home.path(), PausedCgroups::fileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string text = PausedCgroups::encode("boot-1", {entry("/a")});
    EXPECT_EQ(PausedCgroups::decode(text, "boot-1"), std::vector<PausedCgroups::Entry>{entry("/a")});
    EXPECT_EQ(PausedCgroups::decode(text, "boot-2"), std::vector<PausedCgroups::Entry>{}) << "gone with the boot";
    for (const char* broken : {
             R"({"boot":"b","cgroups":[{"cgroup":"/a","folder":-1,"root":[7,1],"origins":[]}]})",
             R"({"boot":"b","cgroups":[{"cgroup":"a","folder":1,"root":[7,1],"origins":[]}]})",
             R"({"boot":"b","cgroups":[{"cgroup":"/a","folder":1,"root":[0,1],"origins":[]}]})",
             R"({"boot":"b","cgroups":[{"cgroup":"/a","folder":1,"root":[7,1],"origins":[[8,1]]}]})",
             R"({"boot":"b","cgroups":{}})",
             "not json",
         })
        EXPECT_EQ(PausedCgroups::decode(broken, "b"), std::nullopt) << broken;
}

} // namespace
} // namespace qv
