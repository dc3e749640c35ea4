#include "core/store/AtomicWrite.h"
#include "core/sys/Files.h"
#include "core/sys/IsoTime.h"
#include "core/sys/ProcessFacts.h"
#include "hook/AwakeRecord.h"
#include "hook/HookRun.h"
#include "hook/LinuxAwakeSystem.h"
#include "hook/ScreenSaverProbe.h"
#include "tests/hook/EventText.h"
#include "tests/support/ActivatableScreenSavers.h"
#include "tests/support/FakeDesktopBus.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SessionBusQuestions.h"
#include "tests/support/SilentBus.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

const std::string hookProgram = QV_HOOK_PROGRAM;
const std::string awakeProgram = QV_AWAKE_PROGRAM;
constexpr const char* insideMarker = "QV_INSIDE_SESSION_BUS";
// Where the bus notes the screen-saver services it started.
constexpr const char* startsMarker = "QV_SCREEN_SAVER_STARTS";
constexpr double generous = 20;
constexpr uint32_t suspendFlag = 4;
constexpr uint32_t idleFlag = 8;
constexpr double now = 1'700'000'000;

// The bus this test runs on; one that is never there outside it.
std::string privateBus()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus ? bus : "unix:path=/nonexistent/bus";
}

// The D-Bus tests need a bus of their own: this test runs the InsideSessionBus
// suite in a child of dbus-run-session, which starts a private session bus.
// The bus can start GNOME's and MATE's screen-saver services and no other,
// whatever this machine has installed.
TEST(SessionBus, DesktopServicesOnAPrivateBus)
{
    if (!pathExists("/usr/bin/dbus-run-session"))
        GTEST_SKIP() << "dbus-run-session is not installed (package dbus)";
    const std::string self = executablePath(::getpid()).value_or("");
    test::TempDir home;
    const test::ActivatableScreenSavers savers(QV_FAKE_SCREENSAVER, {"org.gnome.ScreenSaver", "org.mate.ScreenSaver"});
    home.write("bus.conf", test::privateBusConfiguration(home.path(), savers.folder()));
    std::vector<std::string> environment = test::environmentWithHome(home.path());
    environment.push_back(std::string(insideMarker) + "=1");
    environment.push_back(std::string(startsMarker) + "=" + savers.startsFile());
    const test::Finished run = test::runProgram(
        "/usr/bin/dbus-run-session",
        {"--config-file=" + (home / "bus.conf"), "--", self, "--gtest_filter=InsideSessionBus*", "--gtest_brief=1"},
        environment);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(run.output.find("[  SKIPPED ]"), std::string::npos) << run.output;
}

class InsideSessionBus : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv(insideMarker))
            GTEST_SKIP() << "runs inside SessionBus.DesktopServicesOnAPrivateBus";
        desktop.emplace();
    }

    // The helper finds logind on the same private bus.
    std::vector<std::string> environment(const std::string& home, const std::string& currentDesktop = {}) const
    {
        std::vector<std::string> list = test::environmentWithHome(home);
        if (!currentDesktop.empty())
            list.push_back("XDG_CURRENT_DESKTOP=" + currentDesktop);
        const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        list.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
        list.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + bus);
        return list;
    }

    std::optional<test::FakeDesktopBus> desktop;
};

