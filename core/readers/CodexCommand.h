#pragma once

#include "core/readers/CodexWalk.h"
#include "core/readers/JsonLines.h"

namespace qv::codex {

// The card's action for a finished "CommandExecution" item: what the parsed
// form of the command says it does (reading, searching, listing), else the
// command line itself without its leading variable assignments.
[[nodiscard]] Action describeCommand(jsonv::Element item);

} // namespace qv::codex
