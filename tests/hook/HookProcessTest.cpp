#include "core/sys/Files.h"
#include "hook/AwakeRecord.h"
#include "hook/LinuxAwakeSystem.h"
#include "tests/support/Processes.h"
#include "tests/hook/EventText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>

namespace qv {
namespace {

using Json = nlohmann::json;

const std::string hookProgram = QV_HOOK_PROGRAM;
const std::string awakeProgram = QV_AWAKE_PROGRAM;

int exitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

} // namespace
} // namespace qv
