#pragma once

#include "core/model/JsonFields.h"
#include "core/sys/Files.h"
#include "core/sys/ProcessFacts.h"
#include "hook/AwakeRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// A helper runs this long, and as long again while an agent it follows
// runs; it is replaced once it is this old.
inline constexpr int helperSeconds = 300;
inline constexpr double helperRenewAfter = 240;

// The helper process of a record, held open so that the signal reaches that
// process and never another that was given its id later.
struct RunningHelper {
    int32_t pid = 0;
    UniqueFd handle;
    std::vector<ProcessStamp> follows; // the agents it was started to follow
};

// What keep-awake needs from the system.
class AwakeSystem {
public:
    virtual ~AwakeSystem() = default;

    // The live process with this id when its executable is our helper.
    [[nodiscard]] virtual std::optional<RunningHelper> findHelper(int32_t pid) = 0;
    // Sends SIGTERM; failures are ignored.
    virtual void terminate(RunningHelper& helper) = 0;
    // Starts the helper detached with "-<flags> -t 300", following the
    // agents, or nothing. One that replaces another returns once it holds
    // what it asked for (within a bound), so that the machine is never left
    // without a hold in between.
    [[nodiscard]] virtual std::optional<RunningHelper> startHelper(const std::string& flags,
                                                                   const std::vector<ProcessStamp>& follows,
                                                                   bool replacing) = 0;
    // Whether the stamped process still runs.
    [[nodiscard]] virtual bool isRunning(const ProcessStamp& process) = 0;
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

// ours: the record's helper runs; followsWanted: it follows the agents that
// are wanted, no more and no fewer. wantedFlags is asked only when keep-awake
// is wanted.
[[nodiscard]] AwakeDecision decideKeepAwake(bool active, const AwakeRecord& record, bool ours, bool followsWanted,
                                            double now, const std::function<std::string()>& wantedFlags);

// The keep-awake step of one hook run, on the sessions as the run wrote them.
// Returns whether this process held .awake-lock and decided; false when the
// opt-out marker exists or another hook holds the lock.
bool manageKeepAwake(const std::string& dir, const json::Json& sessions, double now, AwakeSystem& system);

} // namespace qv
