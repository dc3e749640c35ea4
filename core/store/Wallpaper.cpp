#include "core/store/Wallpaper.h"

#include "core/model/AsciiText.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Catalog.h"
#include "core/sys/Files.h"
#include "core/text/Unicode.h"

namespace qv::Background {

namespace {

bool isStillPictureProvider(std::string_view provider)
{
    return provider.ends_with(".image");
}

// The provider's last non-empty dot-separated piece, first character upper-cased.
std::optional<std::string> liveWallpaperName(std::string_view provider)
{
    while (!provider.empty() && provider.back() == '.')
        provider.remove_suffix(1);
    if (provider.empty())
        return std::nullopt;
    const size_t dot = provider.rfind('.');
    return unicode::uppercaseFirst(dot == std::string_view::npos ? provider : provider.substr(dot + 1));
}

} // namespace

DesktopPicture classifyDesktop(const std::optional<std::string>& provider, const std::optional<std::string>& picture,
                               bool pictureIsFile)
{
    const bool showsDefault = picture && *picture == defaultDesktopPicture;
    if (provider && !isStillPictureProvider(*provider) && (showsDefault || !picture)) {
        const auto name = liveWallpaperName(*provider);
        if (!name)
            return {std::nullopt, "Live wallpaper"};
        const std::string lower = unicode::lowercase(*name);
        // The system's own moving default stands on the default picture.
        if (lower.find("tahoe") != std::string::npos || lower == "default")
            return {picture, std::nullopt};
        return {std::nullopt, name};
    }
    if (picture && pictureIsFile)
        return {picture, std::nullopt};
    return {};
}

std::string providerForLiveName(std::string_view name)
{
    return std::string(choicePrefix) + unicode::lowercase(name);
}

DesktopPicture desktop(const std::string& home, const DesktopBackground* background)
{
    auto provider = background ? background->currentProvider() : std::nullopt;
    if (!provider) {
        if (const auto live = read(home).desktopLive)
            provider = providerForLiveName(*live);
    }
    const auto picture = background ? background->picturePath() : std::nullopt;
    return classifyDesktop(provider, picture, picture && isRegularFile(*picture));
}

std::optional<std::string> resolvedPath(const std::string& home, const Clock& clock, const DesktopBackground* background)
{
    const BackgroundFile document = read(home);
    switch (document.mode) {
    case BackgroundFile::Mode::image:
        if (document.imagePath && pathExists(*document.imagePath))
            return document.imagePath;
        break;
    case BackgroundFile::Mode::daily:
        if (auto item = Catalog::today(home, clock.now(), clock))
            return item->path;
        break;
    case BackgroundFile::Mode::black:
        return std::nullopt;
    case BackgroundFile::Mode::desktop:
        break;
    }
    return desktop(home, background).url;
}

const std::set<std::string, std::less<>>& videoExtensions()
{
    static const std::set<std::string, std::less<>> extensions{"mov", "mp4", "m4v"};
    return extensions;
}

bool isVideo(std::string_view path)
{
    const auto extension = pathExtension(path);
    return extension && videoExtensions().contains(asciiLowercase(*extension));
}

} // namespace qv::Background
