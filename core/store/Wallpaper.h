#pragma once

#include "core/sys/Clock.h"
#include "core/sys/DesktopBackground.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qv::Background {

// The system's default desktop picture. A desktop that reports it, or no
// picture at all, while a live provider is chosen is showing that provider.
inline constexpr std::string_view defaultDesktopPicture = "/System/Library/CoreServices/DefaultDesktop.heic";

// Identifiers the application forms itself from a live wallpaper's name.
inline constexpr std::string_view choicePrefix = "com.apple.wallpaper.choice.";

// What the desktop shows: a picture, a live wallpaper's name, or neither.
struct DesktopPicture {
    std::optional<std::string> url;
    std::optional<std::string> liveName;

    bool operator==(const DesktopPicture&) const = default;
};

// Decides what the desktop shows from the chosen provider, the picture the
// desktop reports and whether that picture is an existing file (not a
// folder). Pure, so that every branch can be tried with plain values.
[[nodiscard]] DesktopPicture classifyDesktop(const std::optional<std::string>& provider,
                                             const std::optional<std::string>& picture, bool pictureIsFile);

// The provider identifier the application forms from a live wallpaper's
// name, so that a process that cannot ask the desktop still recognises the
// live wallpaper the application saw last (`desktopLive`).
[[nodiscard]] std::string providerForLiveName(std::string_view name);

// What the desktop shows now; a missing provider object shows nothing.
[[nodiscard]] DesktopPicture desktop(const std::string& home, const DesktopBackground* background);

// The wallpaper file to draw, or nothing for the dark background: the
// appearance document's mode decides, and an own picture or a catalogue
// picture that is gone falls back to the desktop picture.
[[nodiscard]] std::optional<std::string> resolvedPath(const std::string& home, const Clock& clock,
                                                      const DesktopBackground* background);

// Copies `source` into the state folder as "wallpaper-<whole seconds>.<ext>"
// and then removes the older copies. Nothing when the copy fails (a copy of
// that name already exists, the source cannot be read); the older copies
// then stay.
[[nodiscard]] std::optional<std::string> importImage(const std::string& home, const Clock& clock,
                                                     const std::string& source);

// Lower-case extensions that make a wallpaper a video.
[[nodiscard]] const std::set<std::string, std::less<>>& videoExtensions();

// Whether the lower-cased extension of the path's last component is a video's.
[[nodiscard]] bool isVideo(std::string_view path);

} // namespace qv::Background
