#include "app/linux/DesktopWallpaper.h"

#include "app/linux/DesktopAppearance.h"
#include "app/linux/GSettingsWatch.h"
#include "app/linux/GnomeDesktopBackground.h"
#include "app/linux/PlasmaDesktopBackground.h"
#include "core/store/AppearanceFile.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"
#include "core/sys/ScreenSaverServices.h"

#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <array>

namespace qv {

namespace {

// As XDG_CURRENT_DESKTOP names them, in lower case. Budgie and Unity draw
// GNOME's desktop picture; "ubuntu:GNOME" and "GNOME-Classic:GNOME" name
// GNOME after a name of their own.
constexpr std::array<std::string_view, 3> gnomeLike{"gnome", "unity", "budgie"};
constexpr std::string_view plasma = "kde";

std::optional<QSize> primaryScreenPixels()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->size() * screen->devicePixelRatio();
}

} // namespace

WallpaperDesktop wallpaperDesktop(std::string_view currentDesktop)
{
    for (const std::string& name : desktopNames(currentDesktop)) {
        if (std::find(gnomeLike.begin(), gnomeLike.end(), name) != gnomeLike.end())
            return WallpaperDesktop::gnome;
        if (name == plasma)
            return WallpaperDesktop::plasma;
    }
    return WallpaperDesktop::none;
}

std::unique_ptr<DesktopBackground> DesktopWallpaper::reader(const Setup& setup)
{
    switch (setup.desktop) {
    case WallpaperDesktop::gnome:
        return std::make_unique<GnomeDesktopBackground>(*setup.clock);
    case WallpaperDesktop::plasma: {
        const QPointer<const DesktopAppearance> appearance(setup.appearance);
        return std::make_unique<PlasmaDesktopBackground>(PlasmaDesktopBackground::Surroundings{
            .configFolder = setup.configFolder,
            .dataFolders = setup.dataFolders,
            .prefersDark = [appearance] { return appearance && appearance->dark(); },
            .screen = primaryScreenPixels});
    }
    case WallpaperDesktop::none:
        break;
    }
    return nullptr;
}

DesktopWallpaper::DesktopWallpaper(const Setup& setup, QObject* parent)
    : QObject(parent), m_reader(reader(setup)), m_picture(picturePath())
{
    if (setup.desktop == WallpaperDesktop::none)
        ALog::app.info("No desktop picture to read on this desktop (XDG_CURRENT_DESKTOP \"{}\"): the Desktop "
                       "wallpaper is dark",
                       std::string(currentDesktop()));
    if (setup.desktop == WallpaperDesktop::gnome)
        followGnome();
    if (setup.desktop == WallpaperDesktop::plasma)
        followPlasma(setup.configFolder);
    if (setup.appearance && m_reader)
        connect(setup.appearance, &DesktopAppearance::darkChanged, this, &DesktopWallpaper::recheck);
}

DesktopWallpaper::~DesktopWallpaper() = default;

std::optional<std::string> DesktopWallpaper::picturePath() const
{
    return m_reader ? m_reader->picturePath() : std::nullopt;
}

std::optional<std::string> DesktopWallpaper::currentProvider() const
{
    return m_reader ? m_reader->currentProvider() : std::nullopt;
}

// GNOME draws the dark picture by its own colour-scheme key, which may change
// a moment before or after the desktop portal tells of the switch.
void DesktopWallpaper::followGnome()
{
    const auto recheck = [this] { this->recheck(); };
    m_settings.push_back(std::make_unique<GSettingsWatch>("org.gnome.desktop.background", "picture-uri", recheck));
    m_settings.push_back(std::make_unique<GSettingsWatch>("org.gnome.desktop.background", "picture-uri-dark", recheck));
    m_settings.push_back(std::make_unique<GSettingsWatch>("org.gnome.desktop.interface", "color-scheme", recheck));
}

// Plasma writes its settings anew and renames them into place, which ends a
// watch on the file itself: the folder is watched for that, and the files
// again after each change.
void DesktopWallpaper::followPlasma(const std::string& configFolder)
{
    m_files = std::make_unique<QFileSystemWatcher>();
    for (const char* name : {PlasmaDesktopBackground::appletsFile, PlasmaDesktopBackground::activitiesFile,
                             PlasmaDesktopBackground::globalsFile})
        m_plasmaFiles.push_back(QString::fromStdString(joinPath(configFolder, name)));
    m_files->addPath(QString::fromStdString(configFolder));
    watchPlasmaFiles();
    const auto changed = [this] {
        watchPlasmaFiles();
        recheck();
    };
    connect(m_files.get(), &QFileSystemWatcher::directoryChanged, this, changed);
    connect(m_files.get(), &QFileSystemWatcher::fileChanged, this, changed);
}

void DesktopWallpaper::watchPlasmaFiles()
{
    for (const QString& file : m_plasmaFiles) {
        if (!m_files->files().contains(file) && pathExists(file.toStdString()))
            m_files->addPath(file);
    }
}

void DesktopWallpaper::recheck()
{
    std::optional<std::string> picture = picturePath();
    if (picture == m_picture)
        return;
    m_picture = std::move(picture);
    Background::didChange().emit();
}

} // namespace qv
