// The scene with a video wallpaper, whichever renderer its program chose:
// the software one draws the frames as pictures, OpenGL through a
// VideoOutput and the matte shader.
#include "core/store/AppearanceFile.h"
#include "scene/qt/video/VideoWallpaperView.h"
#include "tests/scene_render/SceneHarness.h"
#include "tests/support/VideoClips.h"
#include "tests/support/WindowPictures.h"

#include <QImage>

#include <cmath>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

BackgroundFile wallpaper(const std::string& path, bool ownClock = false)
{
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::image;
    appearance.imagePath = path;
    appearance.ownClock = ownClock;
    return appearance;
}

VideoWallpaperView* videoOf(const SceneUnderTest& scene)
{
    return scene.root()->findChild<VideoWallpaperView*>("videoWallpaperView");
}

// Asking the player at every turn of the event loop slows it down.
bool within(const std::function<bool()>& done)
{
    return runUntilAskingEvery(50, done);
}

bool playing(const SceneUnderTest& scene)
{
    const VideoWallpaperView* video = videoOf(scene);
    return video && video->playing() && video->player().position() > 200;
}

// The clip's disc in a 1280 × 800 scene: a 320 × 180 picture filling it is
// scaled by 4.44, so the disc of radius 54 is 240 points round the centre.
constexpr QPoint discCentre{640, 400};
constexpr double discRadius = 240;

bool onDisc(QPoint p, double margin)
{
    return std::hypot(p.x() - discCentre.x(), p.y() - discCentre.y()) < discRadius - margin;
}

bool isOrange(QColor c)
{
    return c.red() > 170 && c.green() > 90 && c.green() < 180 && c.blue() < 90;
}

// Whether the window comes to show the clip's disc at the point. A playing
// player's frames reach the window after a while, which the software
// renderer's conversion on a busy machine can make long; the last look is
// kept in `shot`.
bool drawsTheDisc(SceneUnderTest& scene, QPoint point, QImage* shot = nullptr)
{
    return drawsWithin(scene.view, [&](const QImage& look) { return isOrange(look.pixelColor(point)); }, shot, 200);
}

// The wallpaper's fades run by the test's clock: the video's fade-out is
// still under way when the picture that replaces it appears, however long
// the picture takes to load.
TEST(SceneVideo, StillThenVideoThenStill)
{
    TempDir files;
    const std::string still = writePicture(files, "hill.png");
    const std::string clip = writePlainClip(files / "sea.mp4");
    SceneSetup setup{wallpaper(still)};
    setup.demo = false;
    ManualClock fades{0};
    const TransitionsByHand byHand(fades);
    SceneUnderTest scene(setup);
    ASSERT_TRUE(runUntil([&] { return scene.wallpaper()->property("loaded").toBool(); }));
    EXPECT_EQ(videoOf(scene), nullptr) << "a still wallpaper starts no player";
    fades.advance(3);

    Background::write(scene.home.path(), wallpaper(clip));
    scene.feed->refreshAppearance();
    ASSERT_TRUE(within([&] { return playing(scene); })) << "the video plays";
    fades.advance(3);
    EXPECT_TRUE(drawsTheDisc(scene, discCentre + QPoint(0, -100))) << "its frames are drawn";
    EXPECT_FALSE(scene.shows("picture"));

    Background::write(scene.home.path(), wallpaper(still));
    scene.feed->refreshAppearance();
    const QQuickItem* background = scene.layer("wallpaperLayer");
    ASSERT_TRUE(runUntil([&] { return background->property("pictureShown").toBool(); }));
    fades.advance(0.1);
    EXPECT_TRUE(runUntil([&] { return scene.shows("picture"); }));
    EXPECT_TRUE(scene.layer("videoLoader")->property("active").toBool()) << "the video fades out over the picture";
    fades.advance(3);
    EXPECT_TRUE(runUntil([&] { return !scene.layer("videoLoader")->property("active").toBool(); }))
        << "the player goes once the video has faded";
    QImage shot;
    const QPoint point = discCentre + QPoint(0, -100);
    EXPECT_TRUE(drawsWithin(scene.view, [&](const QImage& look) { return isPlainPicture(look.pixelColor(point)); },
                            &shot))
        << "the picture again, not the last frame: " << shot.pixelColor(point).name().toStdString();
}

// The pixels of the clock's digits, which cross the top of the disc: light
// ones beside the disc, any but the disc's orange on it.
struct ClockPixels {
    int onDisc = 0;
    int offDisc = 0;
};

ClockPixels clockPixels(const QImage& shot)
{
    ClockPixels count;
    for (int y = 100; y < 200; ++y)
        for (int x = 500; x < 780; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (onDisc({x, y}, 12))
                count.onDisc += isOrange(c) ? 0 : 1;
            else if (!onDisc({x, y}, -12))
                count.offDisc += c.red() > 170 && c.green() > 170 && c.blue() > 170 ? 1 : 0;
        }
    return count;
}

