#pragma once

#include "core/sys/DesktopBackground.h"

#include <QSize>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class KeyFile;

// The picture Plasma's desktop shows, as its shell keeps it: the image
// wallpaper of the desktop containment of the current activity on the first
// screen, in plasma-org.kde.plasma.desktop-appletsrc. The picture is a file,
// or a wallpaper package whose picture for the screen's size is taken; where
// the user never chose one, the default wallpaper of the desktop's look (its
// look-and-feel package). A desktop drawn by another wallpaper plugin (a
// slideshow, a plain colour) names no picture.
class PlasmaDesktopBackground final : public DesktopBackground {
public:
    struct Surroundings {
        std::string configFolder;             // $XDG_CONFIG_HOME
        std::vector<std::string> dataFolders; // $XDG_DATA_HOME, then $XDG_DATA_DIRS
        std::function<bool()> prefersDark;    // light without one
        std::function<std::optional<QSize>()> screen; // in pixels; none: the largest picture
    };

    static constexpr const char* appletsFile = "plasma-org.kde.plasma.desktop-appletsrc";
    static constexpr const char* activitiesFile = "kactivitymanagerdrc";
    static constexpr const char* globalsFile = "kdeglobals"; // names the look

    explicit PlasmaDesktopBackground(Surroundings surroundings);

    [[nodiscard]] std::optional<std::string> picturePath() const override;
    // Plasma has no record of live wallpapers.
    [[nodiscard]] std::optional<std::string> currentProvider() const override { return std::nullopt; }

    // The Image setting of the desktop's containment, as written: the empty
    // text when it shows the image wallpaper without a picture chosen, nothing
    // when it shows another wallpaper or there is no desktop.
    [[nodiscard]] static std::optional<std::string> imageSetting(const KeyFile& applets,
                                                                 const std::optional<std::string>& activity);

    // $XDG_DATA_HOME under the home, then $XDG_DATA_DIRS, as KDE finds its data.
    [[nodiscard]] static std::vector<std::string> standardDataFolders(const std::string& home);

private:
    [[nodiscard]] std::optional<std::string> resolved(const std::string& image) const;
    [[nodiscard]] std::optional<std::string> lookDefault() const;
    [[nodiscard]] std::optional<std::string> dataPath(const std::string& relative) const;

    Surroundings m_surroundings;
};

} // namespace qv
