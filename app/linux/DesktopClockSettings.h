#pragma once

#include "app/model/Services.h"

namespace qv {

// The lock-screen clock as Linux desktops describe it. None names a clock
// face or weight in a form the scene's clock can take, so those stay absent.
class DesktopClockSettings final : public SystemClockSettings {
public:
    [[nodiscard]] Reading read() const override;
};

} // namespace qv
