#pragma once

#include <QSize>

#include <optional>
#include <string>
#include <vector>

namespace qv::PlasmaWallpaperPackage {

// Of a wallpaper package's pictures, named by their size ("1920x1080.png"),
// the one Plasma would draw on a screen of that size in pixels: the closest
// shape first, then the closest width, a smaller picture counting as twice as
// far as a larger one (it would be scaled up), and between equals the larger
// one. Names that tell no size come last. Without a screen, the largest
// picture. Nothing for an empty list.
[[nodiscard]] std::optional<std::string> bestFit(const std::vector<std::string>& names,
                                                  const std::optional<QSize>& screen);

// The picture of the package in `folder` for that screen: from its
// contents/images_dark while the desktop prefers dark and the package has
// dark pictures, else from contents/images. Nothing when the folder holds
// no picture there.
[[nodiscard]] std::optional<std::string> picture(const std::string& folder, const std::optional<QSize>& screen,
                                                 bool dark);

} // namespace qv::PlasmaWallpaperPackage
