#include "core/sys/Files.h"
#include "core/sys/ProcessFacts.h"
#include "hook/AwakeRecord.h"
#include "hook/LinuxAwakeSystem.h"
#include "tests/hook/EventText.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>

namespace qv {
namespace {

using Json = nlohmann::json;

const std::string hookProgram = QV_HOOK_PROGRAM;
const std::string awakeProgram = QV_AWAKE_PROGRAM;

using test::exitCode;

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class HookProcess : public testing::Test {
protected:
    test::TempDir home;

    test::Finished hook(const std::string& input) const
    {
        return test::runProgram(hookProgram, {}, test::environmentWithHome(home.path()), input);
    }
    Json state() const { return Json::parse(home.read(".quorvalent/state.json")); }
};

TEST_F(HookProcess, GarbageExitsZeroAndCreatesNothing)
{
    for (const char* input : {"", "[]", "{}", "not json at all", R"({"hook_event_name":"Stop"})",
                              R"({"session_id":"s"})", "\xFF\xFE{"}) {
        const test::Finished run = hook(input);
        EXPECT_EQ(exitCode(run.status), 0) << input;
        EXPECT_EQ(run.output, "") << input;
        EXPECT_FALSE(pathExists(home / ".quorvalent")) << input;
    }
}

// Found in a terminal and asked what it is, the hook answers at once rather
// than wait on standard input for an event, names what runs it, and leaves
// the home as it was.
TEST_F(HookProcess, HelpSaysWhatItIsWithoutWaitingForAnEvent)
{
    for (const char* option : {"--help", "-h"}) {
        test::ChildProcess run(hookProgram, {option}, test::environmentWithHome(home.path()));
        int status = -1;
        ASSERT_TRUE(run.waitUpTo(10, status)) << option << ": still reading its open standard input";
        EXPECT_EQ(exitCode(status), 0) << option;
        EXPECT_TRUE(run.output().starts_with("Usage: quorvalent-hook\n")) << run.output();
        EXPECT_NE(run.output().find("Claude Code runs it on each hook event"), std::string::npos) << run.output();
        EXPECT_FALSE(pathExists(home / ".quorvalent")) << option;
    }
}

TEST_F(HookProcess, AnEventLandsInThePrivateStateFolder)
{
    const test::Finished run = hook(test::hookEvent("SessionStart", "s1", R"("cwd":"/work/app")"));
    EXPECT_EQ(exitCode(run.status), 0);
    EXPECT_EQ(run.output, "");
    const Json s = state().at("sessions").at("s1");
    EXPECT_EQ(s.at("project"), "app");
    EXPECT_EQ(s.at("status"), "idle");
    EXPECT_EQ(s.at("title"), "New session");
    EXPECT_EQ(modeOf(home / ".quorvalent"), 0700u);
    EXPECT_EQ(modeOf(home / ".quorvalent/state.json"), 0600u);
    EXPECT_EQ(modeOf(home / ".quorvalent/.lock"), 0600u);
    // Nothing works, so no helper was started.
    EXPECT_FALSE(pathExists(home / ".quorvalent/caffeinate.pid"));
}

// The agent runs its hook commands through `sh -c`: the record names the
// agent, not the shell that ends with the hook.
TEST_F(HookProcess, TheRecordNamesTheAgentThatRanTheHook)
{
    home.write(".quorvalent/no-keep-awake", "");
    const auto self = stampOf(::getpid());
    ASSERT_TRUE(self);
    const std::string command = "'" + hookProgram + "'; exit 0";
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
    } ways[] = {
        {"by the agent itself", hookProgram, {}},
        {"through sh -c", "/bin/sh", {"-c", command}},
        {"through bash -c", "/bin/bash", {"-c", command}},
    };
    for (const auto& way : ways) {
        std::remove((home / ".quorvalent/state.json").c_str());
        const test::Finished run = test::runProgram(way.program, way.arguments, test::environmentWithHome(home.path()),
                                                    test::hookEvent("UserPromptSubmit", "s", R"("prompt":"Go")"));
        ASSERT_EQ(exitCode(run.status), 0) << way.what << run.output;
        EXPECT_EQ(state().at("sessions").at("s").at("agentProcess"), Json::array({self->pid, self->startTime}))
            << way.what;
    }
}

TEST_F(HookProcess, AnUnreadableStateIsReplacedByAFreshOne)
{
    home.write(".quorvalent/state.json", "{\"sessions\": [garbage");
    home.write(".quorvalent/no-keep-awake", "");
    EXPECT_EQ(exitCode(hook(test::hookEvent("UserPromptSubmit", "s", R"("prompt":"Hello")")).status), 0);
    EXPECT_EQ(state().at("sessions").at("s").at("title"), "Hello");
}

TEST_F(HookProcess, AFifoInPlaceOfTheTranscriptDoesNotHang)
{
    ASSERT_EQ(::mkfifo((home / "transcript.jsonl").c_str(), 0600), 0);
    const test::Finished run =
        hook(test::hookEvent("Stop", "s", R"("transcript_path":")" + home / "transcript.jsonl" + R"(","last_assistant_message":"Done")"));
    EXPECT_EQ(exitCode(run.status), 0);
    EXPECT_EQ(state().at("sessions").at("s").at("narration"), "Done");
}

TEST_F(HookProcess, ConcurrentHooksLoseNoUpdate)
{
    constexpr int count = 32;
    std::vector<std::unique_ptr<test::ChildProcess>> hooks;
    for (int i = 0; i < count; ++i)
        hooks.push_back(std::make_unique<test::ChildProcess>(hookProgram, std::vector<std::string>{},
                                                             test::environmentWithHome(home.path())));
    for (int i = 0; i < count; ++i)
        hooks[i]->send(test::hookEvent("SessionStart", "session-" + std::to_string(i), R"("cwd":"/p/)" + std::to_string(i) + "\""));
    for (auto& h : hooks)
        EXPECT_EQ(exitCode(h->wait()), 0);
    const Json sessions = state().at("sessions");
    EXPECT_EQ(sessions.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(sessions.at("session-" + std::to_string(i)).at("project"), std::to_string(i));
}

// Stops a helper that a failed test left running.
struct HelperGuard {
    pid_t pid = 0;
    ~HelperGuard()
    {
        if (pid > 0 && executablePath(pid) == awakeProgram)
            ::kill(pid, SIGKILL);
    }
};

TEST_F(HookProcess, KeepsTheMachineAwakeWhileASessionWorks)
{
    ASSERT_EQ(exitCode(hook(test::hookEvent("UserPromptSubmit", "s", R"("prompt":"Go")")).status), 0);
    const AwakeRecord record = parseAwakeRecord(home.read(".quorvalent/caffeinate.pid"));
    HelperGuard guard{record.pid};
    EXPECT_EQ(record.flags, "i"); // no session bus here: no screen saver
    EXPECT_EQ(record.startedAt, state().at("sessions").at("s").at("updatedAt").get<double>());
    EXPECT_EQ(executablePath(record.pid), awakeProgram);
    EXPECT_EQ(modeOf(home / ".quorvalent/caffeinate.pid"), 0600u);

    // The next event of the working session keeps the same helper.
    ASSERT_EQ(exitCode(hook(test::hookEvent("PreToolUse", "s", R"("tool_name":"Read")")).status), 0);
    EXPECT_EQ(parseAwakeRecord(home.read(".quorvalent/caffeinate.pid")).pid, record.pid);

    ASSERT_EQ(exitCode(hook(test::hookEvent("Stop", "s")).status), 0);
    EXPECT_TRUE(test::processEnds(record.pid, 10));
    EXPECT_FALSE(pathExists(home / ".quorvalent/caffeinate.pid"));
}

// Far beyond a hook's few milliseconds, so that a hook that hangs fails its
// case instead of holding up the suite.
constexpr double hookTimeLimit = 20;

// An object `levels` deep: {"a":{"a":...{}...}}.
std::string nested(size_t levels)
{
    std::string text;
    text.reserve(levels * 6);
    for (size_t i = 1; i < levels; ++i)
        text += R"({"a":)";
    text += "{}";
    return text.append(levels - 1, '}');
}

std::string inStateFolder(const test::TempDir& home, const char* name)
{
    return home / (std::string(".quorvalent/") + name);
}

void makeFifo(const test::TempDir& home, const char* name)
{
    ASSERT_EQ(::mkfifo(inStateFolder(home, name).c_str(), 0600), 0) << name;
}

void linkToZero(const test::TempDir& home, const char* name)
{
    ASSERT_EQ(::symlink("/dev/zero", inStateFolder(home, name).c_str()), 0) << name;
}

std::string workingEvent()
{
    return test::hookEvent("UserPromptSubmit", "s", R"("prompt":"Go")");
}

// A file or an event that once crashed or stopped the hook. Each must leave
// it exiting 0 in its usual time, and the next event must land as ever.
struct BadInput {
    const char* name;
    void (*lay)(const test::TempDir& home); // puts the bad file in the state folder
    std::string event = workingEvent();     // the event run on it
    bool keepAwake = false;                 // whether the opt-out marker is left out
    bool ignored = false;                   // whether the event itself is bad and changes nothing
};

// A text of session "s" in state.json; empty when the file is missing or
// broken or lacks it.
std::string sessionText(const test::TempDir& home, const char* key)
{
    try {
        return Json::parse(home.read(".quorvalent/state.json")).at("sessions").at("s").at(key).get<std::string>();
    } catch (const std::exception&) {
        return "";
    }
}

void noFile(const test::TempDir&)
{
}

std::vector<BadInput> badInputs()
{
    return {
        {"state.json nested 48,000 levels",
         [](const test::TempDir& home) {
             // Recent, so the prune keeps it and the hook would write it back.
             home.write(".quorvalent/state.json", R"({"sessions":{"old":{"id":"old","updatedAt":)" +
                                                      std::to_string(std::time(nullptr)) +
                                                      R"(,"deep":)" + nested(48'000) + "}}}");
         }},
        {"tool_input nested 130,000 levels", noFile,
         test::hookEvent("PreToolUse", "s", R"("tool_name":"Edit","tool_input":)" + nested(130'000)), false, true},
        {"state.json a FIFO", [](const test::TempDir& home) { makeFifo(home, "state.json"); }},
        {"state.json a link to /dev/zero", [](const test::TempDir& home) { linkToZero(home, "state.json"); }},
        {".lock a FIFO", [](const test::TempDir& home) { makeFifo(home, ".lock"); }},
        {"caffeinate.pid a FIFO", [](const test::TempDir& home) { makeFifo(home, "caffeinate.pid"); }, workingEvent(),
         true},
        {".screen-saver a FIFO", [](const test::TempDir& home) { makeFifo(home, ".screen-saver"); }, workingEvent(),
         true},
        {".awake-lock a FIFO", [](const test::TempDir& home) { makeFifo(home, ".awake-lock"); }, workingEvent(), true},
    };
}

TEST(HookProcessBadInput, ExitsInTimeAndTheNextEventLands)
{
    for (const BadInput& c : badInputs()) {
        SCOPED_TRACE(c.name);
        test::TempDir home;
        home.makeFolder(".quorvalent");
        if (!c.keepAwake)
            home.write(".quorvalent/no-keep-awake", "");
        c.lay(home);
        const auto run = [&](const std::string& input) {
            return test::runProgramWithin(hookTimeLimit, hookProgram, {}, test::environmentWithHome(home.path()),
                                          input);
        };

        const auto bad = run(c.event);
        if (!bad) {
            ADD_FAILURE() << "the hook hung";
            continue;
        }
        EXPECT_EQ(exitCode(bad->status), 0);
        EXPECT_EQ(bad->output, "");
        if (c.ignored) {
            EXPECT_FALSE(pathExists(home / ".quorvalent/state.json"));
        } else {
            EXPECT_EQ(sessionText(home, "status"), "working");
        }
        HelperGuard helper;
        if (c.keepAwake && pathExists(home / ".quorvalent/caffeinate.pid"))
            helper.pid = parseAwakeRecord(home.read(".quorvalent/caffeinate.pid")).pid;

        const auto next = run(test::hookEvent("Stop", "s", R"("last_assistant_message":"Done")"));
        if (!next) {
            ADD_FAILURE() << "the next hook hung";
            continue;
        }
        EXPECT_EQ(exitCode(next->status), 0);
        EXPECT_EQ(next->output, "");
        EXPECT_EQ(sessionText(home, "status"), "done");
        EXPECT_EQ(sessionText(home, "narration"), "Done");
        if (helper.pid > 0) {
            EXPECT_TRUE(test::processEnds(helper.pid, 10));
        }
    }
}

} // namespace
} // namespace qv
