#include "app/model/QtMainLoop.h"
#include "app/support/CrashCollector.h"
#include "app/support/SavedReports.h"
#include "core/model/JsonFields.h"
#include "core/store/AtomicWrite.h"
#include "core/sys/ALog.h"
#include "tests/app/QtEvents.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace qv::test {

// Stands for a main thread stuck in work of its own; outside any unnamed
// namespace, so the backtrace can name it.
__attribute__((noinline)) void blockMainThread(std::chrono::milliseconds length)
{
    std::this_thread::sleep_for(length);
}

namespace {

using namespace std::chrono_literals;

json::Json onlyReport(const std::string& folder)
{
    const std::vector<std::string> names = crash::savedReports(folder);
    EXPECT_EQ(names.size(), 1u);
    if (names.empty())
        return {};
    const auto report = json::parse(readWholeFile(folder + "/" + names.front()));
    EXPECT_TRUE(report && report->is_object()) << names.front();
    return report ? *report : json::Json();
}

bool anyLineHas(const json::Json& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const json::Json& line) { return line.get<std::string>().find(text) != std::string::npos; });
}

size_t logLinesWith(const std::string& text)
{
    const auto entries = ALog::recent();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const ALog::Entry& entry) {
        return entry.message == text;
    }));
}

// The probe crashes as told in a process of its own; the sanitizers' own
// handlers are kept out of its way, so that the crash meets the default.
int crashProbe(const std::string& folder, const std::string& how)
{
    std::vector<std::string> environment = environmentWithHome(folder);
    environment.emplace_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                             "handle_abort=0:detect_leaks=0");
    const auto finished = runProgramWithin(30, QV_CRASH_PROBE, {folder, how}, environment);
    EXPECT_TRUE(finished) << how << " did not end";
    return finished ? finished->status : 0;
}

