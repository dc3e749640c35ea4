#pragma once

#include "core/sys/Files.h"
#include "core/sys/ProcessFacts.h"

#include <vector>

namespace qv {

// The processes a helper runs on for, each held by a pidfd from the start,
// so that an id the system later gives to another process is never taken
// for the one that ended.
class Followed {
public:
    // Keeps those that run now as stamped; the others have ended already.
    explicit Followed(const std::vector<ProcessStamp>& stamps);

    // The stamps of those that still run.
    [[nodiscard]] std::vector<ProcessStamp> running() const;

private:
    struct Process {
        ProcessStamp stamp;
        UniqueFd handle;
    };
    std::vector<Process> m_processes;
};

} // namespace qv
