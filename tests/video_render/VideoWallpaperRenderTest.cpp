// The video wallpaper drawn by Qt Quick's OpenGL renderer (Mesa's, on the
// processor) on an X server of the test's own, with clips made at test time.
#include "scene/qt/video/VideoWallpaperView.h"
#include "scene/qt/window/LowPowerMode.h"
#include "tests/scene_render/SceneHarness.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/VideoClips.h"
#include "tests/support/WindowPictures.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>
#include <unistd.h>

namespace qv::test {
namespace {

// What a clip shows, allowing for the encoder's rounding.
enum class Shade { disc, ground, middle, other };

Shade shadeOf(QColor c)
{
    if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
        return Shade::middle;
    if (c.red() > 170 && c.green() > 100 && c.green() < 180 && c.blue() < 90)
        return Shade::disc;
    if (c.red() < 90 && c.blue() > 150)
        return Shade::ground;
    return Shade::other;
}

const char* nameOf(Shade s)
{
    switch (s) {
    case Shade::disc: return "disc";
    case Shade::ground: return "ground";
    case Shade::middle: return "middle";
    case Shade::other: return "other";
    }
    return "?";
}

// A VideoWallpaper alone in a window, with a red middle over its left half.
class VideoWindow {
public:
    VideoWindow(const std::string& path, const std::string& layered, QSize size = {320, 180})
    {
        const std::string qml = dir / "Wallpaper.qml";
        std::ofstream(qml) << "import QtQuick\nimport Quorvalent.Scene\n"
                              "VideoWallpaper {\n"
                              "  middle: Item { Rectangle { width: parent.width / 2; height: parent.height;"
                              " color: \"red\" } }\n"
                              "}\n";
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties(
            {{"path", QString::fromStdString(path)}, {"layered", QString::fromStdString(layered)}});
        view.setSource(QUrl::fromLocalFile(QString::fromStdString(qml)));
        view.resize(size);
        view.show();
    }

    [[nodiscard]] VideoWallpaperView& player() const
    {
        return *view.rootObject()->property("view").value<VideoWallpaperView*>();
    }
    [[nodiscard]] qint64 position() const { return player().player().position(); }

    // Plays until a position past `ms`. The position is asked for every
    // 50 ms: asking the pipeline at every turn of the event loop slows it.
    [[nodiscard]] bool playsPast(qint64 ms) const
    {
        return runUntilAskingEvery(50, [&] { return player().playing() && position() > ms; });
    }

    // Whether the position comes to stand still: the same at two looks a
    // few frames apart. A playing video never does.
    [[nodiscard]] bool holdsStill() const
    {
        std::optional<qint64> last;
        return runUntilAskingEvery(300, [&] {
            const qint64 now = position();
            const bool still = last == now;
            last = now;
            return still;
        });
    }

    // Whether the player is done with what it was given: it has read the
    // file, found it unplayable, or was never given one.
    [[nodiscard]] bool settled() const
    {
        const QMediaPlayer& p = player().player();
        const QMediaPlayer::MediaStatus status = p.mediaStatus();
        return p.source().isEmpty() || p.error() != QMediaPlayer::NoError ||
               status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
               status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia;
    }

    QGuiApplication& app = sceneApplication();
    TempDir dir;
    QQuickView view;
};

struct Point {
    int x, y;
    Shade shade;
    const char* what;
};

// Whether the window comes to show every point in its shade: the frames of a
// playing video reach the window in their own time.
testing::AssertionResult drawsShades(VideoWindow& window, const std::vector<Point>& points)
{
    QImage shot;
    const auto matches = [&](const QImage& look) {
        return std::all_of(points.begin(), points.end(),
                           [&](const Point& p) { return shadeOf(look.pixelColor(p.x, p.y)) == p.shade; });
    };
    if (drawsWithin(window.view, matches, &shot))
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    for (const Point& p : points)
        if (const Shade drawn = shadeOf(shot.pixelColor(p.x, p.y)); drawn != p.shade)
            failure << p.what << " at " << p.x << "," << p.y << " is " << nameOf(drawn) << ", not " << nameOf(p.shade)
                    << "\n";
    return failure;
}

class VideoWallpaperTest : public testing::Test {
protected:
    void TearDown() override { LowPowerMode::instance().setOn(false); }

