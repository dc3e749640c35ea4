// quorvalent-hook: run by Claude Code once per hook event, with the event as
// JSON on standard input. Prints nothing and always exits 0.

#include "core/sys/Home.h"
#include "hook/HookAgent.h"
#include "hook/HookRun.h"
#include "hook/LinuxAwakeSystem.h"

#include <cerrno>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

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

int main()
{
    try {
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
