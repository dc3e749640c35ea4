#include "scene/logic/DepthMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qv {
namespace {

// A cut-out's alpha channel drawn by a function of the pixel position.
std::vector<uint8_t> cutout(int width, int height, const std::function<uint8_t(int x, int y)>& alpha)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = alpha(x, y);
    return pixels;
}

DepthMap mapOf(int width, int height, const std::function<uint8_t(int x, int y)>& alpha)
{
    const std::vector<uint8_t> pixels = cutout(width, height, alpha);
    const auto map = DepthMap::fromAlpha(pixels, width, height);
    EXPECT_TRUE(map.has_value());
    return map.value_or(DepthMap{});
}

// A map made directly on the grid, for coverage alone.
DepthMap gridOf(SceneSize imageSize, const std::function<uint8_t(int column, int row)>& alpha)
{
    DepthMap map;
    map.imageSize = imageSize;
    for (int row = 0; row < DepthMap::side; ++row)
        for (int column = 0; column < DepthMap::side; ++column)
            map.alpha[row * DepthMap::side + column] = alpha(column, row);
    return map;
}

uint8_t cell(const DepthMap& map, int column, int row)
{
    return map.alpha[row * DepthMap::side + column];
}

// A table case's name as a test name: its words joined by underscores.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

TEST(DepthMapInitTest, KeepsThePictureSizeAndRowOrder)
{
    // Opaque top quarter: row 0 of the map is the picture's top.
    const DepthMap map = mapOf(300, 200, [](int, int y) { return y < 50 ? 255 : 0; });
    EXPECT_EQ(map.imageSize, (SceneSize{300, 200}));
    EXPECT_EQ(cell(map, 0, 0), 255);
    EXPECT_EQ(cell(map, 63, 15), 255);
    EXPECT_EQ(cell(map, 0, 16), 0);
    EXPECT_EQ(cell(map, 63, 63), 0);
}

struct CellCase {
    const char* name;
    int width;
    int height;
    std::function<uint8_t(int, int)> alpha;
    int column;
    int row;
    uint8_t expected;
};

class DepthMapCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(DepthMapCellTest, MeanOpacityOfTheCoveredPixels)
{
    const CellCase& c = GetParam();
    EXPECT_EQ(cell(mapOf(c.width, c.height, c.alpha), c.column, c.row), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DepthMapCellTest,
    testing::Values(
        CellCase{"opaque", 1000, 700, [](int, int) { return 255; }, 40, 20, 255},
        CellCase{"transparent", 1000, 700, [](int, int) { return 0; }, 40, 20, 0},
        // Each cell of a 128-wide picture is two pixels: one opaque, one clear.
        CellCase{"stripes", 128, 64, [](int x, int) { return x % 2 ? 0 : 255; }, 10, 5, 128},
        // A 3-pixel row stretched over 64 cells: cell 21 lies a third in the first pixel.
        CellCase{"straddling", 3, 1, [](int x, int) { return x == 0 ? 255 : 0; }, 21, 0, 85},
        CellCase{"inside one pixel", 3, 1, [](int x, int) { return x == 0 ? 255 : 0; }, 20, 0, 255},
        CellCase{"next pixel", 3, 1, [](int x, int) { return x == 0 ? 255 : 0; }, 22, 0, 0},
        CellCase{"one pixel", 1, 1, [](int, int) { return 200; }, 63, 63, 200},
        CellCase{"checker top left", 2, 2, [](int x, int y) { return (x + y) % 2 ? 0 : 255; }, 31, 31, 255},
        CellCase{"checker top right", 2, 2, [](int x, int y) { return (x + y) % 2 ? 0 : 255; }, 32, 31, 0},
        // A tall picture: each cell averages ten rows of which the first is opaque.
        CellCase{"tall", 64, 640, [](int, int y) { return y % 10 ? 0 : 255; }, 7, 7, 26}),
    caseName<CellCase>);

TEST(DepthMapInitTest, RowsAfterTheStrideIgnorePadding)
{
    // Two rows of 3 pixels, padded to 4 bytes with opaque junk.
    const std::vector<uint8_t> pixels{0, 0, 0, 255, 0, 0, 0, 255};
    const auto map = DepthMap::fromAlpha(pixels, 3, 2, 4);
    ASSERT_TRUE(map);
    for (uint8_t value : map->alpha)
        ASSERT_EQ(value, 0);
    // The last row needs no padding after it.
    EXPECT_TRUE(DepthMap::fromAlpha(std::span(pixels).first(7), 3, 2, 4));
}

TEST(DepthMapInitTest, BadBuffersGiveNoMap)
{
    const std::vector<uint8_t> pixels(100, 255);
    EXPECT_FALSE(DepthMap::fromAlpha(pixels, 0, 10));
    EXPECT_FALSE(DepthMap::fromAlpha(pixels, 10, 0));
    EXPECT_FALSE(DepthMap::fromAlpha(pixels, -10, 10));
    EXPECT_FALSE(DepthMap::fromAlpha(pixels, 10, -10));
    EXPECT_FALSE(DepthMap::fromAlpha(pixels, 10, 11));          // one row short
    EXPECT_FALSE(DepthMap::fromAlpha(pixels, 10, 5, 9));        // stride under the width
    EXPECT_FALSE(DepthMap::fromAlpha(pixels, 10, 10, 11));      // stride runs past the end
    EXPECT_FALSE(DepthMap::fromAlpha({}, 1, 1));
    // A stride that would overflow the size arithmetic.
    EXPECT_FALSE(DepthMap::fromAlpha(pixels, 10, 3, std::numeric_limits<size_t>::max() / 2));
    EXPECT_TRUE(DepthMap::fromAlpha(pixels, 10, 10));
}

const SceneSize screen{1000, 1000};

struct CoverageCase {
    const char* name;
    SceneSize imageSize;
    std::function<uint8_t(int, int)> alpha;
    SceneRect rect;
    SceneSize view;
    double expected;
};

class CoverageTest : public testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTest, MeanOpacityOverTheRectangle)
{
    const CoverageCase& c = GetParam();
    EXPECT_NEAR(gridOf(c.imageSize, c.alpha).coverage(c.rect, c.view), c.expected, 1e-12) << c.name;
}

