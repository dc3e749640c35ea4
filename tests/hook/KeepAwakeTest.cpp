#include "core/store/AtomicWrite.h"
#include "core/sys/FileLock.h"
#include "hook/HookRun.h"
#include "hook/KeepAwake.h"
#include "hook/ScreenSaverProbe.h"
#include "hook/StateDocument.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace qv {
namespace {

using json::Json;

constexpr double now = 1'700'000'000;

// Processes that exist only in the test: ids mapped to whether they are our helper.
class FakeAwakeSystem final : public AwakeSystem {
public:
    std::map<int32_t, bool> processes; // id → ours
    bool saverActive = false;
    int saverAsked = 0;
    std::vector<int32_t> terminated;
    std::vector<std::string> started;
    int32_t nextPid = 500;
    std::function<void()> onStart; // runs as a helper starts

    std::optional<RunningHelper> findHelper(int32_t pid) override
    {
        const auto it = processes.find(pid);
        if (it == processes.end() || !it->second)
            return std::nullopt;
        return RunningHelper{pid, UniqueFd()};
    }
    void terminate(RunningHelper& helper) override
    {
        terminated.push_back(helper.pid);
        processes.erase(helper.pid);
    }
    std::optional<int32_t> startHelper(const std::string& flags) override
    {
        started.push_back(flags);
        processes[nextPid] = true;
        if (onStart)
            onStart();
        return nextPid++;
    }
    bool screenSaverActive() override
    {
        ++saverAsked;
        return saverActive;
    }
};

Json sessionsWith(const std::string& status)
{
    return {{"a", {{"status", "idle"}}}, {"b", {{"status", status}}}};
}

TEST(KeepAwake, WantedWhileASessionWorksOrWaits)
{
    EXPECT_TRUE(keepAwakeWanted(sessionsWith("working")));
    EXPECT_TRUE(keepAwakeWanted(sessionsWith("waiting")));
    for (const char* status : {"paused", "done", "idle", "Working"})
        EXPECT_FALSE(keepAwakeWanted(sessionsWith(status))) << status;
    EXPECT_FALSE(keepAwakeWanted(Json::object()));
    EXPECT_FALSE(keepAwakeWanted(Json{{"a", "working"}}));
}

TEST(KeepAwake, Decision)
{
    const struct {
        const char* what;
        bool active;
        AwakeRecord record;
        bool ours;
        const char* wanted;
        AwakeDecision expected;
    } cases[] = {
        {"no helper yet", true, {}, false, "i", {true, "i"}},
        {"ours, 239 s old", true, {7, now - 239, "i"}, true, "i", {}},
        {"ours, 240 s old", true, {7, now - 240, "i"}, true, "i", {true, "i"}},
        {"screen saver started", true, {7, now - 10, "i"}, true, "di", {true, "di"}},
        {"screen saver stopped", true, {7, now - 10, "di"}, true, "i", {true, "i"}},
        {"foreign or vanished process", true, {7, now - 10, "i"}, false, "i", {true, "i"}},
        {"nothing active, ours", false, {7, now - 10, "i"}, true, "i", {true, std::nullopt}},
        {"nothing active, no record", false, {}, false, "i", {true, std::nullopt}},
    };
    for (const auto& c : cases) {
        int asked = 0;
        const auto wanted = [&] {
            ++asked;
            return std::string(c.wanted);
        };
        EXPECT_EQ(decideKeepAwake(c.active, c.record, c.ours, now, wanted), c.expected) << c.what;
        EXPECT_EQ(asked, c.active ? 1 : 0) << c.what;
    }
}

TEST(KeepAwake, RecordReadsThreeFieldsOrNothing)
{
    const std::pair<const char*, AwakeRecord> cases[] = {
        {"123|1700000000.25|di", {123, 1700000000.25, "di"}},
        {"123||1700000000|i|", {123, 1700000000, "i"}},
        {"123|1700000000", {}},
        {"abc|1700000000|i", {0, 1700000000, "i"}},
        {"99999999999|5|i", {0, 5, "i"}},
        {"1|2|i|x", {}},
        {"", {}},
    };
    for (const auto& [text, record] : cases)
        EXPECT_EQ(parseAwakeRecord(text), record) << text;
    EXPECT_EQ(formatAwakeRecord({42, 1700000000.5, "i"}), "42|1700000000.5|i");
    EXPECT_EQ(parseAwakeRecord(formatAwakeRecord({42, 1700000000.123456, "di"})),
              (AwakeRecord{42, 1700000000.123456, "di"}));
}

class KeepAwakeStep : public testing::Test {
protected:
    test::TempDir home;
    std::string dir = home / ".quorvalent";
    FakeAwakeSystem system;

