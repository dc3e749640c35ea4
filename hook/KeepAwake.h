#pragma once

#include "core/model/JsonFields.h"
#include "core/sys/Files.h"
#include "hook/AwakeRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv {

// A helper runs this long and is replaced once it is this old.
inline constexpr int helperSeconds = 300;
inline constexpr double helperRenewAfter = 240;

// The helper process of a record, held open so that the signal reaches that
// process and never another that was given its id later.
struct RunningHelper {
    int32_t pid = 0;
    UniqueFd handle;
};

// What keep-awake needs from the system.
class AwakeSystem {
public:
    virtual ~AwakeSystem() = default;

    // The live process with this id when its executable is our helper.
    [[nodiscard]] virtual std::optional<RunningHelper> findHelper(int32_t pid) = 0;
    // Sends SIGTERM; failures are ignored.
    virtual void terminate(RunningHelper& helper) = 0;
    // Starts the helper detached with "-<flags> -t 300"; its id, or nothing.
    [[nodiscard]] virtual std::optional<int32_t> startHelper(const std::string& flags) = 0;
    // Whether the screen saver runs now.
    [[nodiscard]] virtual bool screenSaverActive() = 0;
};

struct AwakeDecision {
    bool stop = false;                // stop the recorded helper if ours, remove the record
    std::optional<std::string> start; // then start one with these flags

    bool operator==(const AwakeDecision&) const = default;
};

// Keep-awake is wanted while some session works or waits.
[[nodiscard]] bool keepAwakeWanted(const json::Json& sessions);

// wantedFlags is asked only when keep-awake is wanted.
[[nodiscard]] AwakeDecision decideKeepAwake(bool active, const AwakeRecord& record, bool ours, double now,
                                            const std::function<std::string()>& wantedFlags);

// The keep-awake step of one hook run, on the sessions as the run wrote them.
// Returns whether this process held .awake-lock and decided; false when the
// opt-out marker exists or another hook holds the lock.
bool manageKeepAwake(const std::string& dir, const json::Json& sessions, double now, AwakeSystem& system);

} // namespace qv
