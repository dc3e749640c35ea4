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

// A press near an edge or a corner resizes from there; anywhere else moves.
TEST(PreviewGeometry, EdgesAndCornersResizeTheFramelessWindow)
{
    const struct {
        double x, y;
        int edges;
    } cases[] = {
        {500, 300, 0},
        {2, 300, previewLeft},
        {997, 300, previewRight},
        {500, 1, previewTop},
        {500, 599, previewBottom},
        {1, 1, previewLeft | previewTop},
        {999, 599, previewRight | previewBottom},
        {998, 2, previewRight | previewTop},
        {6, 300, 0}, // the band ends 6 points in
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewResizeEdges(c.x, c.y, 1000, 600), c.edges) << c.x << ", " << c.y;
}

// The dragged side leads and the other follows, so either keeps the shape.
TEST(PreviewGeometry, AResizeByEitherSideKeepsTheScreensShape)
{
    const double aspect = 1512.0 / 982.0;
    const struct {
        const char* name;
        double width, height;
        int edges;
        PreviewSize shaped;
    } cases[] = {
        {"the right edge", 1200, 700, previewRight, {1200, 779}},
        {"the bottom edge", 1000, 800, previewBottom, {1232, 800}},
        {"the top edge", 1000, 500, previewTop, {770, 500}},
        {"a corner: the width leads", 1100, 900, previewRight | previewBottom, {1100, 714}},
        {"the window manager's own resize", 1300, 600, 0, {1300, 844}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewShapedSize(c.width, c.height, aspect, c.edges), c.shaped) << c.name;
}

} // namespace
} // namespace qv::test