const auto opaque = [](int, int) -> uint8_t { return 255; };
const auto transparent = [](int, int) -> uint8_t { return 0; };
// The picture's left quarter (grid columns 0 to 15) is the subject.
const auto leftQuarter = [](int column, int) -> uint8_t { return column < 16 ? 255 : 0; };
// Only grid columns 16 to 19 are the subject.
const auto fromQuarter = [](int column, int) -> uint8_t { return column >= 16 && column < 20 ? 255 : 0; };
const auto leftHalf = [](int column, int) -> uint8_t { return column < 32 ? 255 : 0; };

INSTANTIATE_TEST_SUITE_P(
    Rectangles, CoverageTest,
    testing::Values(
        CoverageCase{"opaque covers all", {800, 600}, opaque, {100, 100, 300, 200}, screen, 1.0},
        CoverageCase{"opaque whole screen", {800, 600}, opaque, {0, 0, 1000, 1000}, screen, 1.0},
        CoverageCase{"transparent", {800, 600}, transparent, {100, 100, 300, 200}, screen, 0.0},
        // Half the sample columns fall right of the screen, outside the picture.
        CoverageCase{"half outside", {1000, 1000}, opaque, {500, 0, 1000, 100}, screen, 0.5},
        CoverageCase{"wholly outside", {1000, 1000}, opaque, {1000, 0, 100, 100}, screen, 0.0},
        CoverageCase{"above", {1000, 1000}, opaque, {0, -200, 100, 100}, screen, 0.0},
        CoverageCase{"empty width", {1000, 1000}, opaque, {10, 10, 0, 100}, screen, 0.0},
        CoverageCase{"empty height", {1000, 1000}, opaque, {10, 10, 100, 0}, screen, 0.0},
        CoverageCase{"negative width", {1000, 1000}, opaque, {10, 10, -50, 100}, screen, 0.0},
        CoverageCase{"zero rectangle", {1000, 1000}, opaque, {}, screen, 0.0},
        CoverageCase{"picture without width", {0, 1000}, opaque, {10, 10, 100, 100}, screen, 0.0},
        CoverageCase{"picture without height", {1000, 0}, opaque, {10, 10, 100, 100}, screen, 0.0},
        CoverageCase{"view without size", {1000, 1000}, opaque, {10, 10, 100, 100}, {0, 0}, 0.0},
        // A 2000 × 1000 picture on a square scene loses 500 points on each
        // side: the scene's left edge shows the picture from a quarter across.
        CoverageCase{"cropped left edge misses the left quarter", {2000, 1000}, leftQuarter, {0, 0, 100, 1000}, screen, 0.0},
        CoverageCase{"cropped left edge shows the second quarter", {2000, 1000}, fromQuarter, {0, 0, 100, 1000}, screen, 1.0},
        // A 2:1 picture squeezed into the square grid is stretched back out.
        CoverageCase{"squeezed left half", {2000, 1000}, leftHalf, {0, 0, 1000, 500}, {2000, 1000}, 1.0},
        CoverageCase{"squeezed right half", {2000, 1000}, leftHalf, {1000, 0, 1000, 500}, {2000, 1000}, 0.0},
        // Uniform opacity reads as its fraction of 255.
        CoverageCase{"uniform", {1000, 1000}, [](int, int) -> uint8_t { return 51; }, {0, 0, 500, 500}, screen, 0.2}),
    caseName<CoverageCase>);

// The whole road: a generated cut-out with the subject standing in the lower
// right, asked about a rectangle on it, one beside it and one across its edge.
TEST(DepthMapTest, GeneratedCutout)
{
    const DepthMap map = mapOf(400, 300, [](int x, int y) { return x >= 200 && y >= 150 ? 255 : 0; });
    const SceneSize view{800, 600};
    EXPECT_DOUBLE_EQ(map.coverage({450, 350, 300, 200}, view), 1.0);
    EXPECT_DOUBLE_EQ(map.coverage({50, 50, 300, 200}, view), 0.0);
    EXPECT_DOUBLE_EQ(map.coverage({200, 300, 400, 200}, view), 0.5);
}

} // namespace
} // namespace qv
