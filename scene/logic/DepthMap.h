#pragma once

#include "scene/logic/SceneGeometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qv {

// A small summary of the wallpaper subject's cut-out: its opacity on a
// 64 × 64 grid, row 0 at the top, and the cut-out's pixel size. Fixed at
// 4 KiB whatever the picture, so the scene can ask for coverage on every
// evaluation.
struct DepthMap {
    static constexpr int side = 64;
    // Coverage samples the cell centres of this grid over the rectangle.
    static constexpr int sampleColumns = 16;
    static constexpr int sampleRows = 8;

    std::array<uint8_t, side * side> alpha{};
    SceneSize imageSize;

    bool operator==(const DepthMap&) const = default;

    // The map of a cut-out's alpha channel: `height` rows of `width` bytes,
    // each row starting `stride` bytes after the previous one (0: `width`).
    // The picture is squeezed into the grid whatever its aspect ratio, each
    // cell the mean opacity of the pixels it covers. Nothing when the size is
    // empty or the buffer is too short for it.
    [[nodiscard]] static std::optional<DepthMap> fromAlpha(std::span<const uint8_t> alpha, int width, int height,
                                                          size_t stride = 0);

    // The mean opacity of the subject over `rect`, from 0 to 1, with the
    // picture drawn over `view` as the wallpaper is: scaled to fill, centred,
    // cropped. Samples that fall outside the picture count as 0. An empty
    // rectangle or picture gives 0.
    [[nodiscard]] double coverage(const SceneRect& rect, const SceneSize& view) const;
};

} // namespace qv
