#include "app/linux/PlasmaWallpaperPackage.h"

#include "core/model/AsciiText.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace qv::PlasmaWallpaperPackage {

namespace {

// The shape counts far above the width: a picture cut to another shape loses
// part of what it shows.
constexpr double shapeWeight = 25000;

// "1920x1080.png" as 1920 × 1080; nothing for a name that tells no size.
std::optional<QSize> sizeInName(const std::string& name)
{
    const size_t cross = name.find('x');
    const size_t dot = name.rfind('.');
    if (cross == std::string::npos || dot == std::string::npos || dot < cross)
        return std::nullopt;
    int width = 0;
    int height = 0;
    const char* begin = name.data();
    const auto w = std::from_chars(begin, begin + cross, width);
    const auto h = std::from_chars(begin + cross + 1, begin + dot, height);
    if (w.ec != std::errc() || w.ptr != begin + cross || h.ec != std::errc() || h.ptr != begin + dot || width <= 0 ||
        height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

double distance(const QSize& size, const QSize& screen)
{
    const double shape = std::abs(double(size.width()) / size.height() - double(screen.width()) / screen.height());
    const double widthApart = size.width() - screen.width();
    return shape * shapeWeight + (widthApart >= 0 ? widthApart : -2 * widthApart);
}

// Lower is better; between equals the larger picture, which is scaled down.
std::pair<double, double> rank(const std::optional<QSize>& size, const std::optional<QSize>& screen)
{
    if (!size)
        return {std::numeric_limits<double>::max(), 0};
    const double area = double(size->width()) * size->height();
    if (!screen || screen->isEmpty())
        return {-area, 0};
    return {distance(*size, *screen), -area};
}

bool isPicture(const std::string& name)
{
    static const std::set<std::string, std::less<>> pictures{"png", "jpg", "jpeg", "webp", "svg", "svgz", "avif",
                                                             "jxl", "bmp"};
    const auto extension = pathExtension(name);
    return extension && pictures.contains(asciiLowercase(*extension));
}

std::vector<std::string> picturesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : folderEntries(folder).value_or(std::vector<std::string>{})) {
        if (isPicture(name) && isRegularFile(joinPath(folder, name)))
            names.push_back(name);
    }
    // The order a folder lists its names in is the file system's: sorted,
    // equal ranks always give the same picture.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> pictureIn(const std::string& folder, const std::optional<QSize>& screen)
{
    const auto name = bestFit(picturesIn(folder), screen);
    return name ? std::optional<std::string>(joinPath(folder, *name)) : std::nullopt;
}

} // namespace

std::optional<std::string> bestFit(const std::vector<std::string>& names, const std::optional<QSize>& screen)
{
    const auto best = std::min_element(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return rank(sizeInName(a), screen) < rank(sizeInName(b), screen);
    });
    return best == names.end() ? std::nullopt : std::optional<std::string>(*best);
}

std::optional<std::string> picture(const std::string& folder, const std::optional<QSize>& screen, bool dark)
{
    const std::string contents = joinPath(folder, "contents");
    if (dark) {
        if (auto found = pictureIn(joinPath(contents, "images_dark"), screen))
            return found;
    }
    return pictureIn(joinPath(contents, "images"), screen);
}

} // namespace qv::PlasmaWallpaperPackage
