#include "app/agents/PauseRequests.h"
#include "app/agents/PausedCgroups.h"
#include "core/model/JsonFields.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"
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

// A record as a pause writes it: the cgroup of our name for the root, inside
// the cgroup its processes came from.
PausedCgroups::Entry entry(const std::string& inside, int32_t root = 77)
{
    return {PausedCgroups::nameFor(inside, root),
            4242,
            {root, 1234567890123},
            {{{root, 1234567890123}, inside}, {{root + 1, 5}, inside}}};
}

std::string bootId()
{
    const std::string text = readKernelFile("/proc/sys/kernel/random/boot_id").value_or("");
    return text.substr(0, text.find('\n'));
}

size_t logMark()
{
    return ALog::recent().size();
}

std::vector<std::string> loggedSince(size_t mark)
{
    std::vector<std::string> lines;
    const auto entries = ALog::recent();
    for (size_t i = mark; i < entries.size(); ++i)
        lines.push_back(entries[i].message);
    return lines;
}

std::vector<std::string> asideCopies(const test::TempDir& home)
{
    std::vector<std::string> copies;
    for (const std::string& name : folderEntries(Background::dir(home.path())).value_or(std::vector<std::string>{}))
        if (name.starts_with(std::string(PausedCgroups::fileName) + ".unreadable-"))
            copies.push_back(Background::file(home.path(), name));
    return copies;
}

TEST(PausedCgroups, KeptInTheStateFolderForThisBootOnly)
{
    const test::TempDir home;
    {
        PausedCgroups made(home.path());
        made.add(entry("/user.slice/x.scope"));
        made.add(entry("/", 99));
        made.remove(PausedCgroups::nameFor("/", 99));
    }
    const PausedCgroups read(home.path());
    EXPECT_EQ(read.entries(), std::vector<PausedCgroups::Entry>{entry("/user.slice/x.scope")});
    struct stat info {};
    ASSERT_EQ(::stat(Background::file(home.path(), PausedCgroups::fileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string text = PausedCgroups::encode("boot-1", {entry("/")});
    EXPECT_EQ(PausedCgroups::decode(text, "boot-1"), std::vector<PausedCgroups::Entry>{entry("/")});
    EXPECT_EQ(PausedCgroups::decode(text, "boot-2"), std::vector<PausedCgroups::Entry>{}) << "gone with the boot";
    for (const char* broken : {R"({"boot":"b","cgroups":{}})", "not json", "[]"})
        EXPECT_EQ(PausedCgroups::decode(broken, "b"), std::nullopt) << broken;
}

// Anyone can read a cgroup's inode: a record is taken only as a pause writes
// one, and one that is not is refused on its own, the others kept.
TEST(PausedCgroups, OnlyARecordAsAPauseWritesItIsTaken)
{
    const std::string inside = "/user.slice/user-1000.slice/user@1000.service/app.slice/vte-spawn-1.scope";
    const std::string ours = PausedCgroups::nameFor(inside, 77);
    const auto withCgroup = [&](std::string cgroup) {
        PausedCgroups::Entry e = entry(inside);
        e.cgroup = std::move(cgroup);
        return PausedCgroups::encode("b", {e});
    };
    const auto withOrigin = [&](std::string origin) {
        PausedCgroups::Entry e = entry(inside);
        e.origins[{78, 5}] = std::move(origin);
        return PausedCgroups::encode("b", {e});
    };
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"a cgroup it did not make", withCgroup("/user.slice/user-1000.slice/user@1000.service/app.slice")},
        {"another root's name", withCgroup(PausedCgroups::nameFor(inside, 78))},
        {"a longer name", withCgroup(ours + "0")},
        {"a way up", withCgroup("/user.slice/../system.slice/quorvalent-paused-77")},
        {"a way up at the end", withCgroup(ours + "/..")},
        {"a dot", withCgroup("/user.slice/./x.scope/quorvalent-paused-77")},
        {"an empty name", withCgroup("/user.slice//quorvalent-paused-77")},
        {"a name cut short", withCgroup(std::string("/user.slice") + '\0' + "/x/quorvalent-paused-77")},
        {"relative", withCgroup("user.slice/quorvalent-paused-77")},
        {"the root", withCgroup("/")},
        {"an origin elsewhere", withOrigin("/system.slice/sshd.service")},
        {"an origin below", withOrigin(inside + "/sub")},
        {"an origin by a way up", withOrigin(inside + "/../vte-spawn-1.scope")},
        {"a negative folder",
         R"({"boot":"b","cgroups":[{"cgroup":"/quorvalent-paused-7","folder":-1,"root":[7,1],"origins":[]}]})"},
        {"no root",
         R"({"boot":"b","cgroups":[{"cgroup":"/quorvalent-paused-7","folder":1,"root":[0,1],"origins":[]}]})"},
        {"an origin without a cgroup",
         R"({"boot":"b","cgroups":[{"cgroup":"/quorvalent-paused-7","folder":1,"root":[7,1],"origins":[[8,1]]}]})"},
    };
    const PausedCgroups::Entry genuine = entry("/", 5);
    for (const auto& [name, text] : refused) {
        SCOPED_TRACE(name);
        const size_t mark = logMark();
        EXPECT_EQ(PausedCgroups::decode(text, "b"), std::vector<PausedCgroups::Entry>{});
        const auto lines = loggedSince(mark);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("Refusing the record")) << lines[0];
        EXPECT_NE(lines[0].find("nothing it names is moved, thawed or removed"), std::string::npos) << lines[0];

        // Beside a record of ours, that one is kept.
        std::string both = text;
        const std::string list = R"("cgroups":[)";
        both.insert(both.find(list) + list.size(), json::compact(nlohmann::json::parse(
                                                       PausedCgroups::encode("b", {genuine}))["cgroups"][0]) + ",");
        EXPECT_EQ(PausedCgroups::decode(both, "b"), std::vector<PausedCgroups::Entry>{genuine});
    }
    EXPECT_EQ(PausedCgroups::decode(withCgroup(ours), "b"), std::vector<PausedCgroups::Entry>{entry(inside)});
}

