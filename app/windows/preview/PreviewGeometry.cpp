#include "app/windows/preview/PreviewGeometry.h"

#include <algorithm>

namespace qv {

PreviewGeometry previewGeometry(const std::optional<ScreenSize>& screen)
{
    const double w = screen ? screen->width : previewFallbackWidth;
    const double h = screen ? screen->height : previewFallbackHeight;
    const double visible = screen ? previewHeightShare * screen->visibleHeight : previewFallbackVisibleHeight;
    const double k = std::min(visible / h, std::min(previewMaximumWidth / w, 1.0));
    return {k * w, k * h, previewMinimumWidth, h * previewMinimumWidth / w, w / h};
}

} // namespace qv
