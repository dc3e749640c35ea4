// The wallpaper's subject cut-out as the scene draws it.
#include "core/store/Depth.h"
#include "scene/qt/SubjectCutoutImage.h"
#include "tests/scene_render/SceneHarness.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(SceneRender, AnUnreadableCutoutLeavesTheClockInFront)
{
    TempDir files;
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::image;
    appearance.imagePath = writePicture(files, "wall.png");
    appearance.ownClock = true;
    SceneUnderTest scene(appearance);
    // The depth preparation recorded a cut-out that is no picture.
    scene.home.write(".quorvalent/depth/cutout.png", "not a picture");
    Depth::write(scene.home.path(),
                 {{*appearance.imagePath,
                   {Depth::stamp(*appearance.imagePath), scene.home / ".quorvalent/depth/cutout.png", {}}}});
    scene.feed->refreshAppearance();
    ASSERT_FALSE(scene.sceneFeed->cutoutPath().isEmpty());
    ASSERT_TRUE(runUntil([&] { return scene.wallpaper()->property("loaded").toBool(); }));
    runUntil([] { return false; }, 300);
    EXPECT_FALSE(scene.model()->property("hasDepthMap").toBool());
    EXPECT_TRUE(scene.shows("clockInFront"));
    EXPECT_FALSE(scene.shows("clockBehind"));
    EXPECT_FALSE(scene.shows("subjectCutout"));
}

// The cut-out fills the size as the wallpaper does, and the wallpaper's
// bottom shade darkens the subject alone: clear pixels stay clear.
TEST(SubjectCutoutImage, FillsTheSizeAndShadesOnlyTheSubject)
{
    sceneApplication();
    TempDir files;
    QImage cut(400, 100, QImage::Format_ARGB32);
    cut.fill(Qt::transparent);
    QPainter(&cut).fillRect(QRect(0, 0, 200, 100), Qt::white);
    const QString path = QString::fromStdString(files / "cut.png");
    ASSERT_TRUE(cut.save(path));

    // Filling 200 × 100 keeps the middle half: 100 opaque columns, 100 clear.
    const QImage shown = SubjectCutoutImage::make(path, {200, 100});
    ASSERT_EQ(shown.size(), QSize(200, 100));
    EXPECT_EQ(shown.pixelColor(50, 0), QColor(Qt::white)) << "no shade at the top";
    EXPECT_EQ(shown.pixelColor(50, 49), QColor(Qt::white)) << "none down to the middle";
    const QColor bottom = shown.pixelColor(50, 99);
    EXPECT_EQ(bottom.alpha(), 255);
    EXPECT_NEAR(bottom.red(), 255 * 0.7, 3) << "30 % shade at the bottom edge";
    for (int y : {0, 50, 99})
        EXPECT_EQ(shown.pixelColor(150, y).alpha(), 0) << "row " << y;

    EXPECT_TRUE(SubjectCutoutImage::make(QString::fromStdString(files / "missing.png"), {200, 100}).isNull());
}

// A new cut-out fades in; the same one at a new size does not.
TEST(SubjectCutoutImage, ANewPathArrivesAndTheOldPictureStaysUntilThen)
{
    sceneApplication();
    TempDir files;
    const std::string first = writePicture(files, "first.png", 0.5, 1.0);
    const std::string second = writePicture(files, "second.png", 0.2, 1.0);
    SubjectCutoutImage cutout;
    int arrivals = 0;
    QObject::connect(&cutout, &SubjectCutoutImage::arrived, [&] { ++arrivals; });
    cutout.setSize({320, 200});
    cutout.setPath(QString::fromStdString(first));
    ASSERT_TRUE(runUntil([&] { return cutout.loaded() && !cutout.busy(); }));
    EXPECT_EQ(arrivals, 1);

    cutout.setSize({640, 400});
    EXPECT_TRUE(cutout.loaded()) << "the old picture stays while the new size loads";
    ASSERT_TRUE(runUntil([&] { return !cutout.busy(); }));
    EXPECT_EQ(cutout.picture().size(), QSize(640, 400));
    EXPECT_EQ(arrivals, 1);

    cutout.setPath(QString::fromStdString(second));
    ASSERT_TRUE(runUntil([&] { return !cutout.busy(); }));
    EXPECT_EQ(arrivals, 2);

    cutout.setPath(QString::fromStdString(files / "missing.png"));
    ASSERT_TRUE(runUntil([&] { return !cutout.busy(); }));
    EXPECT_FALSE(cutout.loaded());
    cutout.setPath({});
    EXPECT_FALSE(cutout.loaded());
    EXPECT_EQ(arrivals, 2);
}

} // namespace
} // namespace qv::test