// A file grown past what any record needs is not read at all, and a file
// that is no record is never written over: both are set aside for their
// owner, and the next pause starts a new one.
TEST(PausedCgroups, AFileTooLargeOrUnreadableIsSetAsideNotReadNorWrittenOver)
{
    const std::string genuine = PausedCgroups::encode(bootId(), {entry("/user.slice/x.scope")});
    const auto padded = [&](uint64_t size) { return genuine + std::string(size - genuine.size(), ' '); };
    {
        const test::TempDir home;
        home.write(std::string(".quorvalent/") + PausedCgroups::fileName, padded(PausedCgroups::sizeLimit));
        EXPECT_EQ(PausedCgroups(home.path()).entries(), std::vector<PausedCgroups::Entry>{entry("/user.slice/x.scope")})
            << "a record right at the limit is read";
        EXPECT_TRUE(asideCopies(home).empty());
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {padded(PausedCgroups::sizeLimit + 1), "more than the 1024 KiB any record of paused agents needs"},
        {"{\"boot\":", "it is no record of paused agents"},
    };
    for (const auto& [bytes, why] : cases) {
        const test::TempDir home;
        home.write(std::string(".quorvalent/") + PausedCgroups::fileName, bytes);
        const size_t mark = logMark();
        PausedCgroups read(home.path());
        EXPECT_TRUE(read.entries().empty());
        const auto lines = loggedSince(mark);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(why), std::string::npos) << lines[0];
        const auto copies = asideCopies(home);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(lines[0].find("it is kept as " + copies[0]), std::string::npos) << lines[0];

        read.add(entry("/"));
        EXPECT_EQ(readWholeFile(copies[0]), bytes);
        EXPECT_EQ(PausedCgroups(home.path()).entries(), std::vector<PausedCgroups::Entry>{entry("/")});
    }
}

// A pause whose record would outgrow the limit is made with signals instead:
// a frozen tree without a record could be thawed by no later run.
TEST(PausedCgroups, ThereIsRoomForATreeOfThousandsButNotForAnyTree)
{
    const test::TempDir home;
    PausedCgroups cgroups(home.path());
    const std::string ours =
        PausedCgroups::nameFor("/user.slice/user-1000.slice/user@1000.service/app.slice/x.scope", 9);
    EXPECT_TRUE(cgroups.hasRoomFor(ours, 2000));
    EXPECT_FALSE(cgroups.hasRoomFor(ours, 100000));
}

} // namespace
} // namespace qv