// Each desktop's screen saver is asked where it answers: its own name first,
// and GNOME's freedesktop name, which only refuses, never decides.
TEST_F(InsideSessionBus, TheProbeAsksEachDesktopsOwnScreenSaver)
{
    const std::string gnome = "org.gnome.ScreenSaver /org/gnome/ScreenSaver GetActive";
    const std::string kde = "org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver GetActive";
    const std::string kdeSecond = "org.freedesktop.ScreenSaver /ScreenSaver GetActive";
    struct Case {
        const char* name;
        test::Desktop desktop;
        const char* currentDesktop;
        std::vector<std::string> asked; // of one probe
    };
    const std::vector<Case> cases = {
        {"GNOME", test::Desktop::gnome, "GNOME", {gnome}},
        {"Ubuntu's GNOME", test::Desktop::gnome, "ubuntu:GNOME", {gnome}},
        {"GNOME, not named", test::Desktop::gnome, "", {gnome}},
        {"GNOME, named KDE", test::Desktop::gnome, "KDE", {kde, kdeSecond, gnome}},
        {"KDE", test::Desktop::kde, "KDE", {kde}},
        {"KDE, not named", test::Desktop::kde, "", {kde}},
        {"Cinnamon", test::Desktop::cinnamon, "X-Cinnamon",
         {"org.cinnamon.ScreenSaver /org/cinnamon/ScreenSaver GetActive"}},
        {"MATE", test::Desktop::mate, "MATE", {"org.mate.ScreenSaver /org/mate/ScreenSaver GetActive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.reset();
        desktop.emplace(c.desktop);
        const test::ScopedEnv named("XDG_CURRENT_DESKTOP", c.currentDesktop);
        desktop->setScreenSaverActive(true);
        EXPECT_TRUE(askScreenSaverActive());
        desktop->setScreenSaverActive(false);
        EXPECT_FALSE(askScreenSaverActive());
        std::vector<std::string> twice = c.asked;
        twice.insert(twice.end(), c.asked.begin(), c.asked.end());
        EXPECT_EQ(desktop->seen().asked, twice);
        EXPECT_EQ(desktop->seen().getActiveCalls, 2);
    }
}

TEST_F(InsideSessionBus, WithoutAScreenSaverTheProbeSaysNone)
{
    desktop.reset();
    desktop.emplace(test::Desktop::none);
    const test::ScopedEnv named("XDG_CURRENT_DESKTOP", "GNOME");
    desktop->setScreenSaverActive(true);
    EXPECT_FALSE(askScreenSaverActive());
    EXPECT_TRUE(desktop->seen().asked.empty());
}

TEST_F(InsideSessionBus, TheHelperHoldsBothBlocksUntilSigterm)
{
    test::ChildProcess helper(awakeProgram, {"-di", "-t", "300"}, environment("/"));
    ASSERT_TRUE(test::waitFor([&] {
        const auto seen = desktop->seen();
        return seen.sleepBlocks.size() == 1 && seen.displayCookies.size() == 1;
    }, generous));
    EXPECT_EQ(desktop->seen().sleepBlocks[0], "idle:sleep");
    EXPECT_FALSE(desktop->sleepBlockReleased());

    int status = 0;
    ASSERT_TRUE(helper.terminate(generous, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(desktop->seen().displayReleases, desktop->seen().displayCookies);
    EXPECT_TRUE(desktop->sleepBlockReleased());
}

TEST_F(InsideSessionBus, TheHelperReleasesItsBlocksWhenItsTimeRunsOut)
{
    test::ChildProcess helper(awakeProgram, {"-i", "-t", "1"}, environment("/"));
    int status = 0;
    ASSERT_TRUE(helper.waitUpTo(generous, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(desktop->seen().sleepBlocks, std::vector<std::string>{"idle:sleep"});
    EXPECT_TRUE(desktop->seen().displayCookies.empty()); // -i alone leaves the display alone
    EXPECT_TRUE(desktop->sleepBlockReleased());
}

// On GNOME the answer comes from GNOME Shell's name; the freedesktop name,
// which the settings daemon owns, refuses GetActive yet takes the helper's
// Inhibit.
TEST_F(InsideSessionBus, TheHookKeepsTheDisplayAwakeWhileTheScreenSaverRuns)
{
    for (const auto& [desktopKind, named] : {std::pair{test::Desktop::kde, "KDE"}, {test::Desktop::gnome, "GNOME"}}) {
        SCOPED_TRACE(named);
        desktop.reset();
        desktop.emplace(desktopKind);
        desktop->setScreenSaverActive(true);
        test::TempDir home;
        const auto run = [&](const std::string& input) {
            return test::runProgram(hookProgram, {}, environment(home.path(), named), input).status;
        };
        ASSERT_EQ(run(test::hookEvent("UserPromptSubmit", "s", R"("prompt":"Go")")), 0);
        const AwakeRecord record = parseAwakeRecord(home.read(".quorvalent/caffeinate.pid"));
        EXPECT_EQ(record.flags, "di");
        ASSERT_TRUE(test::waitFor([&] { return desktop->seen().displayCookies.size() == 1; }, generous));

        // The answer is kept for a few seconds: the next event does not ask again.
        ASSERT_EQ(run(test::hookEvent("PreToolUse", "s", R"("tool_name":"Read")")), 0);
        EXPECT_EQ(desktop->seen().getActiveCalls, 1);

        ASSERT_EQ(run(test::hookEvent("Stop", "s")), 0);
        EXPECT_TRUE(test::processEnds(record.pid, generous));
        EXPECT_TRUE(test::waitFor([&] { return desktop->seen().displayReleases.size() == 1; }, generous));
    }
}

// GNOME heeds gnome-session's inhibitors, not logind's block: the helper
// holds one for as long as it runs, with the flags its options ask for, and
// gives it back when it ends. One that is killed leaves none either, since
// gnome-session drops the inhibitors of a connection that closes.
TEST_F(InsideSessionBus, TheHelperHoldsWhatGnomeHeeds)
{
    desktop.reset();
    desktop.emplace(test::Desktop::gnome);
    struct Case {
        const char* options;
        uint32_t flags;
    };
    for (const Case& c : {Case{"-i", suspendFlag}, Case{"-di", suspendFlag | idleFlag}, Case{"-d", idleFlag}}) {
        SCOPED_TRACE(c.options);
        test::ChildProcess helper(awakeProgram, {c.options, "-t", "300"}, environment("/"));
        ASSERT_TRUE(test::waitFor([] { return !test::gnomeSessionInhibitors().empty(); }, generous));
        EXPECT_EQ(test::gnomeSessionInhibitors(), std::vector<std::string>{"quorvalent " + std::to_string(c.flags)});
        EXPECT_EQ(test::gnomeSessionInhibited(suspendFlag), (c.flags & suspendFlag) != 0);
        EXPECT_EQ(test::gnomeSessionInhibited(idleFlag), (c.flags & idleFlag) != 0);
        int status = 0;
        ASSERT_TRUE(helper.terminate(generous, status));
        EXPECT_TRUE(test::waitFor([] { return test::gnomeSessionInhibitors().empty(); }, generous));
    }
    test::ChildProcess killed(awakeProgram, {"-di", "-t", "300"}, environment("/"));
    ASSERT_TRUE(test::waitFor([] { return test::gnomeSessionInhibited(suspendFlag); }, generous));
    ::kill(killed.pid(), SIGKILL);
    EXPECT_TRUE(test::waitFor([] { return !test::gnomeSessionInhibited(suspendFlag | idleFlag); }, generous));
}

// While a session works GNOME does not suspend the machine, and keeps the
// session from going idle while its shield is up; once the last session
// ends, nothing is held.
TEST_F(InsideSessionBus, GnomeStaysAwakeWhileASessionWorks)
{
    for (const bool shield : {false, true}) {
        SCOPED_TRACE(shield ? "the shield up" : "the shield down");
        desktop.reset();
        desktop.emplace(test::Desktop::gnome);
        desktop->setScreenSaverActive(shield);
        test::TempDir home;
        const auto run = [&](const std::string& event, const std::string& id, const std::string& extra = "") {
            const test::Finished done =
                test::runProgram(hookProgram, {}, environment(home.path(), "GNOME"), test::hookEvent(event, id, extra));
            EXPECT_EQ(done.status, 0) << event;
        };
        run("UserPromptSubmit", "a", R"("prompt":"Build it")");
        run("UserPromptSubmit", "b", R"("prompt":"Test it")");
        ASSERT_TRUE(test::waitFor([] { return test::gnomeSessionInhibited(suspendFlag); }, generous));
        EXPECT_EQ(test::gnomeSessionInhibited(idleFlag), shield);

        run("SessionEnd", "a");
        EXPECT_TRUE(test::gnomeSessionInhibited(suspendFlag)); // b still works
        const AwakeRecord record = parseAwakeRecord(home.read(".quorvalent/caffeinate.pid"));
        run("SessionEnd", "b");
        EXPECT_TRUE(test::processEnds(record.pid, generous));
        EXPECT_TRUE(test::waitFor([] { return !test::gnomeSessionInhibited(suspendFlag | idleFlag); }, generous));
    }
}

// The hook in this process, with the real helper and gnome-session's fake:
// the life of each helper is the test's to choose.
class InsideSessionBusOnGnome : public InsideSessionBus {
protected:
    void SetUp() override
    {
        InsideSessionBus::SetUp();
        if (IsSkipped())
            return;
        desktop.reset();
        desktop.emplace(test::Desktop::gnome);
    }

    void TearDown() override
    {
        // The helpers are this process's children.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    void event(const std::string& name, double at, const std::optional<ProcessStamp>& agent, HelperTimes times = {},
               const std::string& extra = "")
    {
        LinuxAwakeSystem system(awakeProgram, paths, at, times);
        runHook(test::hookEvent(name, "s", extra), paths, at, system, agent);
    }

    [[nodiscard]] AwakeRecord record() const { return parseAwakeRecord(home.read(".quorvalent/caffeinate.pid")); }

    // The helper finds logind on the same private bus, never the machine's.
    const test::ScopedEnv systemBus{"DBUS_SYSTEM_BUS_ADDRESS", privateBus()};
    const test::ScopedEnv desktopName{"XDG_CURRENT_DESKTOP", "GNOME"};
    test::TempDir home;
    HookPaths paths = HookPaths::forHome(home.path());
};

// One command that runs longer than a helper's time sends no hook event:
// the suspend inhibitor stays while the session's agent runs, and goes once
// the agent has ended, within one helper's time.
TEST_F(InsideSessionBusOnGnome, TheHoldLastsWhileTheAgentRuns)
{
    constexpr int life = 1;
    test::ChildProcess agent("/bin/sleep", {"1000"}, environment("/"));
    const auto stamp = stampOf(agent.pid());
    ASSERT_TRUE(stamp);
    event("UserPromptSubmit", now, stamp, {.seconds = life}, R"("prompt":"Build it")");
    ASSERT_TRUE(test::waitFor([] { return test::gnomeSessionInhibited(suspendFlag); }, generous));

    // Several of its times pass without an event, and nothing is given back.
    const int helper = record().pid;
    EXPECT_FALSE(test::processEnds(helper, 3.5 * life)) << "the helper ended while its agent ran";
    EXPECT_EQ(desktop->gnomeSessionHistory(), std::vector<uint32_t>{suspendFlag});

    int status = 0;
    ASSERT_TRUE(agent.terminate(generous, status));
    EXPECT_TRUE(test::waitFor([] { return !test::gnomeSessionInhibited(suspendFlag); }, generous));
    EXPECT_TRUE(test::processEnds(helper, generous));
}

// A transcript as Claude Code writes it: the prompt, then a call of a long
// command; and when the user pressed Esc, the refused call and the notice
// in the user's place, `noticeAfter` seconds after `now`.
void writeTranscript(const std::string& path, std::optional<double> noticeAfter)
{
    const auto line = [](const std::string& type, const std::string& content, double at) {
        return R"({"type":")" + type + R"(","isSidechain":false,"message":{"role":")" + type +
               R"(","content":)" + content + R"(},"timestamp":")" + internetDateTimeText(at) + "\"}\n";
    };
    std::string lines =
        line("user", R"("Deploy it")", now) +
        line("assistant", R"([{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"sleep 400"}}])", now + 1);
    if (noticeAfter) {
        lines += line("user", R"([{"type":"tool_result","tool_use_id":"t1","is_error":true,"content":"Refused"}])",
                      now + *noticeAfter);
        lines += line("user", R"([{"type":"text","text":"[Request interrupted by user for tool use]"}])",
                      now + *noticeAfter);
    }
    writeFileAtomically(path, lines);
}

// Esc runs no hook, so the record goes on saying that the session works or
// waits while its agent sits at its prompt. The helper reads the
// interruption in the transcript and lets the hold lapse within its time,
// though the agent runs on; a turn that goes on keeps it.
TEST_F(InsideSessionBusOnGnome, AnInterruptedTurnLetsTheHoldLapseWhileTheAgentRuns)
{
    constexpr int life = 1;
    using Events = std::vector<std::pair<std::string, std::string>>; // name, members; one a second from now
    const Events command = {{"UserPromptSubmit", R"("prompt":"Deploy it")"}, {"PreToolUse", R"("tool_name":"Bash")"}};
    Events asking = command;
    asking.emplace_back("Notification", R"("message":"Claude needs your permission to use Bash")");
    const struct {
        const char* what;
        const Events& events;
        bool interrupted;
    } cases[] = {
        {"Esc during the command", command, true},
        {"Esc at the approval prompt", asking, true},
        {"the command runs on", command, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir caseHome;
        const HookPaths casePaths = HookPaths::forHome(caseHome.path());
        const std::string transcript = caseHome / "session.jsonl";
        writeTranscript(transcript, c.interrupted ? std::optional(10.0) : std::nullopt);
        test::ChildProcess agent("/bin/sleep", {"1000"}, environment("/"));
        const auto stamp = stampOf(agent.pid());
        ASSERT_TRUE(stamp);
        for (size_t i = 0; i < c.events.size(); ++i) {
            const double at = now + static_cast<double>(i);
            const auto& [name, members] = c.events[i];
            LinuxAwakeSystem system(awakeProgram, casePaths, at, {.seconds = life});
            runHook(test::hookEvent(name, "s", members + R"(,"transcript_path":")" + transcript + "\""), casePaths,
                    at, system, stamp);
        }
        ASSERT_TRUE(test::waitFor([] { return test::gnomeSessionInhibited(suspendFlag); }, generous));
        const int helper = parseAwakeRecord(caseHome.read(".quorvalent/caffeinate.pid")).pid;
        if (c.interrupted) {
            EXPECT_TRUE(test::processEnds(helper, generous));
            EXPECT_TRUE(test::waitFor([] { return !test::gnomeSessionInhibited(suspendFlag); }, generous));
            EXPECT_TRUE(isRunning(*stamp)) << "the agent ran on";
        } else {
            EXPECT_FALSE(test::processEnds(helper, 3.5 * life)) << "the helper ended while the turn went on";
        }
        int status = 0;
        ASSERT_TRUE(agent.terminate(generous, status));
        EXPECT_TRUE(test::processEnds(helper, generous));
        EXPECT_TRUE(test::waitFor([] { return !test::gnomeSessionInhibited(suspendFlag); }, generous));
    }
}

// The next prompt runs a hook again: the session works and the hold comes
// back, and lasts while the command runs, although the newest turn record
// may still be the older notice until Claude Code writes the prompt.
TEST_F(InsideSessionBusOnGnome, APromptAfterAnInterruptionHoldsAgain)
{
    constexpr int life = 1;
    const std::string transcript = home / "session.jsonl";
    writeTranscript(transcript, 10.0);
    test::ChildProcess agent("/bin/sleep", {"1000"}, environment("/"));
    const auto stamp = stampOf(agent.pid());
    ASSERT_TRUE(stamp);
    const std::string named = R"("transcript_path":")" + transcript + "\"";
    event("UserPromptSubmit", now, stamp, {.seconds = life}, R"("prompt":"Deploy it",)" + named);
    event("PreToolUse", now + 1, stamp, {.seconds = life}, R"("tool_name":"Bash",)" + named);
    const int interrupted = record().pid;
    ASSERT_TRUE(test::processEnds(interrupted, generous));
    ASSERT_TRUE(test::waitFor([] { return !test::gnomeSessionInhibited(suspendFlag); }, generous));

    event("UserPromptSubmit", now + 20, stamp, {.seconds = life}, R"("prompt":"Try the dry run",)" + named);
    ASSERT_TRUE(test::waitFor([] { return test::gnomeSessionInhibited(suspendFlag); }, generous));
    const int helper = record().pid;
    ASSERT_NE(helper, interrupted);
    EXPECT_FALSE(test::processEnds(helper, 3.5 * life)) << "the helper ended while the new turn went on";

    int status = 0;
    ASSERT_TRUE(agent.terminate(generous, status));
    EXPECT_TRUE(test::processEnds(helper, generous));
}

// Each renewal, and each switch of the display flag, starts the new helper
// and waits for its hold before it stops the old one.
TEST_F(InsideSessionBusOnGnome, ARenewalNeverLeavesTheSessionWithoutAHold)
{
    const HelperTimes patient{.holdTimeoutMs = static_cast<unsigned>(generous * 1000)};
    event("UserPromptSubmit", now, std::nullopt, patient, R"("prompt":"Build it")");
    const int first = record().pid;
    event("PreToolUse", now + helperRenewAfter, std::nullopt, patient, R"("tool_name":"Bash")");
    const int second = record().pid;
    ASSERT_NE(second, first);
    ASSERT_TRUE(test::processEnds(first, generous));
    desktop->setScreenSaverActive(true);
    event("PostToolUse", now + helperRenewAfter + screenSaverRecheck, std::nullopt, patient, R"("tool_name":"Bash")");
    const int third = record().pid;
    EXPECT_EQ(record().flags, "di");
    ASSERT_NE(third, second);
    ASSERT_TRUE(test::processEnds(second, generous));
    event("Stop", now + helperRenewAfter + 10, std::nullopt, patient);
    // Each helper gives its inhibitor back before it ends.
    ASSERT_TRUE(test::processEnds(third, generous));

    // Each new inhibitor comes before the old one goes.
    constexpr uint32_t both = suspendFlag | idleFlag;
    EXPECT_EQ(desktop->gnomeSessionHistory(),
              (std::vector<uint32_t>{suspendFlag, suspendFlag, suspendFlag, both, both, 0}));
}

// GNOME's screen-saver service quits whenever GNOME Shell restarts and comes
// back only when asked for. The probe lets the bus start the named desktop's
// own, again after each restart, and never another desktop's.
TEST_F(InsideSessionBus, TheProbeStartsTheNamedDesktopsOwnScreenSaver)
{
    const std::string startsFile = std::getenv(startsMarker);
    const auto started = [&] { return test::ActivatableScreenSavers::startedIn(startsFile); };
    desktop.reset();
    desktop.emplace(test::Desktop::gnomeShellAlone);
    desktop->setScreenSaverActive(true);
    const std::vector<std::string> before = started();
    {
        const test::ScopedEnv named("XDG_CURRENT_DESKTOP", "KDE");
        EXPECT_FALSE(askScreenSaverActive());
        EXPECT_EQ(started(), before);
    }
    const test::ScopedEnv named("XDG_CURRENT_DESKTOP", "GNOME");
    std::vector<std::string> expected = before;
    for (const char* round : {"at first", "after GNOME Shell restarted"}) {
        SCOPED_TRACE(round);
        // The ask that starts it may end before the service is up; the next one finds it.
        EXPECT_TRUE(test::waitFor([] { return askScreenSaverActive(); }, generous));
        expected.emplace_back("org.gnome.ScreenSaver");
        EXPECT_EQ(started(), expected);

        desktop.reset();
        ASSERT_TRUE(test::waitFor([] { return !test::nameHasOwner("org.gnome.ScreenSaver"); }, generous));
        desktop.emplace(test::Desktop::gnomeShellAlone);
        desktop->setScreenSaverActive(true);
    }
}

// The agent waits for its hook: a session bus that accepts connections and
// never answers must hold neither the hook's screen-saver probe beyond its
// bound, connecting included, nor the helper's exit.
TEST(SilentSessionBus, NeitherTheHookNorItsHelperWaitsForIt)
{
    test::SilentBus bus;
    test::TempDir home;
    std::vector<std::string> environment = test::environmentWithHome(home.path());
    environment.insert(environment.end(), {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                           "DBUS_SYSTEM_BUS_ADDRESS=" + bus.address(), "XDG_CURRENT_DESKTOP=GNOME"});
    const auto run = test::runProgramWithin(generous, hookProgram, {}, environment,
                                            test::hookEvent("UserPromptSubmit", "s", R"("prompt":"Go")"));
    ASSERT_TRUE(run) << "the hook waited for the bus";
    const AwakeRecord record = parseAwakeRecord(home.read(".quorvalent/caffeinate.pid"));
    EXPECT_EQ(record.flags, "i"); // no screen saver answered
    ASSERT_GT(record.pid, 0);
    ::kill(record.pid, SIGTERM);
    const bool ended = test::processEnds(record.pid, generous);
    if (!ended)
        ::kill(record.pid, SIGKILL);
    EXPECT_TRUE(ended) << "the helper waited for the bus";
}

} // namespace
} // namespace qv
