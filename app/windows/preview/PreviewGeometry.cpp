#include "app/windows/preview/PreviewGeometry.h"

#include <algorithm>
#include <cmath>

namespace qv {

PreviewGeometry previewGeometry(const std::optional<ScreenSize>& screen)
{
    const double w = screen ? screen->width : previewFallbackWidth;
    const double h = screen ? screen->height : previewFallbackHeight;
    const double visible = screen ? previewHeightShare * screen->visibleHeight : previewFallbackVisibleHeight;
    const double k = std::min(visible / h, std::min(previewMaximumWidth / w, 1.0));
    return {k * w, k * h, previewMinimumWidth, h * previewMinimumWidth / w, w / h};
}

int previewResizeEdges(double x, double y, double width, double height)
{
    int edges = 0;
    if (x < previewResizeBand)
        edges |= previewLeft;
    if (x >= width - previewResizeBand)
        edges |= previewRight;
    if (y < previewResizeBand)
        edges |= previewTop;
    if (y >= height - previewResizeBand)
        edges |= previewBottom;
    return edges;
}

PreviewSize previewShapedSize(double width, double height, double aspect, int edges)
{
    if (aspect <= 0 || width <= 0 || height <= 0)
        return {width, height};
    const bool heightLeads = (edges & (previewTop | previewBottom)) && !(edges & (previewLeft | previewRight));
    if (heightLeads)
        return {std::round(height * aspect), height};
    return {width, std::round(width / aspect)};
}

} // namespace qv
