#pragma once

#include "core/model/AgentSession.h"

#include <QString>

#include <optional>
#include <vector>

namespace qv::PreviewCard {

// Whether the settings window's card shows the demo sessions: the user's
// choice once made, else whenever nothing runs live.
[[nodiscard]] bool showsDemo(std::optional<bool> demoOverride, size_t liveSessions);

// The line under the card: what it shows and how many agents wait for the user.
[[nodiscard]] QString statusText(std::optional<bool> demoOverride, const std::vector<AgentSession>& liveSessions);

} // namespace qv::PreviewCard
