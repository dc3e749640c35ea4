#include "scene/logic/TitleFrame.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const SceneRect measured{90, 600, 500, 80};

TEST(TitleFrameTest, StoresOnlyChanges)
{
    TitleFrame title;
    EXPECT_TRUE(title.frame().isZero());
    EXPECT_TRUE(title.report(measured));
    EXPECT_FALSE(title.report(measured));
    EXPECT_EQ(title.frame(), measured);
}

struct LayoutCase {
    const char* name;
    std::vector<SaverLayout> layouts; // seen in this order, after the title was measured
    bool kept;
};

class TitleFrameLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Only a turn to the classic layout forgets the title, so that coming back to
// a side layout draws it in front until it is measured again.
TEST_P(TitleFrameLayoutTest, ResetOnTheTurnToClassic)
{
    const LayoutCase& c = GetParam();
    TitleFrame title;
    title.report(measured);
    for (SaverLayout layout : c.layouts)
        title.layoutIs(layout);
    EXPECT_EQ(title.frame().isZero(), !c.kept) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Turns, TitleFrameLayoutTest,
    testing::Values(LayoutCase{"coming on screen in classic", {SaverLayout::classic}, true},
                    LayoutCase{"staying classic", {SaverLayout::classic, SaverLayout::classic}, true},
                    LayoutCase{"lyrics to classic", {SaverLayout::lyrics, SaverLayout::classic}, false},
                    LayoutCase{"queue to classic and back", {SaverLayout::queue, SaverLayout::classic, SaverLayout::queue}, false},
                    LayoutCase{"lyrics to queue", {SaverLayout::lyrics, SaverLayout::queue}, true},
                    LayoutCase{"classic to lyrics", {SaverLayout::classic, SaverLayout::lyrics}, true}));

TEST(TitleFrameTest, ResetSaysWhetherAnythingChanged)
{
    TitleFrame title;
    EXPECT_FALSE(title.layoutIs(SaverLayout::lyrics));
    EXPECT_FALSE(title.layoutIs(SaverLayout::classic)); // nothing measured yet
    title.layoutIs(SaverLayout::lyrics);
    title.report(measured);
    EXPECT_TRUE(title.layoutIs(SaverLayout::classic));
    EXPECT_TRUE(title.report(measured));
}

} // namespace
} // namespace qv
