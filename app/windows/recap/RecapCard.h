#pragma once

#include "app/model/Recap.h"
#include "core/model/AgentStatus.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

// One session on the recap card: a symbol in the colour of its status, its
// title, and a line "agent · project · what it asks or when it finished".
struct RecapRow {
    std::string id;
    std::string symbol; // a symbol name of the scene, such as "checkmark.circle.fill"
    AgentStatus status = AgentStatus::waiting; // waiting or done: picks the symbol's colour
    std::string title;
    std::string line;

    bool operator==(const RecapRow&) const = default;
};

// Everything the recap card writes, top to bottom.
struct RecapCard {
    std::string heading;  // "While you were away"
    std::string awayText; // how long, "47m"
    // The sessions that wait for the user, then the first of those that finished.
    std::vector<RecapRow> rows;
    std::optional<std::string> moreFinished; // "and 3 more finished"
    std::optional<std::string> stillWorking; // "2 agents still working", under a divider

    bool operator==(const RecapCard&) const = default;
};

// The card holds at most this many finished sessions; a count line tells
// how many more there were.
inline constexpr size_t recapFinishedRows = 6;

// The card of a recap at the moment `now` (seconds since 1970), from which
// the finish times are told.
[[nodiscard]] RecapCard recapCard(const Recap& recap, double now);

} // namespace qv
