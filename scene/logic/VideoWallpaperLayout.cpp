#include "scene/logic/VideoWallpaperLayout.h"

#include <algorithm>

namespace qv::VideoWallpaperLayout {

SceneSize pictureSize(SceneSize natural, bool layered)
{
    return {natural.width, layered ? natural.height / 2 : natural.height};
}

std::optional<Planes> planes(SceneSize picture, SceneSize bounds, bool layered)
{
    if (picture.width <= 0 || picture.height <= 0 || bounds.width <= 0)
        return std::nullopt;
    const double scale = std::max(bounds.width / picture.width, bounds.height / picture.height);
    const double fw = picture.width * scale;
    const double fh = picture.height * scale;
    const SceneRect fitted{(bounds.width - fw) / 2, (bounds.height - fh) / 2, fw, fh};
    SceneRect back = fitted;
    if (layered)
        back.height = 2 * fh;
    return Planes{fitted, back};
}

Rate rate(bool onScreen, bool lowPower, SceneSize picture)
{
    if (!onScreen || lowPower)
        return Rate::pause;
    if (picture.width == 0 && picture.height == 0)
        return Rate::keep;
    return Rate::play;
}

} // namespace qv::VideoWallpaperLayout