    TempDir clips;
    QGuiApplication& app = sceneApplication();
};

TEST_F(VideoWallpaperTest, APlainVideoLoopsFillingTheWindowWithoutTheMiddle)
{
    const std::string clip = writePlainClip(clips / "plain.mp4", {.seconds = 1});
    VideoWindow window(clip, "", {400, 400});
    ASSERT_TRUE(window.playsPast(300)) << "never played";
    EXPECT_EQ(window.player().pictureSize(), QSizeF(320, 180));
    // 320 × 180 filling 400 × 400: scaled to 711.1 × 400, centred.
    EXPECT_NEAR(window.player().fitted().x(), -155.6, 0.1);
    EXPECT_EQ(window.player().fitted().height(), 400);

    bool wrapped = false;
    qint64 last = window.position();
    QObject::connect(&window.player().player(), &QMediaPlayer::positionChanged, &window.view, [&](qint64 now) {
        wrapped = wrapped || now < last;
        last = now;
    });
    EXPECT_TRUE(runUntil([&] { return wrapped; }))
        << "a one-second clip starts again";
    EXPECT_TRUE(window.player().playing());

    EXPECT_TRUE(drawsShades(window, {
                                        {200, 200, Shade::disc, "the disc"},
                                        {20, 200, Shade::ground, "the picture: no middle without a layered movie"},
                                        {20, 20, Shade::ground, "the picture, high"},
                                    }));
}

TEST_F(VideoWallpaperTest, TheSubjectStandsInFrontOfTheMiddle)
{
    const std::string clip = writeLayeredClip(clips / "layered.mp4");
    // The plain path is not played while there is a layered movie.
    VideoWindow window(clips / "missing.mp4", clip, {320, 180});
    ASSERT_TRUE(window.playsPast(200)) << "never played";
    EXPECT_TRUE(window.player().isLayered());
    EXPECT_EQ(window.player().pictureSize(), QSizeF(320, 180));
    EXPECT_EQ(window.player().back(), QRectF(0, 0, 320, 360)) << "the matte half hangs below the window";

    EXPECT_TRUE(drawsShades(window, {
                                        {160, 90, Shade::disc, "the subject's centre, over the middle"},
                                        {130, 90, Shade::disc, "the subject, over the middle"},
                                        {190, 90, Shade::disc, "the subject, beside the middle"},
                                        {20, 90, Shade::middle, "the middle, where there is no subject"},
                                        {60, 170, Shade::middle, "the middle, low"},
                                        {300, 90, Shade::ground, "the picture, where there is neither"},
                                        {300, 10, Shade::ground, "the picture, high"},
                                    }));
}

TEST_F(VideoWallpaperTest, PausesOffScreenAndInLowPowerModeAndResumesAfter)
{
    const std::string clip = writePlainClip(clips / "plain.mp4", {.seconds = 4});
    VideoWindow window(clip, "");
    ASSERT_TRUE(window.playsPast(200));

    struct Step {
        const char* what;
        std::function<void()> act;
        bool playing;
    };
    const Step steps[] = {
        {"window hidden", [&] { window.view.hide(); }, false},
        {"window shown", [&] { window.view.show(); }, true},
        {"Low Power Mode on", [] { LowPowerMode::instance().setOn(true); }, false},
        {"hidden in Low Power Mode", [&] { window.view.hide(); }, false},
        {"shown in Low Power Mode", [&] { window.view.show(); }, false},
        {"Low Power Mode off", [] { LowPowerMode::instance().setOn(false); }, true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_TRUE(runUntil([&] { return window.player().playing() == step.playing; })) << step.what;
        if (!step.playing) {
            EXPECT_TRUE(window.holdsStill()) << step.what << ": the picture holds still";
        }
    }
    const qint64 resumed = window.position();
    EXPECT_TRUE(runUntilAskingEvery(50, [&] { return window.position() > resumed + 200; })) << "moves on after";
}

TEST_F(VideoWallpaperTest, TheSamePathAgainKeepsPlayingWithoutAReload)
{
    const std::string clip = writePlainClip(clips / "plain.mp4", {.seconds = 4});
    VideoWindow window(clip, "");
    ASSERT_TRUE(window.playsPast(600));
    QSignalSpy loads(&window.player(), &VideoWallpaperView::loadedChanged);
    const qint64 before = window.position();
    for (bool layered : {false, true, false})
        window.player().load(QString::fromStdString(clip), layered);
    EXPECT_EQ(loads.count(), 0);
    EXPECT_FALSE(window.player().isLayered()) << "the flag of a path already loaded is not taken";
    // Plays on from where it was: every position it reports until it has
    // moved on lies past the one before the loads.
    qint64 lowest = window.position();
    const QMetaObject::Connection watching = QObject::connect(
        &window.player().player(), &QMediaPlayer::positionChanged, &window.view,
        [&](qint64 now) { lowest = std::min(lowest, now); });
    EXPECT_TRUE(runUntilAskingEvery(50, [&] { return window.position() > before + 200; }));
    QObject::disconnect(watching);
    EXPECT_GE(lowest, before) << "no restart from the beginning";
    EXPECT_TRUE(window.player().playing());

    // Another file reloads, keeping the old picture size until its own is known.
    const std::string other = writePlainClip(clips / "other.mp4", {.width = 160, .height = 160, .seconds = 4});
    window.player().load(QString::fromStdString(other), false);
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(window.player().pictureSize(), QSizeF(320, 180));
    EXPECT_TRUE(runUntil([&] { return window.player().pictureSize() == QSizeF(160, 160); }));
    EXPECT_TRUE(window.playsPast(100));
}

TEST_F(VideoWallpaperTest, AFileWithoutPicturesNeverPlaysNorLaysOut)
{
    const std::string sound = writeSoundOnlyClip(clips / "sound.mp4");
    clips.write("broken.mp4", "not a video");
    for (const std::string& path : {sound, clips / "broken.mp4", clips / "missing.mp4"}) {
        VideoWindow window(path, "");
        ASSERT_TRUE(runUntil([&] { return window.settled(); })) << path;
        EXPECT_FALSE(window.player().playing()) << path;
        EXPECT_EQ(window.player().pictureSize(), QSizeF(0, 0)) << path;
        EXPECT_EQ(window.player().fitted(), QRectF()) << path;
    }
}

// A FIFO named as a video, or a link to one, plain or layered: the player
// would block this thread for good in its opening. It is never opened and
// plays as a missing file does.
TEST_F(VideoWallpaperTest, AFifoIsNeverOpenedAndPlaysAsAMissingFile)
{
    const FifoWatch fifo(clips / "pipe.mp4");
    ASSERT_EQ(::symlink(fifo.path().c_str(), (clips / "link.mp4").c_str()), 0);
    for (const std::string& path : {fifo.path(), clips / "link.mp4"}) {
        for (const bool layered : {false, true}) {
            SCOPED_TRACE(path + (layered ? ", layered" : ""));
            VideoWindow window(layered ? clips / "missing.mp4" : path, layered ? path : "");
            ASSERT_TRUE(runUntil([&] { return window.settled(); }));
            EXPECT_EQ(window.player().loaded().toStdString(), path);
            EXPECT_FALSE(window.player().playing());
            EXPECT_EQ(window.player().pictureSize(), QSizeF(0, 0));
            EXPECT_EQ(window.player().fitted(), QRectF());
        }
    }
    EXPECT_FALSE(fifo.opened());
}

} // namespace
} // namespace qv::test
