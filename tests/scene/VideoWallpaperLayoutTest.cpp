#include "scene/logic/VideoWallpaperLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using VideoWallpaperLayout::Planes;
using VideoWallpaperLayout::Rate;

void expectNear(const SceneRect& actual, const SceneRect& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 0.05) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.05) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.05) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.05) << what;
}

struct PlaneCase {
    const char* name;
    SceneSize natural;
    bool layered;
    SceneSize bounds;
    SceneRect fitted;
    SceneRect back;
};

TEST(VideoWallpaperLayout, PlanesFillTheBoundsCentredAndCropped)
{
    const PlaneCase cases[] = {
        // The layered movie's picture is its top half; the back plane shows
        // the whole frame, its matte half below the bounds.
        {"layered 2560x2880 in 1440x900", {2560, 2880}, true, {1440, 900}, {-80, 0, 1600, 900}, {-80, 0, 1600, 1800}},
        {"plain 1920x1080 in 1000x1000", {1920, 1080}, false, {1000, 1000}, {-388.9, 0, 1777.8, 1000},
         {-388.9, 0, 1777.8, 1000}},
        // Taller than the bounds: cropped at the top and the bottom.
        {"plain 1000x1000 in 1920x1080", {1000, 1000}, false, {1920, 1080}, {0, -420, 1920, 1920}, {0, -420, 1920, 1920}},
        {"same proportions", {64, 72}, true, {640, 360}, {0, 0, 640, 360}, {0, 0, 640, 720}},
    };
    for (const PlaneCase& c : cases) {
        const SceneSize picture = VideoWallpaperLayout::pictureSize(c.natural, c.layered);
        const auto planes = VideoWallpaperLayout::planes(picture, c.bounds, c.layered);
        ASSERT_TRUE(planes) << c.name;
        expectNear(planes->fitted, c.fitted, c.name);
        expectNear(planes->back, c.back, c.name);
    }
}

TEST(VideoWallpaperLayout, NoPlanesWithoutASizeOrAWidth)
{
    EXPECT_FALSE(VideoWallpaperLayout::planes({0, 0}, {1440, 900}, false)) << "size not known yet";
    EXPECT_FALSE(VideoWallpaperLayout::planes({1920, 0}, {1440, 900}, false));
    EXPECT_FALSE(VideoWallpaperLayout::planes({1920, 1080}, {0, 900}, true)) << "zero width";
    EXPECT_TRUE(VideoWallpaperLayout::planes({1920, 1080}, {1440, 0}, false)) << "a zero height still fills";
}

TEST(VideoWallpaperLayout, PlaysOnScreenOutsideLowPowerOnceTheSizeIsKnown)
{
    struct Case {
        bool onScreen;
        bool lowPower;
        SceneSize picture;
        Rate rate;
    };
    const Case cases[] = {
        {true, false, {1920, 1080}, Rate::play},
        {false, false, {1920, 1080}, Rate::pause},
        {true, true, {1920, 1080}, Rate::pause},
        {false, true, {0, 0}, Rate::pause},
        {true, false, {0, 0}, Rate::keep},
        // Only a size zero in both dimensions counts as unknown.
        {true, false, {1920, 0}, Rate::play},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoWallpaperLayout::rate(c.onScreen, c.lowPower, c.picture), c.rate)
            << c.onScreen << c.lowPower << c.picture.width << "x" << c.picture.height;
}

} // namespace
} // namespace qv
