#pragma once

#include "core/sys/Clock.h"
#include "core/sys/DesktopBackground.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFileSystemWatcher;

namespace qv {

class DesktopAppearance;
class GSettingsWatch;

// Whose picture the desktop shows: GNOME's settings on GNOME and the desktops
// built on it, Plasma's own on Plasma, none anywhere else. The first desktop
// of XDG_CURRENT_DESKTOP that is one of these decides, so a desktop that
// merely has GNOME's schemas installed never shows GNOME's picture.
enum class WallpaperDesktop { gnome, plasma, none };
[[nodiscard]] WallpaperDesktop wallpaperDesktop(std::string_view currentDesktop);

// The desktop's own picture, followed while the application runs: when the
// desktop changes its picture, or the colour scheme picks its other variant,
// every reader of the wallpaper (the feeds, the background picker) is told
// at once through Background::didChange().
class DesktopWallpaper final : public QObject, public DesktopBackground {
    Q_OBJECT

public:
    struct Setup {
        WallpaperDesktop desktop = WallpaperDesktop::none;
        const Clock* clock = nullptr;                   // GNOME's slideshows
        std::string configFolder;                       // Plasma's settings: $XDG_CONFIG_HOME
        std::vector<std::string> dataFolders;           // Plasma's looks and wallpapers
        const DesktopAppearance* appearance = nullptr;  // Plasma's dark variant; light without one
    };

    // Reads the desktop's picture without following it.
    [[nodiscard]] static std::unique_ptr<DesktopBackground> reader(const Setup& setup);

    explicit DesktopWallpaper(const Setup& setup, QObject* parent = nullptr);
    ~DesktopWallpaper() override;

    [[nodiscard]] std::optional<std::string> picturePath() const override;
    [[nodiscard]] std::optional<std::string> currentProvider() const override;

private:
    void followGnome();
    void followPlasma(const std::string& configFolder);
    void watchPlasmaFiles();
    void recheck();

    std::unique_ptr<DesktopBackground> m_reader;
    std::vector<std::unique_ptr<GSettingsWatch>> m_settings;
    std::unique_ptr<QFileSystemWatcher> m_files;
    std::vector<QString> m_plasmaFiles;
    std::optional<std::string> m_picture;
};

} // namespace qv
