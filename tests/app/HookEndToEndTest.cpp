#include "tests/app/HookFixture.h"
#include "tests/hook/EventText.h"
#include "tests/support/Processes.h"

#include <csignal>
#include <sys/wait.h>

namespace qv {
namespace {

using test::Json;

// Stops a keep-awake helper that a failed test left running.
struct HelperGuard {
    pid_t pid = 0;
    std::string program;
    ~HelperGuard()
    {
        if (pid > 0 && readLink("/proc/" + std::to_string(pid) + "/exe") == program)
            ::kill(pid, SIGKILL);
    }
};

// The installed programs run by the registered command, the way Claude Code
// runs it: through the shell, with the event on standard input. The home's
// name needs the command's quoting.
TEST(HookEndToEnd, TheRegisteredCommandFoldsEventsIntoTheStateFile)
{
    test::TempDir root;
    const std::string home = root / "it's a home";
    root.makeFolder("it's a home");
    ApprovalHooks hooks(ApprovalHooks::Paths::forHome(home, QV_PROGRAMS_FOLDER));
    hooks.installHook();
    hooks.update(hooks.enable());
    ASSERT_TRUE(hooks.isEnabled());

    const Json settings = Json::parse(readWholeFile(home + "/.claude/settings.json"));
    const auto command = [&](const std::string& event) {
        return settings.at("hooks").at(event).back().at("hooks").at(0).at("command").get<std::string>();
    };
    const auto run = [&](const std::string& event, const std::string& input) {
        const test::Finished done =
            test::runProgram("/bin/bash", {"-c", command(event)}, test::environmentWithHome(home), input);
        EXPECT_TRUE(WIFEXITED(done.status) && WEXITSTATUS(done.status) == 0) << event;
        EXPECT_EQ(done.output, "") << event;
    };
    const auto state = [&] { return Json::parse(readWholeFile(home + "/.quorvalent/state.json")); };

    run("SessionStart", test::hookEvent("SessionStart", "s1", R"("cwd":"/work/app")"));
    EXPECT_EQ(state().at("sessions").at("s1").at("status"), "idle");

    run("UserPromptSubmit", test::hookEvent("UserPromptSubmit", "s1", R"("prompt":"Fix the build")"));
    EXPECT_EQ(state().at("sessions").at("s1").at("status"), "working");
    EXPECT_EQ(state().at("sessions").at("s1").at("title"), "Fix the build");
    // A working session keeps the machine awake through the helper that was
    // installed beside the hook.
    const std::string record = readWholeFile(home + "/.quorvalent/caffeinate.pid");
    const HelperGuard helper{std::stoi(record.substr(0, record.find('|'))), home + "/.quorvalent/bin/quorvalent-awake"};
    EXPECT_EQ(readLink("/proc/" + std::to_string(helper.pid) + "/exe"), helper.program);

    run("Stop", test::hookEvent("Stop", "s1"));
    EXPECT_NE(state().at("sessions").at("s1").at("status"), "working");
    EXPECT_TRUE(test::processEnds(helper.pid, 10));
}

} // namespace
} // namespace qv
