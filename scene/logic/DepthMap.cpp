#include "scene/logic/DepthMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// One source pixel's share of a grid cell.
struct Share {
    int index = 0;
    double weight = 0;
};

// For each of the grid's cells along one axis, the source pixels it covers
// and how much of the cell each fills; the weights of a cell sum to 1. A
// picture smaller than the grid gives cells that lie within one or two pixels.
std::vector<std::vector<Share>> cellShares(int length)
{
    const double scale = static_cast<double>(length) / DepthMap::side;
    std::vector<std::vector<Share>> cells(DepthMap::side);
    for (int cell = 0; cell < DepthMap::side; ++cell) {
        const double start = cell * scale;
        const double end = start + scale;
        const int last = std::min(static_cast<int>(std::ceil(end)), length);
        for (int pixel = static_cast<int>(start); pixel < last; ++pixel) {
            const double overlap = std::min<double>(pixel + 1, end) - std::max<double>(pixel, start);
            if (overlap > 0)
                cells[cell].push_back({pixel, overlap / scale});
        }
    }
    return cells;
}

bool fits(size_t bufferSize, int width, int height, size_t stride)
{
    if (width <= 0 || height <= 0 || stride < static_cast<size_t>(width) || bufferSize < static_cast<size_t>(width))
        return false;
    // The last row needs only `width` bytes; the rows before it a full stride.
    const size_t rowsBefore = static_cast<size_t>(height) - 1;
    return rowsBefore == 0 || stride <= (bufferSize - width) / rowsBefore;
}

// Each source row squeezed to the grid's width.
std::vector<double> narrowed(std::span<const uint8_t> alpha, int width, int height, size_t stride)
{
    const auto columns = cellShares(width);
    std::vector<double> rows(static_cast<size_t>(height) * DepthMap::side);
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = alpha.data() + y * stride;
        for (int column = 0; column < DepthMap::side; ++column) {
            double sum = 0;
            for (const Share& share : columns[column])
                sum += share.weight * source[share.index];
            rows[static_cast<size_t>(y) * DepthMap::side + column] = sum;
        }
    }
    return rows;
}

} // namespace

std::optional<DepthMap> DepthMap::fromAlpha(std::span<const uint8_t> alpha, int width, int height, size_t stride)
{
    if (stride == 0 && width > 0)
        stride = static_cast<size_t>(width);
    if (!fits(alpha.size(), width, height, stride))
        return std::nullopt;
    const std::vector<double> rows = narrowed(alpha, width, height, stride);
    const auto cellRows = cellShares(height);
    DepthMap map;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            double sum = 0;
            for (const Share& share : cellRows[row])
                sum += share.weight * rows[static_cast<size_t>(share.index) * side + column];
            map.alpha[row * side + column] = static_cast<uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    map.imageSize = SceneSize{static_cast<double>(width), static_cast<double>(height)};
    return map;
}

double DepthMap::coverage(const SceneRect& rect, const SceneSize& view) const
{
    if (!(rect.width > 0) || !(rect.height > 0) || !(imageSize.width > 0) || !(imageSize.height > 0))
        return 0;
    const double scale = std::max(view.width / imageSize.width, view.height / imageSize.height);
    const double shownWidth = imageSize.width * scale;
    const double shownHeight = imageSize.height * scale;
    const double left = (view.width - shownWidth) / 2;
    const double top = (view.height - shownHeight) / 2;
    double sum = 0;
    for (int i = 0; i < sampleRows; ++i) {
        const double y = rect.y + rect.height * (i + 0.5) / sampleRows;
        const double v = (y - top) / shownHeight;
        if (!(v >= 0 && v < 1))
            continue;
        const int row = std::min(static_cast<int>(v * side), side - 1);
        for (int j = 0; j < sampleColumns; ++j) {
            const double x = rect.x + rect.width * (j + 0.5) / sampleColumns;
            const double u = (x - left) / shownWidth;
            if (u >= 0 && u < 1)
                sum += alpha[row * side + std::min(static_cast<int>(u * side), side - 1)] / 255.0;
        }
    }
    return sum / (sampleColumns * sampleRows);
}

} // namespace qv
