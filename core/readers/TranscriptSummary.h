#pragma once

#include "core/model/AgentSession.h"
#include "core/readers/TranscriptLine.h"
#include "core/text/ToolText.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::transcript {

// A tool call of the current turn that has no result yet.
struct Pending {
    std::string name;
    double at = 0; // time stamp of the assistant record that made the call
    std::optional<ToolText::ApprovalAsk> ask;
    std::string shellAsk;
    bool inBackground = false;
};

// What one transcript says: the session as read, and the few facts from which
// its status at a given moment follows.
struct Parsed {
    AgentSession base;
    double stamp = 0;                 // the file's modification date
    RecordType lastType = RecordType::other; // of the newest user or assistant record
    std::optional<std::string> stop;  // that record's stop reason
    bool lastInjected = false;        // that record is text the agent put in the user's place
    bool interrupted = false;         // that record is the notice of an interrupted turn
    std::optional<ToolText::Description> currentTool;
    std::vector<Pending> pending;     // newest first

    // The session as it stands at `now`.
    [[nodiscard]] AgentSession session(double now) const;

    // The question of the oldest pending call that has waited longer than its
    // delay, and whether the wait is certain.
    [[nodiscard]] std::optional<std::pair<std::string, bool>> approvalAsk(double now) const;
};

// Reads the kept lines (oldest first) from the newest back, as far as needed.
// Nothing when no user or assistant record was found.
[[nodiscard]] std::optional<Parsed> summarize(std::deque<Line>& lines, double stamp, std::string_view projectDir,
                                              std::string_view fallbackID, LineDecoder& decoder);

} // namespace qv::transcript
