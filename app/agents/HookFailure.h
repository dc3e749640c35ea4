#pragma once

#include <stdexcept>
#include <string_view>

namespace qv {

// The hook installer's own failures; the description is the text the user sees.
enum class HookFailure {
    missingHook,
    unreadableSettings,
    busySettings,
    // The hooks in the settings have a shape we do not know; editing them
    // could lose the user's own.
    unexpectedSettings,
    // A number in the settings would be written back as another value (too
    // many digits for a double); the user's value must not change.
    inexactNumber,
};

[[nodiscard]] std::string_view description(HookFailure failure);

class HookError : public std::runtime_error {
public:
    explicit HookError(HookFailure failure);

    [[nodiscard]] HookFailure failure() const { return m_failure; }

private:
    HookFailure m_failure;
};

} // namespace qv
