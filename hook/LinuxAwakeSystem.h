#pragma once

#include "hook/HookRun.h"
#include "hook/KeepAwake.h"

#include <string>

namespace qv {

// How long a helper that replaces another may take to hold what it asks for
// before the other one is stopped anyway: the agent waits for its hook.
inline constexpr unsigned helperHoldTimeoutMs = 250;

struct HelperTimes {
    int seconds = helperSeconds;                  // each helper's time
    unsigned holdTimeoutMs = helperHoldTimeoutMs; // the wait for a replacing helper's hold
};

// Keep-awake on Linux: the helper is quorvalent-awake, told apart from other
// programs by its executable path and told where the sessions are recorded;
// processes are held and signalled through pidfds; the screen saver is asked
// on the session bus, its answer cached in the state folder.
class LinuxAwakeSystem final : public AwakeSystem {
public:
    LinuxAwakeSystem(std::string helperPath, const HookPaths& paths, double now, HelperTimes times = {});

    [[nodiscard]] std::optional<RunningHelper> findHelper(int32_t pid) override;
    void terminate(RunningHelper& helper) override;
    [[nodiscard]] std::optional<RunningHelper> startHelper(const std::string& flags,
                                                           const std::vector<ProcessStamp>& follows,
                                                           bool replacing) override;
    [[nodiscard]] bool isRunning(const ProcessStamp& process) override;
    [[nodiscard]] bool screenSaverActive() override;

private:
    [[nodiscard]] bool isHelperProgram(const std::optional<std::string>& executable) const;

    std::string m_helperPath;
    std::string m_statePath;
    std::string m_screenSaverCache;
    double m_now;
    HelperTimes m_times;
};

// The executable of a process, or nothing (gone, another user's, a zombie).
[[nodiscard]] std::optional<std::string> executablePath(int32_t pid);

// quorvalent-awake in the folder of the running program.
[[nodiscard]] std::string helperBesideThisProgram();

} // namespace qv
