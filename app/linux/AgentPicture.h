#pragma once

#include <QString>

#include <optional>
#include <string>

namespace qv {

// The key an agent's picture is filed under: the name lower-cased, keeping
// only letters and digits, so "Open Code" and "OPEN-CODE" share "opencode".
[[nodiscard]] QString agentKey(const std::string& agent);

// The agent's picture, "agent-<key>.png": among the application's resources
// first, then in the "quorvalent" folder of the data folders. Nothing when
// there is none. The path may name a resource (":/…"), which only Qt opens.
[[nodiscard]] std::optional<QString> agentPicturePath(const std::string& agent);

} // namespace qv
