#pragma once

#include <optional>
#include <string>

namespace qv {

// The application's rule: the password-database entry of the real user, and
// the process's home directory only when that entry has none.
[[nodiscard]] std::string userHome();

// The hook program's rule: $HOME first, then the password entry.
[[nodiscard]] std::string hookHome();

// The choice itself, for callers that already looked both up.
[[nodiscard]] std::string chooseHome(const std::optional<std::string>& first, const std::optional<std::string>& second);

[[nodiscard]] std::optional<std::string> passwordHome();
[[nodiscard]] std::optional<std::string> environmentHome();

} // namespace qv
