#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// When the user interrupted the newest turn of a transcript (Esc, during a
// command or at an approval prompt), Claude Code runs no hook: it only writes
// a notice in the user's place. The notice's time, when it is the newest user
// or assistant record outside side chains, as the transcript reader reads
// it; nothing when another record came after it or it bears no readable time.
[[nodiscard]] std::optional<double> interruptionIn(std::string_view window);

// The same at the end of a transcript file; nothing when it cannot be read.
[[nodiscard]] std::optional<double> interruptedAt(const std::string& transcriptPath);

} // namespace qv
