#pragma once

#include "scene/logic/SceneGeometry.h"

#include <optional>
#include <vector>

// Where the recap card goes, in the desktop's coordinates: points, origin at
// the top left, y growing downwards.
namespace qv::RecapPlacement {

// A screen: its whole frame and the part that panels and docks leave free.
struct Screen {
    SceneRect frame;
    SceneRect visible;

    bool operator==(const Screen&) const = default;
};

// Without an anchor the card hangs this far under the top of the free area,
// this far from its right edge.
inline constexpr double topGap = 4;
inline constexpr double rightGap = 10;
// With an anchor, and at the bottom in every case, the card keeps this far
// inside the free area.
inline constexpr double inset = 6;

// The free area the card is placed in: with an anchor, that of the first
// screen holding the anchor's lower left corner; else, or when none holds
// it, that of the main screen; the zero rectangle without a main screen.
[[nodiscard]] SceneRect visibleFrame(const std::vector<Screen>& screens, const std::optional<Screen>& main,
                                     const std::optional<SceneRect>& anchor);

// The card's top left corner: near the top right corner of the free area,
// or left-aligned under the anchor; never below the free area's bottom, so
// a card taller than the area sticks out at the top.
[[nodiscard]] SceneOffset origin(const SceneRect& visible, SceneSize card, const std::optional<SceneRect>& anchor);

} // namespace qv::RecapPlacement
