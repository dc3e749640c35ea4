#pragma once

#include "core/sys/Clock.h"
#include "core/sys/DesktopBackground.h"

namespace qv {

// The desktop picture as GNOME keeps it in GSettings: picture-uri, or
// picture-uri-dark while the desktop prefers dark, and the slide of the moment
// when it names a slideshow document. Desktops without those settings have no
// picture to give.
class GnomeDesktopBackground final : public DesktopBackground {
public:
    explicit GnomeDesktopBackground(const Clock& clock);

    [[nodiscard]] std::optional<std::string> picturePath() const override;
    // GNOME has no live wallpapers.
    [[nodiscard]] std::optional<std::string> currentProvider() const override { return std::nullopt; }

private:
    const Clock& m_clock;
};

} // namespace qv
