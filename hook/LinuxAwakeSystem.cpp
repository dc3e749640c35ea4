#include "hook/LinuxAwakeSystem.h"

#include "core/sys/SpawnSettings.h"
#include "hook/HelperArguments.h"
#include "hook/ScreenSaverProbe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// This glibc's header lacks the C linkage block.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace qv {

namespace {

bool isAlive(const UniqueFd& handle)
{
    return ::pidfd_send_signal(handle.get(), 0, nullptr, 0) == 0;
}

// The helper closes its standard output once it holds what it asked for;
// `holding`, when given, becomes that output.
bool prepareOutput(SpawnSettings& settings, int holding)
{
    if (holding < 0)
        return posix_spawn_file_actions_addopen(&settings.files, 1, "/dev/null", O_WRONLY, 0) == 0;
    return posix_spawn_file_actions_adddup2(&settings.files, holding, 1) == 0;
}

// Detached: its own session, standard streams on the null device (output
// on `holding` when given), no descriptor of ours or of whoever started us,
// default signal handling, and the root as working folder so that it pins no
// project folder.
bool prepareDetached(SpawnSettings& settings, int holding)
{
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    return prepareOutput(settings, holding) &&
           posix_spawn_file_actions_addopen(&settings.files, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(&settings.files, 2, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(&settings.files, 3) == 0 &&
           posix_spawn_file_actions_addchdir_np(&settings.files, "/") == 0 &&
           posix_spawnattr_setflags(&settings.attributes,
                                    POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
           posix_spawnattr_setsigmask(&settings.attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&settings.attributes, &all) == 0;
}

// Until the helper closes its output, ends, or the bound passes.
void waitUntilHolding(const UniqueFd& output, unsigned timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd watched{output.get(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long>(left, 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        char byte;
        const ssize_t n = ::read(output.get(), &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return;
    }
}

std::optional<RunningHelper> spawnHelper(std::vector<std::string> arguments, int holding)
{
    SpawnSettings settings;
    if (!prepareDetached(settings, holding))
        return std::nullopt;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &settings.files, &settings.attributes, argv.data(), environ) != 0)
        return std::nullopt;
    // Our child: its id is not given to another until it is waited for.
    return RunningHelper{static_cast<int32_t>(pid), UniqueFd(static_cast<int>(::pidfd_open(pid, 0))), {}};
}

} // namespace

std::optional<std::string> executablePath(int32_t pid)
{
    return readLink("/proc/" + std::to_string(pid) + "/exe");
}

std::string helperBesideThisProgram()
{
    const std::string self = executablePath(::getpid()).value_or("");
    return self.substr(0, self.rfind('/') + 1) + "quorvalent-awake";
}

LinuxAwakeSystem::LinuxAwakeSystem(std::string helperPath, const HookPaths& paths, double now, HelperTimes times)
    : m_helperPath(std::move(helperPath)), m_statePath(paths.statePath), m_screenSaverCache(paths.screenSaverPath),
      m_now(now), m_times(times)
{
}

// The kernel names a program whose file was replaced after it started (an
// update of the application installs the helper anew) by its old path and
// this mark. Such a helper is still ours to stop: it follows agents, and
// would otherwise hold the machine for as long as they run.
bool LinuxAwakeSystem::isHelperProgram(const std::optional<std::string>& executable) const
{
    constexpr std::string_view replaced = " (deleted)";
    if (!executable || !executable->starts_with(m_helperPath))
        return false;
    const std::string_view rest = std::string_view(*executable).substr(m_helperPath.size());
    return rest.empty() || rest == replaced;
}

std::optional<RunningHelper> LinuxAwakeSystem::findHelper(int32_t pid)
{
    // Held first, examined second, and still alive third: then the examined
    // process is the held one, even if its id is handed out again later.
    UniqueFd handle(static_cast<int>(::pidfd_open(pid, 0)));
    if (!handle || !isHelperProgram(executablePath(pid)))
        return std::nullopt;
    const auto arguments = readArguments(pid);
    if (!arguments || !isAlive(handle))
        return std::nullopt;
    return RunningHelper{pid, std::move(handle), followedBy(*arguments)};
}

void LinuxAwakeSystem::terminate(RunningHelper& helper)
{
    ::pidfd_send_signal(helper.handle.get(), SIGTERM, nullptr, 0);
}

std::optional<RunningHelper> LinuxAwakeSystem::startHelper(const std::string& flags,
                                                          const std::vector<ProcessStamp>& follows, bool replacing)
{
    int ends[2] = {-1, -1};
    if (replacing && ::pipe2(ends, O_CLOEXEC) != 0)
        ends[0] = ends[1] = -1;
    const UniqueFd output(ends[0]);
    UniqueFd holding(ends[1]);
    auto arguments = helperArguments(m_helperPath, flags, m_times.seconds, m_statePath, follows);
    auto started = spawnHelper(std::move(arguments), holding.get());
    holding = UniqueFd();
    if (started && output)
        waitUntilHolding(output, m_times.holdTimeoutMs);
    return started;
}

bool LinuxAwakeSystem::isRunning(const ProcessStamp& process)
{
    return qv::isRunning(process);
}

bool LinuxAwakeSystem::screenSaverActive()
{
    return cachedScreenSaverActive(m_screenSaverCache, m_now, askScreenSaverActive);
}

} // namespace qv
