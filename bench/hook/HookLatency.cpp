// Side by side: the latency of one hook event on a state file of 20 sessions
// and of spawning /bin/true, measured in the same run and interleaved, both
// with nothing active and with keep-awake active. With --desktop, the hook
// runs on a session bus of the bench's own with that desktop's screen savers
// faked on it (XDG_CURRENT_DESKTOP as --current-desktop says, else the
// desktop's own word), and a third round asks the screen saver on every event.
//
//   hook-latency <quorvalent-hook> [runs] [--desktop gnome|kde|cinnamon|mate|none] [--current-desktop NAME]

#include "bench/hook/StateFixture.h"
#include "core/store/StateFolder.h"
#include "core/sys/Files.h"
#include "hook/AwakeRecord.h"
#include "tests/support/FakeDesktopBus.h"
#include "tests/support/PrivateBus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fmt/core.h>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One spawn with the input on a pipe, to the child's exit, in microseconds.
double timedRun(const std::string& program, const std::string& input, char** environment)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        std::exit(1);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipe[0], 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv, environment) != 0)
        std::exit(1);
    ::close(pipe[0]);
    if (!input.empty() && ::write(pipe[1], input.data(), input.size()) < 0 && errno != EPIPE)
        std::exit(1);
    ::close(pipe[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto end = Clock::now();
    posix_spawn_file_actions_destroy(&files);
    return std::chrono::duration<double, std::micro>(end - start).count();
}

double percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())));
    return samples[index];
}

