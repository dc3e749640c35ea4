// The layout cards' miniatures: every shape inside the sketch, and the one
// bright element that tells the layouts apart (the current lyric line, the
// queue's next row) standing out.
#include "app/windows/settings/LayoutSketch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

TEST(LayoutSketch, ShapesStayInsideTheSketch)
{
    for (SaverLayout layout : {SaverLayout::classic, SaverLayout::lyrics, SaverLayout::queue}) {
        const std::vector<SketchShape> shapes = sketchShapes(layout);
        EXPECT_FALSE(shapes.empty());
        for (const SketchShape& shape : shapes) {
            EXPECT_TRUE(QRectF(0, 0, 1, 1).contains(shape.frame)) << int(layout);
            EXPECT_GT(shape.opacity, 0);
            EXPECT_LE(shape.opacity, 1);
        }
    }
}

TEST(LayoutSketch, TheSideLayoutsShareThePlayerAndDifferOnTheRight)
{
    const auto right = [](SaverLayout layout) {
        std::vector<SketchShape> shapes = sketchShapes(layout);
        std::erase_if(shapes, [](const SketchShape& s) { return s.frame.x() < 0.5; });
        return shapes;
    };
    const std::vector<SketchShape> lyrics = right(SaverLayout::lyrics);
    ASSERT_EQ(lyrics.size(), 5u);
    const auto brightest = std::max_element(lyrics.begin(), lyrics.end(),
                                            [](auto& a, auto& b) { return a.opacity < b.opacity; });
    EXPECT_EQ(brightest - lyrics.begin(), 2) << "the middle line is the current one";

    const std::vector<SketchShape> queue = right(SaverLayout::queue);
    ASSERT_EQ(queue.size(), 12u) << "four rows of plate, artwork and title";
    EXPECT_GT(queue[0].opacity, queue[3].opacity) << "the next row is highlighted";
    for (size_t row = 1; row < 4; ++row)
        EXPECT_GT(queue[row * 3].frame.y(), queue[(row - 1) * 3].frame.bottom()) << "rows do not overlap";
}

} // namespace
} // namespace qv
