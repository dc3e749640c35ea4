#pragma once

#include "core/feed/AgentReader.h"
#include "core/sys/Clock.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

// The live feed's readers, in the order the feed merges them: Claude Code
// transcripts, Codex logs, the OpenCode database. Every source path is derived
// from `home`.
[[nodiscard]] std::vector<std::unique_ptr<AgentReader>> liveReaders(const std::string& home, const Clock& clock);

} // namespace qv
