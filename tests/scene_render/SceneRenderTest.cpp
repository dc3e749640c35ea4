// The scene drawn for real, on an X server of the test's own: which layers
// show, what the clock says, and where the clock goes against a cut-out.
#include "scene/logic/LockClock.h"
#include "tests/scene_render/SceneHarness.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

TEST(SceneRender, ClassicLayoutWithThePictureAndTheClockInFront)
{
    TempDir files;
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::image;
    appearance.imagePath = writePicture(files, "wall.png");
    SceneUnderTest scene(appearance);
    ASSERT_TRUE(scene.root());
    ASSERT_TRUE(runUntil([&] { return scene.wallpaper()->property("loaded").toBool(); }));

    EXPECT_EQ(scene.model()->property("layout").toString(), "classic");
    EXPECT_TRUE(scene.shows("wallpaperLayer"));
    EXPECT_TRUE(scene.shows("clockInFront"));
    EXPECT_FALSE(scene.shows("clockBehind"));
    EXPECT_FALSE(scene.shows("subjectCutout"));
    EXPECT_FALSE(scene.shows("sideShade"));
    const QImage picture = scene.wallpaper()->property("picture").value<QImage>();
    EXPECT_EQ(picture.size(), QSize(1280, 800)) << "the picture fills the scene";

    const QQuickItem* clock = scene.layer("clockInFront");
    EXPECT_EQ(clock->property("timeText").toString().toStdString(), LockClock::timeText(scene.clock.now()));
    EXPECT_EQ(clock->property("dateText").toString().toStdString(), LockClock::dateText(scene.clock.now()));
    EXPECT_DOUBLE_EQ(clock->property("s").toDouble(), 0.8);
}

TEST(SceneRender, ASideLayoutShowsItsShadeAndTheBigClock)
{
    BackgroundFile appearance;
    appearance.layout = SaverLayout::lyrics;
    appearance.mode = BackgroundFile::Mode::black;
    SceneUnderTest scene(appearance);
    ASSERT_TRUE(runUntil([&] {
        return scene.model()->property("layout").toString() == "lyrics" &&
               scene.model()->property("sceneHeight").toDouble() == 800;
    }));
    EXPECT_TRUE(scene.shows("sideShade"));
    EXPECT_TRUE(scene.shows("sideClock"));
    EXPECT_FALSE(scene.shows("clockInFront"));
    EXPECT_DOUBLE_EQ(scene.model()->property("topInset").toDouble(), 800 * 0.3);
}

// The own clock goes behind the wallpaper's subject only where the subject
// leaves it readable: a subject below the clock lets it go behind, one over it
// keeps it in front.
TEST(SceneRender, TheClockGoesBehindASubjectThatLeavesItReadable)
{
    struct Case {
        const char* name;
        double subjectTop, subjectBottom;
        bool behind;
    };
    const std::vector<Case> cases = {
        {"subject in the lower half", 0.55, 1.0, true},
        {"subject over the clock", 0.0, 0.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir files;
        BackgroundFile appearance;
        appearance.mode = BackgroundFile::Mode::image;
        appearance.imagePath = writePicture(files, "wall.png");
        appearance.ownClock = true;
        SceneUnderTest scene(appearance, std::pair{c.subjectTop, c.subjectBottom});
        ASSERT_FALSE(scene.sceneFeed->cutoutPath().isEmpty());
        // The depth map can arrive before the window has its size, and the
        // clock's place, hence what it covers, comes from the size.
        ASSERT_TRUE(runUntil([&] {
            return scene.model()->property("hasDepthMap").toBool() &&
                   scene.model()->property("sceneHeight").toDouble() == 800;
        }));
        EXPECT_EQ(scene.model()->property("clockBehind").toBool(), c.behind);
        EXPECT_EQ(scene.shows("clockBehind"), c.behind);
        EXPECT_EQ(scene.shows("subjectCutout"), c.behind);
        EXPECT_EQ(scene.shows("clockInFront"), !c.behind);
    }
}

} // namespace
} // namespace qv::test
