#include "scene/logic/WallpaperBackground.h"

#include "core/store/Wallpaper.h"

namespace qv::WallpaperBackground {

Layer layer(const std::optional<std::string>& path, bool pictureLoaded)
{
    if (path && Background::isVideo(*path))
        return Layer::video;
    return pictureLoaded ? Layer::picture : Layer::none;
}

Load load(const std::optional<std::string>& path)
{
    if (!path)
        return Load::none;
    return Background::isVideo(*path) ? Load::videoPoster : Load::pictureFile;
}

bool drawsBlurredCopy(bool sideShade, bool pictureLoaded)
{
    return sideShade && pictureLoaded;
}

} // namespace qv::WallpaperBackground
