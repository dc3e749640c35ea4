#pragma once

#include "hook/KeepAwake.h"

#include <string>

namespace qv {

// Keep-awake on Linux: the helper is quorvalent-awake, told apart from other
// programs by its executable path; processes are held and signalled through
// pidfds; the screen saver is asked on the session bus.
class LinuxAwakeSystem final : public AwakeSystem {
public:
    LinuxAwakeSystem(std::string helperPath, std::string screenSaverCache, double now);

    [[nodiscard]] std::optional<RunningHelper> findHelper(int32_t pid) override;
    void terminate(RunningHelper& helper) override;
    [[nodiscard]] std::optional<int32_t> startHelper(const std::string& flags) override;
    [[nodiscard]] bool screenSaverActive() override;

private:
    std::string m_helperPath;
    std::string m_screenSaverCache;
    double m_now;
};

// The executable of a process, or nothing (gone, another user's, a zombie).
[[nodiscard]] std::optional<std::string> executablePath(int32_t pid);

// quorvalent-awake in the folder of the running program.
[[nodiscard]] std::string helperBesideThisProgram();

} // namespace qv
