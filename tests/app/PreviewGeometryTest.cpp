#include "app/windows/preview/PreviewGeometry.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(PreviewGeometry, FirstAndMinimumSizeFollowTheMainScreen)
{
    struct Case {
        const char* name;
        std::optional<ScreenSize> screen;
        double width, height, minimumHeight;
    };
    const std::vector<Case> cases = {
        {"laptop: the visible height binds", ScreenSize{1512, 982, 944}, 1235.5, 802.4, 415.7},
        {"5K: the 1280-point limit binds", ScreenSize{5120, 2880, 2855}, 1280, 720, 360},
        {"1280 × 800", ScreenSize{1280, 800, 775}, 1054.0, 658.8, 400},
        {"no main screen", std::nullopt, 1083.7, 703.8, 415.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewGeometry g = previewGeometry(c.screen);
        EXPECT_NEAR(g.width, c.width, 0.1);
        EXPECT_NEAR(g.height, c.height, 0.1);
        EXPECT_EQ(g.minimumWidth, 640);
        EXPECT_NEAR(g.minimumHeight, c.minimumHeight, 0.1);
        EXPECT_NEAR(g.width / g.height, g.aspect, 1e-9);
    }
}

} // namespace
} // namespace qv::test
