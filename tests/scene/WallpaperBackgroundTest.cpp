#include "scene/logic/WallpaperBackground.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv {
namespace {

using WallpaperBackground::Layer;
using WallpaperBackground::Load;

struct PathCase {
    std::optional<std::string> path;
    bool pictureLoaded;
    Layer layer;
    Load load;
};

class WallpaperChoiceTest : public testing::TestWithParam<PathCase> {};

TEST_P(WallpaperChoiceTest, LayerAndLoad)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(WallpaperBackground::layer(c.path, c.pictureLoaded), c.layer) << c.path.value_or("(none)");
    EXPECT_EQ(WallpaperBackground::load(c.path), c.load) << c.path.value_or("(none)");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WallpaperChoiceTest,
    testing::Values(PathCase{std::nullopt, false, Layer::none, Load::none},
                    // A change to no path fades the last picture out rather than cutting it.
                    PathCase{std::nullopt, true, Layer::picture, Load::none},
                    PathCase{"/p/hill.jpg", false, Layer::none, Load::pictureFile},
                    PathCase{"/p/hill.jpg", true, Layer::picture, Load::pictureFile},
                    PathCase{"/p/hill.webp", true, Layer::picture, Load::pictureFile},
                    PathCase{"/p/notes.txt", false, Layer::none, Load::pictureFile},
                    // A video plays at once; its poster only feeds the side shade.
                    PathCase{"/p/sea.mov", false, Layer::video, Load::videoPoster},
                    PathCase{"/p/sea.MP4", true, Layer::video, Load::videoPoster},
                    PathCase{"/p/sea.m4v", false, Layer::video, Load::videoPoster},
                    PathCase{"/p/mov", false, Layer::none, Load::pictureFile},
                    PathCase{"/p.mov/hill", false, Layer::none, Load::pictureFile}));

TEST(WallpaperBackgroundTest, BlurredCopyNeedsTheSideShadeAndAPicture)
{
    EXPECT_TRUE(WallpaperBackground::drawsBlurredCopy(true, true));
    EXPECT_FALSE(WallpaperBackground::drawsBlurredCopy(true, false));
    EXPECT_FALSE(WallpaperBackground::drawsBlurredCopy(false, true));
}

} // namespace
} // namespace qv
