#include "app/windows/recap/RecapPlacement.h"

#include <algorithm>

namespace qv::RecapPlacement {

namespace {

double right(const SceneRect& r)
{
    return r.x + r.width;
}

double bottom(const SceneRect& r)
{
    return r.y + r.height;
}

// The card hangs from the point, so a point on a screen's lower edge belongs
// to that screen and one on its upper edge to the screen above.
bool holds(const SceneRect& frame, double x, double y)
{
    return x >= frame.x && x < right(frame) && y > frame.y && y <= bottom(frame);
}

} // namespace

SceneRect visibleFrame(const std::vector<Screen>& screens, const std::optional<Screen>& main,
                       const std::optional<SceneRect>& anchor)
{
    if (anchor) {
        const auto found = std::find_if(screens.begin(), screens.end(), [&](const Screen& screen) {
            return holds(screen.frame, anchor->x, bottom(*anchor));
        });
        if (found != screens.end())
            return found->visible;
    }
    return main ? main->visible : SceneRect{};
}

SceneOffset origin(const SceneRect& visible, SceneSize card, const std::optional<SceneRect>& anchor)
{
    double x = right(visible) - card.width - rightGap;
    double top = visible.y + topGap;
    if (anchor) {
        // The right bound wins when the area is narrower than the card.
        x = std::min(std::max(anchor->x, visible.x + inset), right(visible) - card.width - inset);
        top = bottom(*anchor) + topGap;
    }
    return {x, std::min(top, bottom(visible) - inset - card.height)};
}

} // namespace qv::RecapPlacement
