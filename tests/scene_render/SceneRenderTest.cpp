// The scene drawn for real, on an X server of the test's own: which layers
// show, what the clock says, and where the clock goes against a cut-out.
#include "app/linux/GnomeClockFormat.h"
#include "scene/logic/LockClock.h"
#include "tests/scene_render/SceneHarness.h"
#include "tests/support/OwnGSettings.h"
#include "tests/support/ScopedEnv.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv::test {
namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";

// A picture of the user's own as the wallpaper.
BackgroundFile withPicture(const TempDir& files)
{
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::image;
    appearance.imagePath = writePicture(files, "wall.png");
    return appearance;
}

TEST(SceneRender, ClassicLayoutWithThePictureAndTheClockInFront)
{
    TempDir files;
    SceneUnderTest scene(withPicture(files));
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

// The bottom shade is clipped to the lower half, where it darkens the
// picture: whatever its clip cuts off was clear, at an even and an odd size.
TEST(SceneRender, TheBottomShadesClipCutsOffNothingItDraws)
{
    TempDir files;
    SceneUnderTest scene(withPicture(files));
    ASSERT_TRUE(runUntil([&] { return scene.wallpaper()->property("loaded").toBool(); }));
    QQuickItem* clip = scene.layer("bottomShade");
    ASSERT_TRUE(clip);
    for (const QSize size : {QSize(1280, 800), QSize(1281, 721)}) {
        SCOPED_TRACE(size.height());
        scene.view.resize(size);
        ASSERT_TRUE(runUntil([&] { return scene.model()->property("sceneHeight").toDouble() == size.height(); }));
        EXPECT_GT(clip->y(), 0);
        const QImage clipped = scene.view.grabWindow();
        clip->setClip(false);
        const QImage whole = scene.view.grabWindow();
        clip->setClip(true);
        ASSERT_EQ(clipped.size(), whole.size());
        EXPECT_TRUE(clipped == whole);
        // The shade shows: the bottom is darker than the top.
        EXPECT_LT(qGray(clipped.pixel(2, clipped.height() - 2)), qGray(clipped.pixel(2, 2)));
    }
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
        BackgroundFile appearance = withPicture(files);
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

// The width of what the clock's time draws: the columns of the lower part of
// the clock (below the date line) that hold a light pixel.
int drawnTimeWidth(SceneUnderTest& scene)
{
    const QImage shot = scene.view.grabWindow();
    const QQuickItem* clock = scene.layer("clockInFront");
    const QRect box = clock->mapRectToScene(clock->boundingRect()).toAlignedRect().intersected(shot.rect());
    int left = box.right();
    int right = box.left();
    for (int y = box.top() + box.height() * 45 / 100; y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (shot.pixelColor(x, y).lightness() > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return std::max(0, right - left + 1);
}

// GNOME's clock-format switched to 24 hours while the scene runs: at the next
// minute the clock reads 20:05, where the 12-hour locale would say 8:05.
TEST(SceneRender, TheClockFollowsGnomesClockFormatAtTheNextMinute)
{
    const ScopedEnv locale("LC_ALL", "en_US.UTF-8");
    const ScopedEnv zone("TZ", "UTC");
    OwnGSettings::instance().setText(interfaceSchema, "clock-format", "12h");
    setHourCycleReader(GnomeClockFormat::hourCycle);
    // The other tests of this process count hours by the locale alone.
    struct Restore {
        ~Restore()
        {
            setHourCycleReader({});
            OwnGSettings::instance().reset(interfaceSchema, "clock-format");
        }
    } restore;
    constexpr double eightOFive = 1709669100; // Tuesday 2024-03-05, 20:05 UTC

    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::black;
    SceneUnderTest scene(SceneSetup{.appearance = appearance, .start = eightOFive - 0.5});
    ASSERT_TRUE(scene.root());
    const auto time = [&] { return scene.layer("clockInFront")->property("timeText").toString(); };
    ASSERT_TRUE(runUntil([&] { return time() == "8:04" && drawnTimeWidth(scene) > 0; })) << time().toStdString();
    const int twelveHourWidth = drawnTimeWidth(scene);

    OwnGSettings::instance().setText(interfaceSchema, "clock-format", "24h");
    scene.clock.set(eightOFive + 0.5);
    EXPECT_TRUE(runUntil([&] { return time() == "20:05"; })) << time().toStdString();
    EXPECT_EQ(scene.model()->property("timeText").toString(), "20:05");
    // Two digits more on screen than "8:04" had: the picture shows the new text.
    EXPECT_TRUE(runUntil([&] { return drawnTimeWidth(scene) > twelveHourWidth * 11 / 10; }))
        << drawnTimeWidth(scene) << " against " << twelveHourWidth;
}

} // namespace
} // namespace qv::test