TEST(CrashHandler, ARealCrashLeavesAReportAndStillEndsTheProcess)
{
    struct Case {
        const char* how;
        int signal;
    };
    const std::vector<Case> cases = {
        {"raise-segv", SIGSEGV}, {"null-write", SIGSEGV}, {"overflow", SIGSEGV}, {"abort", SIGABRT},
        {"divide", SIGFPE},      {"raise-bus", SIGBUS},   {"raise-ill", SIGILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir folder;
        const int status = crashProbe(folder.path(), c.how);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        const json::Json report = onlyReport(folder.path());
        EXPECT_EQ(report["kind"], "crash");
        EXPECT_EQ(report["signal"], c.signal);
        EXPECT_EQ(report["signalName"], crash::signalName(c.signal));
        EXPECT_EQ(report["version"], "9.8.7");
        EXPECT_TRUE(anyLineHas(report["backtrace"], "qv-crash-probe")) << report.dump(2);
        EXPECT_EQ(folderEntries(folder.path())->size(), 1u) << "no temporary file left";
    }
}

TEST(CrashHandler, TheBacktraceNamesTheFunctionsOnTheWay)
{
    TempDir folder;
    (void)crashProbe(folder.path(), "overflow");
    EXPECT_TRUE(anyLineHas(onlyReport(folder.path())["backtrace"], "deeper"));
}

TEST(CrashHandler, OnlyTheNewestTenStay)
{
    TempDir folder;
    for (int day = 10; day < 20; ++day)
        folder.write(fmt::format("2020-01-{}T00-00-00Z-crashes1-hangs0.json", day), "{}");
    (void)crashProbe(folder.path(), "raise-segv");
    const std::vector<std::string> names = crash::savedReports(folder.path());
    ASSERT_EQ(names.size(), 10u);
    EXPECT_TRUE(names.front().ends_with("-crashes1-hangs0.json"));
    EXPECT_GT(names.front(), "2021");
    EXPECT_EQ(names.back(), "2020-01-11T00-00-00Z-crashes1-hangs0.json");
}

TEST(CrashCollector, TellsTheLogOfCrashesOfEarlierRunsOnce)
{
    application();
    TempDir home;
    const std::string folder = crash::reportsFolder(home.path());
    makeFolders(folder);
    (void)crashProbe(folder, "abort");
    const std::string line = "Saved diagnostics: 1 crashes, 0 hangs";
    const size_t before = logLinesWith(line);
    CrashCollector({.home = home.path(), .version = "1", .mainLoop = nullptr, .timing = {}}).subscribe();
    EXPECT_EQ(logLinesWith(line), before + 1);
    CrashCollector({.home = home.path(), .version = "1", .mainLoop = nullptr, .timing = {}}).subscribe();
    EXPECT_EQ(logLinesWith(line), before + 1) << "told once";
}

TEST(CrashCollector, LeavesNoTraceUntilSomethingGoesWrong)
{
    application();
    TempDir home;
    CrashCollector({.home = home.path(), .version = "1", .mainLoop = nullptr, .timing = {}}).subscribe();
    EXPECT_FALSE(pathExists(home / ".quorvalent"));
}

TEST(CrashHandler, TheFirstReportMakesThePrivateFolders)
{
    TempDir home;
    const std::string folder = crash::reportsFolder(home.path());
    const int status = crashProbe(folder, "raise-segv");
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(crash::savedReports(folder).size(), 1u);
    for (const std::string& made : {home / ".quorvalent", folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
}

TEST(CrashHandler, ACrashThatCannotBeSavedStillEndsTheProcess)
{
    TempDir home;
    home.write(".quorvalent", "not a folder");
    const int status = crashProbe(crash::reportsFolder(home.path()), "null-write");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(home.read(".quorvalent"), "not a folder");
}

TEST(CrashCollector, ABlockedMainLoopLeavesOneHangReportWithTheMainThreadsStack)
{
    application();
    TempDir home;
    QtMainLoop loop;
    CrashCollector collector({.home = home.path(),
                              .version = "1.2",
                              .mainLoop = &loop,
                              .timing = {.hangAfter = 1.0, .beatEvery = 0.05}});
    collector.subscribe();
    const std::string folder = crash::reportsFolder(home.path());
    const std::string line = "Saved diagnostics: 0 crashes, 1 hangs";
    const size_t before = logLinesWith(line);

    runUntil([] { return false; }, 1500);
    EXPECT_TRUE(crash::savedReports(folder).empty()) << "a running loop is no hang";

    blockMainThread(2500ms);
    runUntil([] { return false; }, 300);
    collector.stop();
    const json::Json report = onlyReport(folder);
    EXPECT_EQ(report["kind"], "hang");
    EXPECT_EQ(report["version"], "1.2");
    EXPECT_TRUE(anyLineHas(report["backtrace"], "blockMainThread")) << report.dump(2);
    EXPECT_EQ(logLinesWith(line), before + 1);
    EXPECT_EQ(crash::takeUnseenReports(folder), (crash::ReportCounts{})) << "the run told of it already";
}

TEST(HangWatchdog, TellsEachStallOnce)
{
    ManualScheduler loop;
    std::atomic<int> stalls = 0;
    HangWatchdog watchdog(loop, {.hangAfter = 0.2, .beatEvery = 0.05}, [&](double stalledFor) {
        EXPECT_GE(stalledFor, 0.2);
        ++stalls;
    });
    // No beats: the loop never runs.
    ASSERT_TRUE(waitFor([&] { return stalls == 1; }, 10));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(stalls, 1) << "the same stall";
    loop.fire();
    ASSERT_TRUE(waitFor([&] { return stalls == 2; }, 10)) << "a new stall after the loop ran";
}

TEST(HangWatchdog, ABeatingLoopIsNoHang)
{
    ManualScheduler loop;
    std::atomic<int> stalls = 0;
    {
        HangWatchdog watchdog(loop, {.hangAfter = 0.5, .beatEvery = 0.05},
                              [&](double) { ++stalls; });
        for (int i = 0; i < 30; ++i) {
            loop.fire();
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_EQ(stalls, 0);
}

} // namespace
} // namespace qv::test
