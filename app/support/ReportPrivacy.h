#pragma once

#include "core/feed/AgentFeed.h"

#include <string>
#include <vector>

namespace qv::Diagnostics {

// A diagnostics report is pasted into support messages, so it must not give
// away the user's name or work: the home folder's path becomes "~", and any
// prompt, command or other text of a session the feed knows (from the hook's
// state file or the agents' records) becomes "[hidden]". Texts of fewer than
// four characters are left, as they cannot be told from ordinary words.
[[nodiscard]] std::string withoutPrivateTexts(std::string report, const std::string& home,
                                              const std::vector<std::string>& privateTexts);

// The texts of the feed's sessions and pending commands that must not leave
// the machine.
[[nodiscard]] std::vector<std::string> privateTexts(const AgentFeed& feed);

// The text with every occurrence of the home folder's path that names the
// folder itself as "~": one that starts a path (nothing, a blank or a
// punctuation mark before it) and is followed by "/" or by no further name
// character.
[[nodiscard]] std::string withHomeAsTilde(std::string text, const std::string& home);

} // namespace qv::Diagnostics
