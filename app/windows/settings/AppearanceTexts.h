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
    bool systemClockOnSaver = false;
    bool hasSubject = false;
    // A layered video being prepared, 0 to 1.
    std::optional<double> depthProgress;
    // The wallpaper file the scene draws; nothing for the dark background.
    std::optional<std::string> wallpaperPath;
};

// The Background section's note: only while the desktop shows a live wallpaper.
[[nodiscard]] std::optional<QString> liveNote(const State& state);
[[nodiscard]] QString clockCaption(const State& state);
// Whether the link to the screen-saver settings shows under the Clock row.
[[nodiscard]] bool showsClockLink(const State& state);
[[nodiscard]] QString depthCaption(const State& state);

} // namespace qv::AppearanceTexts
