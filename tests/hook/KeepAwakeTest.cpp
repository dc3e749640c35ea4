#include "core/store/AtomicWrite.h"
#include "core/sys/FileLock.h"
#include "hook/AwakeAgents.h"
#include "hook/HookRun.h"
#include "hook/KeepAwake.h"
#include "hook/ScreenSaverProbe.h"
#include "hook/StateDocument.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace qv {
namespace {

using json::Json;

constexpr double now = 1'700'000'000;

constexpr ProcessStamp agentA{4001, 77};
constexpr ProcessStamp agentB{4002, 78};

// Processes that exist only in the test: ids mapped to whether they are our helper.
class FakeAwakeSystem final : public AwakeSystem {
public:
    std::map<int32_t, bool> processes;                    // id → ours
    std::map<int32_t, std::vector<ProcessStamp>> follows; // helper id → the agents it follows
    std::set<ProcessStamp> agents;                        // the agents that run
    bool saverActive = false;
    int saverAsked = 0;
    std::vector<int32_t> terminated;
    std::vector<std::string> started;
    std::vector<std::string> order; // "start <id>" once it holds, "stop <id>"
    std::vector<bool> replacing;
    int32_t nextPid = 500;
    std::function<void()> onStart; // runs as a helper starts

    std::optional<RunningHelper> findHelper(int32_t pid) override
    {
        const auto it = processes.find(pid);
        if (it == processes.end() || !it->second)
            return std::nullopt;
        return RunningHelper{pid, UniqueFd(), follows[pid]};
    }
    void terminate(RunningHelper& helper) override
    {
        terminated.push_back(helper.pid);
        order.push_back("stop " + std::to_string(helper.pid));
        processes.erase(helper.pid);
    }
    std::optional<RunningHelper> startHelper(const std::string& flags, const std::vector<ProcessStamp>& agentsFollowed,
                                             bool replaces) override
    {
        started.push_back(flags);
        replacing.push_back(replaces);
        order.push_back("start " + std::to_string(nextPid));
        processes[nextPid] = true;
        follows[nextPid] = agentsFollowed;
        if (onStart)
            onStart();
        return RunningHelper{nextPid++, UniqueFd(), agentsFollowed};
    }
    bool isRunning(const ProcessStamp& process) override { return agents.contains(process); }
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
        bool followsWanted;
        const char* wanted;
        AwakeDecision expected;
    } cases[] = {
        {"no helper yet", true, {}, false, false, "i", {true, "i"}},
        {"ours, 239 s old", true, {7, now - 239, "i"}, true, true, "i", {}},
        {"ours, 240 s old", true, {7, now - 240, "i"}, true, true, "i", {true, "i"}},
        {"ours, following other agents", true, {7, now - 10, "i"}, true, false, "i", {true, "i"}},
        {"screen saver started", true, {7, now - 10, "i"}, true, true, "di", {true, "di"}},
        {"screen saver stopped", true, {7, now - 10, "di"}, true, true, "i", {true, "i"}},
        {"foreign or vanished process", true, {7, now - 10, "i"}, false, false, "i", {true, "i"}},
        {"nothing active, ours", false, {7, now - 10, "i"}, true, true, "i", {true, std::nullopt}},
        {"nothing active, no record", false, {}, false, false, "i", {true, std::nullopt}},
    };
    for (const auto& c : cases) {
        int asked = 0;
        const auto wanted = [&] {
            ++asked;
            return std::string(c.wanted);
        };
        EXPECT_EQ(decideKeepAwake(c.active, c.record, c.ours, c.followsWanted, now, wanted), c.expected) << c.what;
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

    // Soon after, the same helper stays; once it is old enough it is
    // replaced, the new one holding before the old one stops.
    EXPECT_TRUE(manageKeepAwake(dir, sessionsWith("working"), now + 100, system));
    EXPECT_EQ(system.started.size(), 1u);
    EXPECT_TRUE(manageKeepAwake(dir, sessionsWith("waiting"), now + 240, system));
    EXPECT_EQ(system.order, (std::vector<std::string>{"start 500", "start 501", "stop 500"}));
    EXPECT_EQ(system.replacing, (std::vector<bool>{false, true}));
    EXPECT_EQ(record(), "501|1700000240.0|i");
}

TEST_F(KeepAwakeStep, ScreenSaverWantsTheDisplayAwakeToo)
{
    manageKeepAwake(dir, sessionsWith("working"), now, system);
    system.saverActive = true;
    manageKeepAwake(dir, sessionsWith("working"), now + 10, system);
    EXPECT_EQ(record(), "501|1700000010.0|di");
    EXPECT_EQ(system.order, (std::vector<std::string>{"start 500", "start 501", "stop 500"}));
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
    runHook(R"({"hook_event_name":"UserPromptSubmit","session_id":"s","prompt":"Go"})", paths, now, system,
            std::nullopt);
    EXPECT_EQ(system.started, std::vector<std::string>{"i"});
    EXPECT_EQ(system.terminated, std::vector<int32_t>{500});
    EXPECT_FALSE(pathExists(paths.dir + "/caffeinate.pid"));

    // Without a newer state there is no second look.
    FakeAwakeSystem quiet;
    runHook(R"({"hook_event_name":"UserPromptSubmit","session_id":"s","prompt":"Go"})", paths, now + 2, quiet,
            std::nullopt);
    EXPECT_EQ(quiet.started, std::vector<std::string>{"i"});
    EXPECT_TRUE(quiet.terminated.empty());
}

Json withAgent(const std::string& status, std::optional<ProcessStamp> agent)
{
    Json record = {{"status", status}};
    if (agent)
        record["agentProcess"] = Json::array({agent->pid, agent->startTime});
    return record;
}

TEST_F(KeepAwakeStep, TheHelperFollowsTheRunningAgentsOfSessionsThatWorkOrWait)
{
    constexpr ProcessStamp idleAgent{4003, 79};
    constexpr ProcessStamp endedAgent{4004, 80};
    system.agents = {agentA, agentB, idleAgent};
    const Json sessions = {
        {"a", withAgent("working", agentA)},  {"b", withAgent("waiting", agentB)},
        {"a2", withAgent("working", agentA)}, {"c", withAgent("done", idleAgent)},
        {"d", withAgent("working", endedAgent)}, {"e", withAgent("working", std::nullopt)},
    };
    manageKeepAwake(dir, sessions, now, system);
    EXPECT_EQ(system.follows[500], (std::vector<ProcessStamp>{agentA, agentB}));

    // Sessions that work without a running agent still keep the machine
    // awake, for the helper's own time.
    manageKeepAwake(dir, {{"d", withAgent("working", endedAgent)}}, now + 1, system);
    EXPECT_EQ(system.follows[501], std::vector<ProcessStamp>{});
}

// A helper that follows an agent whose session no longer works would hold
// the machine for as long as that agent lives; one that misses an agent
// would let the machine sleep under its long command.
TEST_F(KeepAwakeStep, AnotherSetOfAgentsReplacesTheHelper)
{
    system.agents = {agentA, agentB};
    manageKeepAwake(dir, {{"a", withAgent("working", agentA)}}, now, system);
    manageKeepAwake(dir, {{"a", withAgent("working", agentA)}, {"b", withAgent("working", agentB)}}, now + 1, system);
    EXPECT_EQ(system.follows[501], (std::vector<ProcessStamp>{agentA, agentB}));
    manageKeepAwake(dir, {{"a", withAgent("done", agentA)}, {"b", withAgent("working", agentB)}}, now + 2, system);
    EXPECT_EQ(system.follows[502], std::vector<ProcessStamp>{agentB});
    EXPECT_EQ(system.order,
              (std::vector<std::string>{"start 500", "start 501", "stop 500", "start 502", "stop 501"}));

    // An agent it follows that has ended changes nothing.
    system.follows[502] = {agentA, agentB};
    system.agents = {agentB};
    manageKeepAwake(dir, {{"b", withAgent("working", agentB)}}, now + 3, system);
    EXPECT_EQ(system.started.size(), 3u);
}

// A helper that no record names could not be stopped when the sessions end.
TEST_F(KeepAwakeStep, AHelperWhoseRecordCannotBeWrittenIsStoppedAgain)
{
    home.makeFolder(".quorvalent/caffeinate.pid/in-the-way");
    manageKeepAwake(dir, sessionsWith("working"), now, system);
    EXPECT_EQ(system.order, (std::vector<std::string>{"start 500", "stop 500"}));
}

TEST(KeepAwakeAgents, TheRecordNamesItsAgentAndTranscript)
{
    Json sessions = {{"s", {{"status", "working"}}}};
    noteAgent(sessions, "s", agentA, "/t/s.jsonl");
    EXPECT_EQ(sessions["s"]["agentProcess"], Json::array({4001, 77}));
    EXPECT_EQ(agentProcessOf(sessions["s"]), agentA);
    EXPECT_EQ(sessions["s"]["transcriptPath"], "/t/s.jsonl");
    noteAgent(sessions, "other", agentB, "/t/other.jsonl"); // no record, no change
    EXPECT_FALSE(sessions.contains("other"));
    noteAgent(sessions, "s", std::nullopt, std::nullopt);
    EXPECT_FALSE(sessions["s"].contains("agentProcess"));
    EXPECT_EQ(sessions["s"]["transcriptPath"], "/t/s.jsonl"); // an event that names none keeps it

    for (const char* noted : {"[4001]", "[4001, 77, 1]", "[\"4001\", 77]", "[0, 77]", "[-5, 77]", "[4001, 0]",
                              "[4001, -77]", "[4001, 7.5]", "[3000000000, 77]", "{\"pid\": 4001}", "\"4001:77\""}) {
        const Json record = {{"status", "working"}, {"agentProcess", Json::parse(noted)}};
        EXPECT_FALSE(agentProcessOf(record)) << noted;
    }
}

// Esc runs no hook: a session whose transcript records that the user
// interrupted the turn since its newest event no longer works or waits.
TEST(KeepAwakeAgents, AnInterruptionSinceTheNewestEventEndsTheTurn)
{
    const Json record = {{"status", "working"}, {"updatedAt", now}, {"transcriptPath", "/t/s.jsonl"}};
    const auto without = [&](const char* key) {
        Json changed = record;
        changed.erase(key);
        return changed;
    };
    const struct {
        const char* what;
        Json record;
        std::optional<double> interrupted;
        bool expected;
    } cases[] = {
        {"after the event", record, now + 5, true},
        {"in the same instant", record, now, true},
        {"before the event: a prompt since", record, now - 5, false},
        {"no interruption", record, std::nullopt, false},
        {"no transcript named", without("transcriptPath"), now + 5, false},
        {"no time on the record", without("updatedAt"), now + 5, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> read;
        const auto lookup = [&](const std::string& path) {
            read.push_back(path);
            return c.interrupted;
        };
        EXPECT_EQ(interruptedSinceLastEvent(c.record, lookup), c.expected) << c.what;
        EXPECT_LE(read.size(), 1u) << c.what;
        if (!read.empty()) {
            EXPECT_EQ(read[0], "/t/s.jsonl") << c.what;
        }
    }
}

// A helper lets go of an agent only once every turn of it that works or
// waits was interrupted, and reads only the transcripts of the agents it
// still holds.
TEST(KeepAwakeAgents, AHelperKeepsAnAgentWhileOneOfItsSessionsStillWorks)
{
    constexpr ProcessStamp agentC{4003, 79};
    const auto session = [](const char* status, const ProcessStamp& agent, const char* transcript) {
        Json record = withAgent(status, agent);
        record["updatedAt"] = now;
        record["transcriptPath"] = transcript;
        return record;
    };
    const Json sessions = {
        {"a", session("working", agentA, "interrupted-a")}, {"b", session("waiting", agentB, "interrupted-b")},
        {"b2", session("working", agentB, "going-on-b2")},  {"b3", session("done", agentB, "interrupted-b3")},
        {"c", session("done", agentC, "interrupted-c")},
    };
    Json bOnlyInterrupted = sessions;
    bOnlyInterrupted.erase("b2");
    const struct {
        const char* what;
        std::vector<ProcessStamp> running;
        const Json& sessions;
        bool expected;
    } cases[] = {
        {"an agent whose one turn was interrupted", {agentA}, sessions, false},
        {"an agent with another turn going on", {agentB}, sessions, true},
        {"an agent whose turns were all interrupted", {agentB}, bOnlyInterrupted, false},
        {"one of several agents still working", {agentA, agentB}, sessions, true},
        {"an agent no working session names", {agentC}, sessions, true},
        {"no state to tell", {agentA}, Json::object(), true},
        {"no agent running", {}, sessions, false},
    };
    for (const auto& c : cases) {
        std::set<std::string> read;
        const auto lookup = [&](const std::string& path) -> std::optional<double> {
            read.insert(path);
            if (path.starts_with("interrupted"))
                return now + 1;
            return std::nullopt;
        };
        EXPECT_EQ(anyAgentStillWanted(c.running, c.sessions, lookup), c.expected) << c.what;
        EXPECT_FALSE(read.contains("interrupted-b3") || read.contains("interrupted-c")) << c.what;
        if (std::find(c.running.begin(), c.running.end(), agentA) == c.running.end()) {
            EXPECT_FALSE(read.contains("interrupted-a")) << c.what;
        }
    }
}

// The hook names the agent that ran it on the event's record, and the helper
// it starts follows that agent.
TEST(KeepAwakeRun, TheHelperFollowsTheAgentThatRanTheHook)
{
    test::TempDir home;
    const HookPaths paths = HookPaths::forHome(home.path());
    FakeAwakeSystem system;
    system.agents = {agentA};
    runHook(R"({"hook_event_name":"UserPromptSubmit","session_id":"s","prompt":"Go","transcript_path":"/t/s.jsonl"})",
            paths, now, system, agentA);
    const Json state = Json::parse(home.read(".quorvalent/state.json"));
    EXPECT_EQ(agentProcessOf(state["sessions"]["s"]), agentA);
    EXPECT_EQ(state["sessions"]["s"]["transcriptPath"], "/t/s.jsonl");
    EXPECT_EQ(system.follows[500], std::vector<ProcessStamp>{agentA});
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
