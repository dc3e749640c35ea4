#pragma once

#include "core/sys/ProcessFacts.h"

#include <string>
#include <vector>

namespace qv {

// The command line of a keep-awake helper: the program, "-<flags>", its time
// in seconds, the state file that records the sessions, and one
// "-w <pid>:<start time>" for each agent it follows.
[[nodiscard]] std::vector<std::string> helperArguments(const std::string& program, const std::string& flags,
                                                       int seconds, const std::string& statePath,
                                                       const std::vector<ProcessStamp>& follows);

// The agents a helper's command line follows, as helperArguments wrote them.
[[nodiscard]] std::vector<ProcessStamp> followedBy(const std::vector<std::string>& arguments);

} // namespace qv
