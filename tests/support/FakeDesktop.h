#pragma once

#include "core/sys/DesktopBackground.h"

namespace qv::test {

// A desktop whose picture and chosen provider the test sets.
class FakeDesktop final : public DesktopBackground {
public:
    [[nodiscard]] std::optional<std::string> picturePath() const override { return picture; }
    [[nodiscard]] std::optional<std::string> currentProvider() const override { return provider; }

    std::optional<std::string> picture;
    std::optional<std::string> provider;
};

} // namespace qv::test
