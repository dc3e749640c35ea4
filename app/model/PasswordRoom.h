#pragma once

#include <optional>
#include <string_view>

namespace qv {

// Whether the lock-screen scene keeps the bottom of the screen clear for the
// desktop's password field.
enum class PasswordRoom { automatic, always, never };

[[nodiscard]] std::string_view rawValue(PasswordRoom room);
[[nodiscard]] std::optional<PasswordRoom> passwordRoomFromRaw(std::string_view raw);

// automatic keeps room only when the user cannot unlock with a fingerprint.
[[nodiscard]] bool raisesForPassword(PasswordRoom room, bool biometricsUsable);

} // namespace qv