TEST(SceneVideo, TheClockSitsBetweenTheLayeredMovieAndItsSubject)
{
    TempDir files;
    const std::string clip = writePlainClip(files / "sea.mp4");
    // The matte that the depth map reads leaves the clock's place clear.
    SceneSetup setup{wallpaper(clip, true), std::pair{0.5, 1.0}};
    setup.demo = false;
    setup.layeredMovie = true;
    SceneUnderTest scene(setup);
    ASSERT_TRUE(runUntil([&] { return scene.model()->property("hasDepthMap").toBool(); }));
    ASSERT_TRUE(within([&] { return playing(scene); }));
    EXPECT_TRUE(videoOf(scene)->isLayered());
    EXPECT_TRUE(scene.shows("clockInWallpaper"));
    EXPECT_FALSE(scene.shows("clockInFront"));
    EXPECT_FALSE(scene.shows("clockBehind"));
    EXPECT_FALSE(scene.shows("subjectCutout")) << "the movie brings its own subject";

    // The video, with the clock between its planes, fades in, and the
    // subject's frames reach the window in their own time: the picture is
    // looked at once the fade is over and both are in it.
    ASSERT_TRUE(runUntil([&] { return !anyTransitionRunning(scene.root()); }));
    QImage shot;
    const bool drawn = drawsWithin(
        scene.view,
        [](const QImage& look) { return isOrange(look.pixelColor(discCentre)) && clockPixels(look).offDisc > 50; },
        &shot, 200);
    const ClockPixels clock = clockPixels(shot);
    EXPECT_TRUE(drawn) << "the subject, with the clock beside it: " << clock.offDisc << " light pixels beside it";
    EXPECT_EQ(clock.onDisc, 0) << "and the clock is hidden behind the subject";
}

// The clock then goes behind a subject that nothing draws in front of it.
TEST(SceneVideo, WithoutItsLayeredMovieTheClockStaysOverTheVideo)
{
    TempDir files;
    const std::string clip = writePlainClip(files / "sea.mp4");
    SceneSetup setup{wallpaper(clip, true), std::pair{0.5, 1.0}};
    setup.demo = false;
    SceneUnderTest scene(setup);
    ASSERT_TRUE(runUntil([&] { return scene.model()->property("hasDepthMap").toBool(); }));
    ASSERT_TRUE(within([&] { return playing(scene); }));
    EXPECT_FALSE(videoOf(scene)->isLayered());
    EXPECT_FALSE(scene.shows("clockInWallpaper"));
    EXPECT_FALSE(scene.shows("subjectCutout"));
    ASSERT_TRUE(runUntil([&] { return !anyTransitionRunning(scene.root()); }));
    QImage shot;
    EXPECT_TRUE(drawsWithin(
        scene.view,
        [](const QImage& look) { return isOrange(look.pixelColor(discCentre)) && clockPixels(look).onDisc > 50; },
        &shot, 200))
        << "over the disc: " << clockPixels(shot).onDisc;
}
// Shades of the clip that turns green, under the glass's tint and the bottom shade.
bool isBlue(QColor c)
{
    return c.blue() > c.green() + 40 && c.blue() > c.red() + 40;
}

bool isGreen(QColor c)
{
    return c.green() > c.blue() + 40 && c.green() > c.red() + 40;
}

// The glass over a video drawn with OpenGL takes its backdrop from the
// playing video; the software renderer keeps the video's blurred first
// frame. The empty pill's glass shows it: nothing on the pill moves.
TEST(SceneVideo, TheGlassShowsThePlayingVideoWhereOpenGLDrawsAndThePosterElsewhere)
{
    const bool live = std::string_view(QV_TEST_BACKEND) == "opengl";
    TempDir files;
    const std::string clip = writePlainClip(files / "turning.mp4", {.discRadius = 0, .turnsGreen = true});
    SceneSetup setup{wallpaper(clip)};
    setup.demo = false;
    SceneUnderTest scene(setup);
    ASSERT_TRUE(within([&] { return playing(scene); }));
    const QQuickItem* text = scene.layer("emptyText");
    ASSERT_NE(text, nullptr) << "no session: the empty pill";
    const QQuickItem* pill = text->parentItem()->parentItem();
    // Inside the capsule, clear of its symbol and text; and beside it: read
    // afresh each time, as the pill may still be coming into place.
    QPoint onGlass;
    QPoint beside;
    QRect glassArea;
    const auto measure = [&] {
        const QRectF box = pill->mapRectToScene(pill->boundingRect());
        onGlass = QPoint(static_cast<int>(box.left() + box.height() * 0.3), static_cast<int>(box.center().y()));
        beside = QPoint(static_cast<int>(box.left()) - 40, static_cast<int>(box.center().y()));
        glassArea = box.adjusted(box.height() / 2, 2, -box.height() / 2, -2).toAlignedRect();
    };
    EXPECT_EQ(scene.layer("videoGlass")->property("active").toBool(), live);

    // Waits for a picture in which the video beside the pill and the glass
    // show the given shades.
    QImage shot;
    const auto shows = [&](bool (*video)(QColor), bool (*glass)(QColor)) {
        return drawsWithin(scene.view, [&](const QImage& look) {
            measure();
            return video(look.pixelColor(beside)) && (!glass || glass(look.pixelColor(onGlass)));
        }, &shot);
    };
    ASSERT_TRUE(shows(isBlue, isBlue)) << "the first half, and the poster, are blue: beside "
                                       << shot.pixelColor(beside).name().toStdString() << ", on the glass "
                                       << shot.pixelColor(onGlass).name().toStdString();
    const QImage firstHalf = shot.copy(glassArea);
    if (live) {
        EXPECT_TRUE(shows(isGreen, isGreen)) << "the glass turns green with the video behind it";
    } else {
        ASSERT_TRUE(shows(isGreen, nullptr));
        EXPECT_TRUE(isBlue(shot.pixelColor(onGlass))) << "the glass keeps the poster";
    }
    const QImage secondHalf = shot.copy(glassArea);
    EXPECT_EQ(firstHalf == secondHalf, !live) << "the glass's area at two times of the video";
}
} // namespace
} // namespace qv::test
