#include "app/linux/PlasmaDesktopBackground.h"

#include "app/linux/KeyFile.h"
#include "app/linux/PlasmaWallpaperPackage.h"
#include "app/model/WallpaperChoice.h"
#include "core/model/AsciiText.h"
#include "core/sys/Files.h"

#include <QString>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace qv {

namespace {

constexpr const char* imagePlugin = "org.kde.image";
// The look a Plasma session has before the user picks another.
constexpr const char* defaultLook = "org.kde.breeze.desktop";

std::optional<KeyFile> readConfig(const std::string& path)
{
    try {
        return KeyFile::parse(readWholeFile(path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isDesktopContainment(const KeyFile::Entries& entries)
{
    const auto plugin = entries.find("plugin");
    if (plugin != entries.end() &&
        (plugin->second == "org.kde.plasma.folder" || plugin->second == "org.kde.desktopcontainment"))
        return true;
    // Panels belong to no activity.
    const auto activity = entries.find("activityId");
    return activity != entries.end() && !activity->second.empty();
}

int numberOr(const std::string& text, int fallback)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : fallback;
}

std::string valueOr(const KeyFile::Entries& entries, std::string_view key, std::string fallback)
{
    const auto found = entries.find(key);
    return found == entries.end() ? fallback : found->second;
}

// The containment of the current activity on the first screen comes first;
// among equals, the one Plasma made first.
using Rank = std::tuple<bool, bool, int>;

Rank rank(const std::string& id, const KeyFile::Entries& entries, const std::optional<std::string>& activity)
{
    const bool current = !activity || valueOr(entries, "activityId", "") == *activity;
    const bool firstScreen = numberOr(valueOr(entries, "lastScreen", "0"), -1) == 0;
    return {!current, !firstScreen, numberOr(id, std::numeric_limits<int>::max())};
}

} // namespace

PlasmaDesktopBackground::PlasmaDesktopBackground(Surroundings surroundings) : m_surroundings(std::move(surroundings))
{
}

std::optional<std::string> PlasmaDesktopBackground::imageSetting(const KeyFile& applets,
                                                                 const std::optional<std::string>& activity)
{
    const KeyFile::Group* best = nullptr;
    Rank bestRank;
    for (const auto& [group, entries] : applets.groups()) {
        if (group.size() != 2 || group[0] != "Containments" || !isDesktopContainment(entries))
            continue;
        const Rank next = rank(group[1], entries, activity);
        if (!best || next < bestRank) {
            best = &group;
            bestRank = next;
        }
    }
    if (!best)
        return std::nullopt;
    const KeyFile::Entries& entries = applets.groups().at(*best);
    if (valueOr(entries, "wallpaperplugin", imagePlugin) != imagePlugin)
        return std::nullopt;
    KeyFile::Group general = *best;
    general.insert(general.end(), {"Wallpaper", imagePlugin, "General"});
    return applets.value(general, "Image").value_or("");
}

std::vector<std::string> PlasmaDesktopBackground::standardDataFolders(const std::string& home)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::vector<std::string> folders{dataHome && dataHome[0] == '/' ? std::string(dataHome)
                                                                    : joinPath(home, ".local/share")};
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view dirs = dataDirs && dataDirs[0] ? dataDirs : "/usr/local/share:/usr/share";
    for (const std::string_view folder : splitWords(dirs, ":")) {
        if (folder.starts_with('/'))
            folders.emplace_back(folder);
    }
    return folders;
}

std::optional<std::string> PlasmaDesktopBackground::picturePath() const
{
    const auto applets = readConfig(joinPath(m_surroundings.configFolder, appletsFile));
    if (!applets)
        return std::nullopt;
    std::optional<std::string> activity;
    if (const auto activities = readConfig(joinPath(m_surroundings.configFolder, activitiesFile)))
        activity = activities->value({"main"}, "currentActivity");
    const auto image = imageSetting(*applets, activity);
    if (!image)
        return std::nullopt;
    return image->empty() ? lookDefault() : resolved(*image);
}

// The look's defaults name a wallpaper package by its folder's name.
std::optional<std::string> PlasmaDesktopBackground::lookDefault() const
{
    const auto globals = readConfig(joinPath(m_surroundings.configFolder, globalsFile));
    const std::string look =
        (globals ? globals->value({"KDE"}, "LookAndFeelPackage") : std::nullopt).value_or(defaultLook);
    if (look.empty() || look.find('/') != std::string::npos)
        return std::nullopt;
    const auto defaults = dataPath("plasma/look-and-feel/" + look + "/contents/defaults");
    const auto lookConfig = defaults ? readConfig(*defaults) : std::nullopt;
    const auto image = lookConfig ? lookConfig->value({"Wallpaper"}, "Image") : std::nullopt;
    if (!image || image->empty())
        return std::nullopt;
    if (image->find('/') != std::string::npos)
        return resolved(*image);
    const auto package = dataPath("wallpapers/" + *image);
    return package ? resolved(*package) : std::nullopt;
}

std::optional<std::string> PlasmaDesktopBackground::dataPath(const std::string& relative) const
{
    for (const std::string& folder : m_surroundings.dataFolders) {
        std::string path = joinPath(folder, relative);
        if (pathExists(path))
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> PlasmaDesktopBackground::resolved(const std::string& image) const
{
    const auto path = WallpaperChoice::localPath(QString::fromStdString(image));
    if (!path || !isDirectory(*path))
        return path;
    const bool dark = m_surroundings.prefersDark && m_surroundings.prefersDark();
    const auto screen = m_surroundings.screen ? m_surroundings.screen() : std::nullopt;
    return PlasmaWallpaperPackage::picture(*path, screen, dark);
}

} // namespace qv
