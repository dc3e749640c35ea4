#pragma once

#include "scene/logic/SceneGeometry.h"

#include <optional>

// Where the looping video wallpaper draws its planes, and when it plays.
// A layered movie's frame holds the picture in its top half and the subject's
// matte in its bottom half; the back plane shows the whole frame at twice the
// fitted height, so that its picture half lies on the fitted rectangle and the
// matte half hangs below the bounds, where the clip cuts it away.
namespace qv::VideoWallpaperLayout {

// One picture of a video whose frames measure `natural`: the top half of a
// layered movie's frame, the whole frame otherwise.
[[nodiscard]] SceneSize pictureSize(SceneSize natural, bool layered);

struct Planes {
    SceneRect fitted; // the picture, filling the bounds with its proportions kept, centred
    SceneRect back;   // the whole video frame as the back plane draws it

    bool operator==(const Planes&) const = default;
};

// Nothing while the picture's size is unknown or the bounds have no width:
// the planes then keep the frames they had.
[[nodiscard]] std::optional<Planes> planes(SceneSize picture, SceneSize bounds, bool layered);

enum class Rate { play, pause, keep };

// Plays only on screen, outside Low Power Mode, and once the picture's size
// is known; an unknown size leaves a playing video playing.
[[nodiscard]] Rate rate(bool onScreen, bool lowPower, SceneSize picture);

} // namespace qv::VideoWallpaperLayout
