#pragma once

#include "core/store/BackgroundFile.h"

#include <QString>

#include <optional>
#include <string>

namespace qv::AppearanceTexts {

// What the Appearance page's explanations depend on.
struct State {
    BackgroundFile background;
    std::optional<std::string> desktopLiveName;
    bool hasSubject = false;
    // A layered video being prepared, 0 to 1.
    std::optional<double> depthProgress;
    // The wallpaper file the scene draws; nothing for the dark background.
    std::optional<std::string> wallpaperPath;
};

// The Background section's note: only while the desktop shows a live wallpaper.
[[nodiscard]] std::optional<QString> liveNote(const State& state);
// Whose clock the scene draws. The desktop's lock screen never draws the
// scene, so there is never a second clock to warn of.
[[nodiscard]] QString clockCaption(const State& state);
[[nodiscard]] QString depthCaption(const State& state);

} // namespace qv::AppearanceTexts
