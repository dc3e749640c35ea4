#pragma once

#include <optional>
#include <string>

namespace qv {

// What the desktop shows now. The application answers from the desktop's own
// settings; tests hand in a fake.
class DesktopBackground {
public:
    virtual ~DesktopBackground() = default;

    // The picture file of the main screen; nothing when the desktop names
    // none or there is no screen.
    [[nodiscard]] virtual std::optional<std::string> picturePath() const = 0;

    // The identifier of the wallpaper provider the desktop last chose
    // (dot-separated; one ending in ".image" shows still pictures, any other
    // is a live wallpaper); nothing when the desktop keeps no such record.
    [[nodiscard]] virtual std::optional<std::string> currentProvider() const = 0;
};

} // namespace qv
