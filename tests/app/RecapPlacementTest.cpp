// Where the recap card goes, in desktop coordinates (y grows downwards): near
// the top right corner of the free area, or under an anchor, and never below
// the free area's bottom.
#include "app/windows/recap/RecapPlacement.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using RecapPlacement::Screen;

TEST(RecapPlacement, Origin)
{
    struct Case {
        const char* name;
        SceneRect visible;
        SceneSize card;
        std::optional<SceneRect> anchor;
        SceneOffset origin;
    };
    const std::vector<Case> cases = {
        // (1172, 740) counted from the bottom of a 944-point free area.
        {"laptop, no anchor", {0, 0, 1512, 944}, {330, 200}, std::nullopt, {1172, 4}},
        {"under a top panel", {0, 32, 1920, 1048}, {330, 260}, std::nullopt, {1580, 36}},
        {"beside a left dock", {72, 0, 1848, 1080}, {330, 260}, std::nullopt, {1580, 4}},
        {"second screen to the right", {1920, 0, 2560, 1400}, {330, 300}, std::nullopt, {4140, 4}},
        {"screen above the primary", {0, -1080, 1920, 1080}, {330, 300}, std::nullopt, {1580, -1076}},
        {"taller than the free area", {0, 0, 1512, 944}, {330, 1000}, std::nullopt, {1172, -62}},
        {"exactly fits with the gaps", {0, 0, 1512, 944}, {330, 934}, std::nullopt, {1172, 4}},
        {"one point too tall", {0, 0, 1512, 944}, {330, 935}, std::nullopt, {1172, 3}},
        {"no screen", {}, {330, 200}, std::nullopt, {-340, -206}},
        {"under an anchor", {0, 0, 1512, 944}, {330, 200}, SceneRect{100, 30, 40, 20}, {100, 54}},
        {"anchor near the left edge", {0, 0, 1512, 944}, {330, 200}, SceneRect{2, 30, 40, 20}, {6, 54}},
        {"anchor near the right edge", {0, 0, 1512, 944}, {330, 200}, SceneRect{1400, 30, 40, 20}, {1176, 54}},
        {"anchor on a free area further right", {1920, 0, 1280, 800}, {330, 200}, SceneRect{1800, 30, 40, 20},
         {1926, 54}},
        {"area narrower than the card: the right bound wins", {0, 0, 300, 944}, {330, 200},
         SceneRect{100, 30, 40, 20}, {-36, 54}},
        {"anchor low on the screen", {0, 0, 1512, 944}, {330, 200}, SceneRect{100, 860, 40, 40}, {100, 738}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SceneOffset at = RecapPlacement::origin(c.visible, c.card, c.anchor);
        EXPECT_DOUBLE_EQ(at.x, c.origin.x);
        EXPECT_DOUBLE_EQ(at.y, c.origin.y);
    }
}

TEST(RecapPlacement, FreeAreaOfTheAnchorsScreenElseTheMainScreen)
{
    const Screen left{{0, 0, 1920, 1080}, {0, 32, 1920, 1048}};
    const Screen right{{1920, 0, 2560, 1440}, {1920, 0, 2560, 1400}};
    const std::vector<Screen> both{left, right};
    struct Case {
        const char* name;
        std::vector<Screen> screens;
        std::optional<Screen> main;
        std::optional<SceneRect> anchor;
        SceneRect visible;
    };
    const std::vector<Case> cases = {
        {"no anchor: the main screen", both, right, std::nullopt, right.visible},
        {"anchor on the left screen", both, right, SceneRect{100, 10, 50, 20}, left.visible},
        {"anchor on the right screen", both, left, SceneRect{2000, 10, 50, 20}, right.visible},
        // The lower left corner decides, not the top left.
        {"top on the left screen, lower edge below it", both, right, SceneRect{100, 1070, 50, 20}, right.visible},
        {"lower edge on the left screen's bottom", both, right, SceneRect{100, 1060, 50, 20}, left.visible},
        {"lower edge on the left screen's top", both, right, SceneRect{100, -20, 50, 20}, right.visible},
        {"anchor off every screen", both, left, SceneRect{-500, -500, 50, 20}, left.visible},
        {"no main screen", {}, std::nullopt, std::nullopt, SceneRect{}},
        {"anchor off every screen, no main screen", both, std::nullopt, SceneRect{-500, -500, 50, 20}, SceneRect{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecapPlacement::visibleFrame(c.screens, c.main, c.anchor), c.visible);
    }
}

} // namespace
} // namespace qv::test