    void SetUp() override { home.makeFolder(".quorvalent"); }
    std::string record() const { return pathExists(dir + "/caffeinate.pid") ? home.read(".quorvalent/caffeinate.pid") : ""; }
    void writeRecord(const std::string& text) const { home.write(".quorvalent/caffeinate.pid", text); }
};

TEST_F(KeepAwakeStep, StartsAHelperAndRecordsIt)
{
    EXPECT_TRUE(manageKeepAwake(dir, sessionsWith("working"), now, system));
    EXPECT_EQ(system.started, std::vector<std::string>{"i"});
    EXPECT_EQ(record(), "500|1700000000.0|i");

    // Soon after, the same helper stays; once it is old enough it is replaced.
    EXPECT_TRUE(manageKeepAwake(dir, sessionsWith("working"), now + 100, system));
    EXPECT_EQ(system.started.size(), 1u);
    EXPECT_TRUE(manageKeepAwake(dir, sessionsWith("waiting"), now + 240, system));
    EXPECT_EQ(system.terminated, std::vector<int32_t>{500});
    EXPECT_EQ(record(), "501|1700000240.0|i");
}

TEST_F(KeepAwakeStep, ScreenSaverWantsTheDisplayAwakeToo)
{
    system.saverActive = true;
    manageKeepAwake(dir, sessionsWith("working"), now, system);
    EXPECT_EQ(record(), "500|1700000000.0|di");
    // Not asked when nothing is active.
    const int asked = system.saverAsked;
    manageKeepAwake(dir, sessionsWith("done"), now + 1, system);
    EXPECT_EQ(system.saverAsked, asked);
}

TEST_F(KeepAwakeStep, NothingActiveStopsOursAndRemovesTheRecord)
{
    system.processes[77] = true;
    writeRecord("77|1700000000|i");
    manageKeepAwake(dir, sessionsWith("done"), now + 5, system);
    EXPECT_EQ(system.terminated, std::vector<int32_t>{77});
    EXPECT_FALSE(pathExists(dir + "/caffeinate.pid"));
    EXPECT_TRUE(system.started.empty());
}

TEST_F(KeepAwakeStep, AForeignProcessIsNeverSignalled)
{
    system.processes[77] = false; // the id now belongs to another program
    writeRecord("77|1700000000|i");
    manageKeepAwake(dir, sessionsWith("working"), now + 5, system);
    EXPECT_TRUE(system.terminated.empty());
    EXPECT_EQ(record(), "500|1700000005.0|i");

    writeRecord("77|1700000000|i");
    manageKeepAwake(dir, sessionsWith("idle"), now + 6, system);
    EXPECT_TRUE(system.terminated.empty());
    EXPECT_FALSE(pathExists(dir + "/caffeinate.pid"));
}

TEST_F(KeepAwakeStep, TheMarkerTurnsItAllOff)
{
    system.processes[77] = true;
    writeRecord("77|1700000000|i");
    home.write(".quorvalent/no-keep-awake", "");
    EXPECT_FALSE(manageKeepAwake(dir, sessionsWith("done"), now + 5, system));
    EXPECT_FALSE(manageKeepAwake(dir, sessionsWith("working"), now + 500, system));
    EXPECT_TRUE(system.terminated.empty());
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(record(), "77|1700000000|i");
}

TEST_F(KeepAwakeStep, ABusyLockSkipsTheStep)
{
    const auto held = FileLock::tryAcquire(dir + "/.awake-lock");
    ASSERT_TRUE(held);
    EXPECT_FALSE(manageKeepAwake(dir, sessionsWith("working"), now, system));
    EXPECT_TRUE(system.started.empty());
}

// The holder of .awake-lock decided on its own state; a hook that wrote a
// newer state meanwhile skipped. The holder must act on that newer state.
TEST(KeepAwakeRun, TheHolderDecidesAgainOnAStateWrittenMeanwhile)
{
    test::TempDir home;
    const HookPaths paths = HookPaths::forHome(home.path());
    FakeAwakeSystem system;
    int starts = 0;
    system.onStart = [&] {
        if (++starts > 1)
            return;
        // Another hook's event, written while this one holds the keep-awake lock.
        const Json newer = {{"sessions", {{"s", {{"status", "done"}, {"updatedAt", now + 1}}}}}};
        writeFileAtomically(paths.statePath, StateDocument::serialise(newer));
    };
    runHook(R"({"hook_event_name":"UserPromptSubmit","session_id":"s","prompt":"Go"})", paths, now, system);
    EXPECT_EQ(system.started, std::vector<std::string>{"i"});
    EXPECT_EQ(system.terminated, std::vector<int32_t>{500});
    EXPECT_FALSE(pathExists(paths.dir + "/caffeinate.pid"));

    // Without a newer state there is no second look.
    FakeAwakeSystem quiet;
    runHook(R"({"hook_event_name":"UserPromptSubmit","session_id":"s","prompt":"Go"})", paths, now + 2, quiet);
    EXPECT_EQ(quiet.started, std::vector<std::string>{"i"});
    EXPECT_TRUE(quiet.terminated.empty());
}

TEST(ScreenSaverProbe, AsksAtMostEveryFewSeconds)
{
    test::TempDir dir;
    const std::string cache = dir / ".screen-saver";
    int asked = 0;
    bool answer = true;
    const auto ask = [&] {
        ++asked;
        return answer;
    };
    EXPECT_TRUE(cachedScreenSaverActive(cache, now, ask));
    answer = false;
    EXPECT_TRUE(cachedScreenSaverActive(cache, now + screenSaverRecheck - 0.1, ask));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(cachedScreenSaverActive(cache, now + screenSaverRecheck, ask));
    EXPECT_EQ(asked, 2);
    // An answer from the future (the clock went back) or a broken cache is asked again.
    EXPECT_FALSE(cachedScreenSaverActive(cache, now, ask));
    EXPECT_EQ(asked, 3);
    dir.write(".screen-saver", "garbage");
    answer = true;
    EXPECT_TRUE(cachedScreenSaverActive(cache, now, ask));
    EXPECT_EQ(asked, 4);
}

} // namespace
} // namespace qv
