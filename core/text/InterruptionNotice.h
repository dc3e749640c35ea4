#pragma once

#include <string_view>

namespace qv {

// The text Claude Code writes in the user's place when the user interrupts a
// turn (Esc): "[Request interrupted by user]", "[Request interrupted by user
// for tool use]". Claude sits at its prompt again, and no Stop hook says so.
// The transcript reader and the keep-awake helper both end the turn on it.
[[nodiscard]] constexpr bool isInterruptionNotice(std::string_view text)
{
    return text.starts_with("[Request interrupted by user");
}

} // namespace qv
