// quorvalent-hook: run by Claude Code once per hook event, with the event as
// JSON on standard input. Prints nothing and always exits 0. Asked for --help
// or -h, by someone who found it in a terminal, it says what it is instead of
// waiting for an event that will not come.

#include "core/sys/Files.h"
#include "core/sys/Home.h"
#include "hook/HookAgent.h"
#include "hook/HookRun.h"
#include "hook/LinuxAwakeSystem.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view helpText =
    "Usage: quorvalent-hook\n"
    "\n"
    "Quorvalent's hook for Claude Code. Claude Code runs it on each hook event,\n"
    "with the event as JSON on standard input; it records the session in\n"
    "~/.quorvalent/state.json, which Quorvalent shows, and keeps the computer\n"
    "awake while a session works or waits. It prints nothing and always exits 0.\n"
    "\n"
    "Quorvalent installs it in Claude Code's settings (Settings, Behavior page,\n"
    "\"Exact approval alerts\"); there is nothing to run by hand.\n";

bool asksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

std::string readStandardInput()
{
    std::string input;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return input;
        input.append(chunk, static_cast<size_t>(n));
    }
}

double secondsSince1970()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (asksForHelp(argc, argv)) {
            qv::writeAll(STDOUT_FILENO, helpText, "standard output");
            return 0;
        }
        const double now = secondsSince1970();
        const qv::HookPaths paths = qv::HookPaths::forHome(qv::hookHome());
        const std::string input = readStandardInput();
        qv::LinuxAwakeSystem awake(qv::helperBesideThisProgram(), paths, now);
        qv::runHook(input, paths, now, awake, qv::agentOfThisHook());
    } catch (...) {
        // Nothing may reach Claude Code but the exit status.
    }
    return 0;
}
