// Turning stored frames upright and fitting sizes into a box.
#include "media/Orientation.h"

#include <gtest/gtest.h>

#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

namespace qv {
namespace {

TEST(OrientationTest, DisplayMatricesGiveClockwiseQuarterTurns)
{
    // A phone's portrait video asks for a quarter turn clockwise (FFmpeg's
    // tools print it as a rotation of -90 degrees, counter-clockwise).
    const struct {
        double clockwise;
        int quarterTurns;
    } cases[] = {{0, 0}, {90, 1}, {180, 2}, {-180, 2}, {-90, 3}, {270, 3}, {84, 1}, {44, 0}, {46, 1}, {-46, 3}};
    for (const auto& c : cases) {
        int32_t matrix[9];
        av_display_rotation_set(matrix, c.clockwise);
        EXPECT_EQ(Orientation::fromDisplayMatrix(matrix).quarterTurns, c.quarterTurns) << c.clockwise;
    }
    EXPECT_EQ(Orientation::fromDisplayMatrix(nullptr).quarterTurns, 0);
    const int32_t degenerate[9] = {};
    EXPECT_EQ(Orientation::fromDisplayMatrix(degenerate).quarterTurns, 0);
}

TEST(OrientationTest, AnOrientationSurvivesItsDisplayMatrix)
{
    for (int turns = 0; turns < 4; ++turns) {
        int32_t matrix[9];
        Orientation{turns}.toDisplayMatrix(matrix);
        EXPECT_EQ(Orientation::fromDisplayMatrix(matrix).quarterTurns, turns);
    }
}

// A 3 x 2 frame with a marked top-left pixel: where the mark lands and the
// size the frame takes.
TEST(OrientationTest, TurningMovesTheTopLeftCornerClockwise)
{
    RgbaFrame frame(3, 2, 0.25);
    frame.at(0, 0)[0] = 255;
    const struct {
        int turns;
        FrameSize size;
        int markX;
        int markY;
    } cases[] = {{0, {3, 2}, 0, 0}, {1, {2, 3}, 1, 0}, {2, {3, 2}, 2, 1}, {3, {2, 3}, 0, 2}};
    for (const auto& c : cases) {
        const RgbaFrame out = turned(frame, {c.turns});
        ASSERT_EQ((FrameSize{out.width, out.height}), c.size) << c.turns;
        EXPECT_EQ(out.time, 0.25);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                EXPECT_EQ(out.at(x, y)[0], x == c.markX && y == c.markY ? 255 : 0) << c.turns << ": " << x << "," << y;
        EXPECT_EQ(Orientation{c.turns}.upright({3, 2}), c.size);
    }
}

TEST(OrientationTest, FittingOnlyEverMakesSmallerAndKeepsProportions)
{
    const struct {
        FrameSize size;
        FrameSize fitted;
    } cases[] = {
        {{1920, 1080}, {1280, 720}}, {{1080, 1920}, {720, 1280}}, {{800, 600}, {800, 600}},
        {{1280, 1280}, {1280, 1280}}, {{2560, 2560}, {1280, 1280}}, {{4000, 10}, {1280, 3}},
        {{10, 100000}, {1, 1280}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fittedWithin(c.size, {1280, 1280}), c.fitted) << c.size.width << "x" << c.size.height;
}

} // namespace
} // namespace qv
