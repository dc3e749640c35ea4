// A video wallpaper's still: the first frame, upright and at most 1280
// pixels on a side, and the scene's wallpaper copies made from it.
#include "scene/qt/pictures/VideoPoster.h"
#include "scene/qt/pictures/WallpaperImages.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/support/DiscClip.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

bool discAt(const QImage& image, double x, double y)
{
    const QColor colour = image.pixelColor(static_cast<int>(x), static_cast<int>(y));
    const uint8_t rgb[3] = {static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                            static_cast<uint8_t>(colour.blue())};
    return looksLikeDisc(rgb);
}

class VideoPosterTest : public ::testing::Test {
protected:
    void SetUp() override { application(); }

    TempDir folder;
};

// The first frame, not a later one, the right way up whatever turn the file asks for.
TEST_F(VideoPosterTest, TheFirstFrameUpright)
{
    for (int turns = 0; turns < 4; ++turns) {
        DiscClip clip;
        clip.orientation = {turns};
        const std::string path = folder / "clip.mp4";
        clip.write(path);
        const QImage poster = VideoPoster::image(QString::fromStdString(path));
        ASSERT_EQ(poster.size(), QSize(64, 36)) << turns;
        EXPECT_TRUE(discAt(poster, clip.centreX(0), clip.centreY())) << turns;
        EXPECT_FALSE(discAt(poster, clip.centreX(11), clip.centreY())) << turns;
        EXPECT_FALSE(poster.hasAlphaChannel());
    }
}

TEST_F(VideoPosterTest, LargeVideosAreFittedWithin1280ByTheirLongerSide)
{
    const struct {
        QSize video;
        Orientation orientation;
        QSize poster;
    } cases[] = {
        {{2600, 400}, {0}, {1280, 197}},
        {{640, 2000}, {1}, {410, 1280}},
        {{1280, 720}, {0}, {1280, 720}},
    };
    for (const auto& c : cases) {
        DiscClip clip{.width = c.video.width(), .height = c.video.height(), .frames = 1};
        clip.orientation = c.orientation;
        const std::string path = folder / "large.mp4";
        clip.write(path);
        const QImage poster = VideoPoster::image(QString::fromStdString(path));
        EXPECT_EQ(poster.size(), c.poster) << c.video.width() << "x" << c.video.height();
        EXPECT_TRUE(discAt(poster, poster.width() / 4.0, poster.height() / 2.0));
    }
}

TEST_F(VideoPosterTest, NoPosterWithoutAFrame)
{
    folder.write("notes.mp4", "not a video");
    folder.write("empty.mov", "");
    const FifoWatch fifo(folder / "pipe.mp4");
    for (const char* name : {"notes.mp4", "empty.mov", "missing.mp4", "pipe.mp4"})
        EXPECT_TRUE(VideoPoster::image(QString::fromStdString(folder / name)).isNull()) << name;
    EXPECT_FALSE(fifo.opened());
}

// A FIFO as the wallpaper, picture or video, is a wallpaper that is not there;
// opening it would hold a decoding thread for good.
TEST_F(VideoPosterTest, AFifoAsTheWallpaperIsNeverOpened)
{
    for (const char* name : {"pipe.mp4", "pipe.jpg"}) {
        SCOPED_TRACE(name);
        const FifoWatch fifo(folder / name);
        WallpaperImages images;
        images.setSize({320, 180});
        images.setPath(QString::fromStdString(fifo.path()));
        ASSERT_TRUE(runUntil([&] { return !images.busy(); }));
        EXPECT_FALSE(images.loaded());
        EXPECT_TRUE(images.picture().isNull());
        EXPECT_FALSE(fifo.opened());
    }
}

// For a video the wallpaper's copies come from its poster, which the picture
// layer leaves to the video itself.
TEST_F(VideoPosterTest, TheWallpaperCopiesOfAVideoComeFromItsPoster)
{
    const DiscClip clip;
    const std::string path = folder / "wall.mp4";
    clip.write(path);
    WallpaperImages images;
    images.setSize({320, 180});
    images.setPath(QString::fromStdString(path));
    ASSERT_TRUE(runUntil([&] { return images.loaded(); }));
    EXPECT_TRUE(images.poster());
    EXPECT_EQ(images.picture().size(), QSize(320, 180));
    EXPECT_TRUE(discAt(images.picture(), clip.centreX(0) * 5, clip.centreY() * 5));
    EXPECT_FALSE(images.sideBlur().isNull());
    EXPECT_FALSE(images.clearGlass().isNull());

    // A picture after it is no poster.
    QImage still(40, 20, QImage::Format_RGB32);
    still.fill(Qt::darkCyan);
    const std::string picture = folder / "still.png";
    ASSERT_TRUE(still.save(QString::fromStdString(picture)));
    images.setPath(QString::fromStdString(picture));
    ASSERT_TRUE(runUntil([&] { return !images.poster() && images.loaded(); }));

    // A video without a frame leaves the copies empty.
    folder.write("broken.mp4", "not a video");
    images.setPath(QString::fromStdString(folder / "broken.mp4"));
    ASSERT_TRUE(runUntil([&] { return !images.loaded() && !images.busy(); }));
}

} // namespace
} // namespace qv::test
