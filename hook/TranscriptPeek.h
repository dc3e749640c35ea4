#pragma once

#include "core/model/JsonFields.h"
#include "hook/TranscriptWindow.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// What the end of a Claude Code transcript tells when a turn stops.
struct TranscriptFindings {
    std::optional<std::string> title;
    std::optional<std::string> narration;
};

// A record keeps this many steps, newest first.
inline constexpr size_t maxSteps = 8;

// Reads at most the last transcriptPeekBytes of a regular file; anything else
// (a missing file, a FIFO or a device in its place, malformed UTF-8 in the
// window) yields nothing.
[[nodiscard]] TranscriptFindings readTranscript(const std::optional<std::string>& path);

// The newest-first walk over the lines of a transcript window.
[[nodiscard]] TranscriptFindings findInTranscript(std::string_view window);

// Puts a step at the front of the record's "steps", or refreshes the time of
// the newest step when it has the same text; keeps maxSteps.
void addStep(json::Json& record, const std::string& text, const std::string& symbol, double now);

} // namespace qv
