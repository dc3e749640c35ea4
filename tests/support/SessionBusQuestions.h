#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// Questions a test asks on the session bus of its environment, as the
// desktop's own programs ask them.

// gnome-session's IsInhibited: what GNOME's power daemon asks before it
// suspends an idle machine (4: suspend, 8: idle). A gnome-session that does
// not answer fails the test.
[[nodiscard]] bool gnomeSessionInhibited(uint32_t flags);

// "<application id> <flags>" of each inhibitor gnome-session holds.
[[nodiscard]] std::vector<std::string> gnomeSessionInhibitors();

// Whether someone owns the name now.
[[nodiscard]] bool nameHasOwner(const char* name);

} // namespace qv::test
