#include "hook/LinuxAwakeSystem.h"

#include "core/sys/SpawnSettings.h"
#include "hook/ScreenSaverProbe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

// Detached: its own session, standard streams on the null device, no
// descriptor of ours or of whoever started us, default signal handling, and
// the root as working folder so that it pins no project folder.
bool prepareDetached(SpawnSettings& settings)
{
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    return posix_spawn_file_actions_addopen(&settings.files, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(&settings.files, 1, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&settings.files, 1, 2) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(&settings.files, 3) == 0 &&
           posix_spawn_file_actions_addchdir_np(&settings.files, "/") == 0 &&
           posix_spawnattr_setflags(&settings.attributes,
                                    POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
           posix_spawnattr_setsigmask(&settings.attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&settings.attributes, &all) == 0;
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

LinuxAwakeSystem::LinuxAwakeSystem(std::string helperPath, std::string screenSaverCache, double now)
    : m_helperPath(std::move(helperPath)), m_screenSaverCache(std::move(screenSaverCache)), m_now(now)
{
}

std::optional<RunningHelper> LinuxAwakeSystem::findHelper(int32_t pid)
{
    // Held first, examined second, and still alive third: then the examined
    // process is the held one, even if its id is handed out again later.
    UniqueFd handle(static_cast<int>(::pidfd_open(pid, 0)));
    if (!handle || executablePath(pid) != m_helperPath || !isAlive(handle))
        return std::nullopt;
    return RunningHelper{pid, std::move(handle)};
}

void LinuxAwakeSystem::terminate(RunningHelper& helper)
{
    ::pidfd_send_signal(helper.handle.get(), SIGTERM, nullptr, 0);
}

std::optional<int32_t> LinuxAwakeSystem::startHelper(const std::string& flags)
{
    SpawnSettings settings;
    if (!prepareDetached(settings))
        return std::nullopt;
    std::string flagArgument = "-" + flags;
    std::string seconds = std::to_string(helperSeconds);
    std::string timeOption = "-t";
    char* arguments[] = {m_helperPath.data(), flagArgument.data(), timeOption.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, m_helperPath.c_str(), &settings.files, &settings.attributes, arguments, environ) != 0)
        return std::nullopt;
    return static_cast<int32_t>(pid);
}

bool LinuxAwakeSystem::screenSaverActive()
{
    return cachedScreenSaverActive(m_screenSaverCache, m_now, askScreenSaverActive);
}

} // namespace qv