// Whether the keep-awake helper holds the display, as the hook recorded it;
// no record, no helper.
bool keepsDisplayAwake(const std::string& home)
{
    try {
        return qv::parseAwakeRecord(qv::readWholeFile(qv::Background::file(home, "caffeinate.pid"))).flags == "di";
    } catch (const std::system_error&) {
        return false;
    }
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Scenario {
    const char* name;
    int working; // sessions that work
    std::string event;
    bool askScreenSaver = false; // forget the kept answer before every event
};

void measure(const std::string& hook, const std::string& home, const Scenario& scenario, int runs, char** environment)
{
    const std::string kept = qv::Background::file(home, ".screen-saver");
    const std::string dir = home + "/.quorvalent";
    ::mkdir(dir.c_str(), 0700);
    const double now = static_cast<double>(std::time(nullptr));
    writeFile(dir + "/state.json", qv::bench::stateDocument(20, scenario.working, now).dump());
    for (int i = 0; i < 20; ++i) { // warm the caches and start the helper
        timedRun(hook, scenario.event, environment);
        timedRun("/bin/true", "", environment);
    }
    std::vector<double> hookTimes;
    std::vector<double> trueTimes;
    for (int i = 0; i < runs; ++i) {
        if (scenario.askScreenSaver)
            ::unlink(kept.c_str());
        hookTimes.push_back(timedRun(hook, scenario.event, environment));
        trueTimes.push_back(timedRun("/bin/true", "", environment));
    }
    const double hook50 = percentile(hookTimes, 0.50), hook99 = percentile(hookTimes, 0.99);
    const double true50 = percentile(trueTimes, 0.50), true99 = percentile(trueTimes, 0.99);
    fmt::print("{:<22} hook p50 {:7.0f} µs  p99 {:7.0f} µs | /bin/true p50 {:6.0f} µs  p99 {:6.0f} µs | "
               "ratio p50 {:.2f}  p99 {:.2f}\n",
               scenario.name, hook50, hook99, true50, true99, hook50 / true50, hook99 / true99);
}

struct Options {
    std::string hook;
    int runs = 400;
    std::optional<qv::test::Desktop> desktop;
    std::optional<std::string> currentDesktop;
};

std::optional<qv::test::Desktop> desktopNamed(const std::string& name)
{
    using qv::test::Desktop;
    static const std::map<std::string, Desktop> names = {{"gnome", Desktop::gnome},       {"kde", Desktop::kde},
                                                         {"cinnamon", Desktop::cinnamon}, {"mate", Desktop::mate},
                                                         {"none", Desktop::none}};
    const auto found = names.find(name);
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    std::vector<std::string> words(argv + 1, argv + argc);
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--desktop" && i + 1 < words.size()) {
            options.desktop = desktopNamed(words[++i]);
            if (!options.desktop)
                return std::nullopt;
            options.currentDesktop = options.currentDesktop.value_or(words[i] == "none" ? "" : words[i]);
        } else if (words[i] == "--current-desktop" && i + 1 < words.size()) {
            options.currentDesktop = words[++i];
        } else if (options.hook.empty()) {
            options.hook = words[i];
        } else {
            options.runs = std::max(200, std::atoi(words[i].c_str()));
        }
    }
    if (options.hook.empty())
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::fputs("usage: hook-latency <quorvalent-hook> [runs] [--desktop gnome|kde|cinnamon|mate|none] "
                   "[--current-desktop NAME]\n",
                   stderr);
        return 64;
    }
    const std::string& hook = options->hook;
    const int runs = options->runs;
    std::optional<qv::test::PrivateBus> bus;
    std::optional<qv::test::FakeDesktopBus> desktop;
    if (options->desktop) {
        bus.emplace();
        desktop.emplace(*options->desktop, bus->address());
        desktop->setScreenSaverActive(true);
    }
    // What the bench sets, and so takes out of its own environment.
    std::vector<std::string> replaced = {"HOME="};
    if (bus)
        replaced.insert(replaced.end(), {"DBUS_SESSION_BUS_ADDRESS=", "DBUS_SYSTEM_BUS_ADDRESS=", "XDG_CURRENT_DESKTOP="});
    char pattern[] = "/tmp/quorvalent-bench-XXXXXX";
    const std::string home = ::mkdtemp(pattern);
    std::vector<std::string> variables{"HOME=" + home};
    if (bus) {
        variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address());
        variables.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + bus->address());
        variables.push_back("XDG_CURRENT_DESKTOP=" + options->currentDesktop.value_or(""));
    }
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const bool ours = std::any_of(replaced.begin(), replaced.end(), [&](const std::string& name) {
            return variable.substr(0, name.size()) == name;
        });
        if (!ours)
            variables.emplace_back(*entry);
    }
    std::vector<char*> environment;
    for (std::string& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);

    const std::string session = "5f0c3a1e-1000-4c1b-9d3e-7a2b6c8d9e0f";
    const Scenario idle{"nothing active", 0,
                        R"({"hook_event_name":"Notification","session_id":")" + session +
                            R"(","notification_type":"idle_prompt","message":"Claude is waiting for your input"})"};
    const Scenario active{"keep-awake active", 3,
                          R"({"hook_event_name":"PreToolUse","session_id":")" + session +
                              R"(","cwd":"/home/me/src/project","tool_name":"Edit","tool_input":{"file_path":"/home/me/src/project/src/a.cpp","old_string":"x","new_string":"y"}})"};
    Scenario asking = active;
    asking.name = "asks the screen saver";
    asking.askScreenSaver = true;
    fmt::print("{} runs each, {} cores\n", runs, ::sysconf(_SC_NPROCESSORS_ONLN));
    measure(hook, home, idle, runs, environment.data());
    measure(hook, home, active, runs, environment.data());
    if (desktop) {
        measure(hook, home, asking, runs, environment.data());
        const auto seen = desktop->seen();
        fmt::print("the screen saver answered {} GetActive calls; the last event kept the display awake: {}\n",
                   seen.getActiveCalls, keepsDisplayAwake(home) ? "yes" : "no");
    }

    // Ends the helper the active runs kept alive, and the folder.
    timedRun(hook, R"({"hook_event_name":"Stop","session_id":")" + session + R"("})", environment.data());
    writeFile(home + "/.quorvalent/state.json", "{}");
    timedRun(hook, R"({"hook_event_name":"Stop","session_id":"x"})", environment.data());
    std::system(("rm -rf '" + home + "'").c_str());
    return 0;
}
