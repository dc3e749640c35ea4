// The wallpaper's subject cut-out as the scene draws it.
#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "scene/qt/SubjectCutoutImage.h"
#include "scene/qt/WallpaperImages.h"
#include "tests/scene_render/SceneHarness.h"
#include "tests/support/CutoutLayers.h"
#include "tests/support/QuickItems.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>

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

// A photograph of a subject and its cut-out, as the depth preparation leaves
// them: a striped sky, and a subject whose texture a blur changes, in two
// parts: ground across the bottom of the picture, from under the side
// layouts' title to under their side shade, and a balloon high in the
// trailing part, under the lyrics or the queue. The cut-out is the picture
// where the subject is, with an edge that fades over several pixels above
// the ground. Larger than the scene, so that both are scaled as photographs are.
constexpr double awayStart = 1'700'000'000.0;

struct Photograph {
    std::string picture;
    std::string cutout;
    double groundTop = 0.72; // where the ground is whole, as a share of the height
};

QPainterPath subjectOutline(QSizeF size, double groundTop)
{
    QPainterPath subject;
    subject.addRect(QRectF(0, groundTop * size.height(), size.width(), (1 - groundTop) * size.height()));
    subject.addEllipse(QPointF(0.8 * size.width(), 0.36 * size.height()), 0.11 * size.height(),
                       0.14 * size.height());
    return subject;
}

Photograph writePhotograph(const TempDir& dir)
{
    Photograph photo;
    const QSize size(1600, 1000);
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(70, 120, 190));
    sky.setColorAt(1, QColor(200, 170, 140));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 3));
    for (int x = -size.height(); x < size.width(); x += 14)
        painter.drawLine(x, 0, x + size.height(), size.height());
    const QPainterPath subject = subjectOutline(size, photo.groundTop);
    painter.setClipPath(subject);
    constexpr int square = 10;
    for (int y = 0; y < size.height(); y += square)
        for (int x = 0; x < size.width(); x += square)
            painter.fillRect(x, y, square, square, (x + y) / square % 2 ? QColor(230, 120, 40) : QColor(30, 40, 90));
    painter.end();

    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter outline(&mask);
    outline.setRenderHint(QPainter::Antialiasing);
    outline.fillPath(subject, Qt::white);
    constexpr int fade = 8;
    const int top = static_cast<int>(photo.groundTop * size.height());
    for (int row = 1; row <= fade; ++row)
        outline.fillRect(0, top - row, size.width(), 1, QColor::fromRgbF(1, 1, 1, 1 - row / (fade + 1.0f)));
    outline.end();
    QImage cutout = picture.convertToFormat(QImage::Format_ARGB32);
    cutout.setAlphaChannel(mask);

    photo.picture = dir / "photo.png";
    photo.cutout = dir / "cutout.png";
    picture.save(QString::fromStdString(photo.picture));
    cutout.save(QString::fromStdString(photo.cutout));
    return photo;
}

// The scene over the photograph in a side layout, with one finished session
// shown while the user is away: nothing on the cards moves between two
// pictures of the window.
SceneSetup sideSetup(const Photograph& photo, SaverLayout layout)
{
    SceneSetup setup;
    setup.appearance.mode = BackgroundFile::Mode::image;
    setup.appearance.imagePath = photo.picture;
    setup.appearance.layout = layout;
    setup.cutout = photo.cutout;
    setup.demo = false;
    setup.stateFile = fmt::format(
        R"({{"sessions": {{"s1": {{"id": "s1", "agent": "Claude", "status": "done",
        "title": "Move the billing service onto the new event queue", "updatedAt": {0},
        "startedAt": {1}, "turnStartedAt": {1}, "endedAt": {2},
        "stream": [{{"text": "The handlers read the new envelope.", "at": {2}, "index": 0}}]}}}}}})",
        awayStart + 60, awayStart - 240, awayStart + 40);
    setup.start = awayStart + 60;
    return setup;
}

// Brings the scene up with the title behind the subject and the cut-out
// made, every fade of its start over.
void bringUp(SceneUnderTest& scene, ManualClock& transitions)
{
    scene.feed->beginAway(awayStart);
    scene.scheduler.fire();
    const QQuickItem* cutout = scene.layer("subjectCutout");
    ASSERT_TRUE(cutout);
    ASSERT_TRUE(runUntil([&] {
        return scene.shows("titleBehind") && cutout->property("loaded").toBool() &&
               !cutout->property("busy").toBool() && !scene.wallpaper()->property("busy").toBool();
    })) << "the ground reaches the title, and the cut-out is made";
    // The lyrics may glide on, but stand still while the clock does.
    transitions.advance(3);
    ASSERT_TRUE(runUntil([&] {
        return !scene.root()->findChild<SceneTransition*>(QStringLiteral("layoutChange"))->running() &&
               !anyTransitionRunning(scene.layer("stillLayers"));
    }));
}

std::string describe(const ChannelChange& c)
{
    return fmt::format("{} at {},{} over {} pixels", c.largest, c.at.x(), c.at.y(), c.pixels);
}

// In the side layouts the subject stands under the same shades as the
// wallpaper, the side shade's blur and darkening included: with the cut-out
// and without it the scene is the same wherever the title behind the subject
// draws nothing, and in front of the title the subject is the wallpaper
// itself. A subject drawn sharp and bright over the side shade's blurred,
// darkened copy changes the balloon and the ground's trailing part by far
// more than a rounding.
TEST(SubjectCutoutRender, TheSubjectStandsUnderTheWallpapersShadesInTheSideLayouts)
{
    for (const SaverLayout layout : {SaverLayout::lyrics, SaverLayout::queue}) {
        SCOPED_TRACE(std::string(rawValue(layout)));
        TempDir files;
        const Photograph photo = writePhotograph(files);
        ManualClock transitions{0};
        TransitionsByHand byHand{transitions};
        SceneUnderTest scene(sideSetup(photo, layout));
        bringUp(scene, transitions);
        if (HasFatalFailure())
            return;

        const CutoutLayers layers = cutoutLayers(scene.view);
        ASSERT_EQ(layers.shown.size(), QSize(1280, 800));
        // The ground is whole from its top down, drawn at 0.8 of the photograph's size.
        const int groundTop = static_cast<int>(std::ceil(photo.groundTop * layers.shown.height())) + 1;

        constexpr int rounding = 2;
        const ChannelChange elsewhere =
            channelChange(layers, [&](int x, int y) { return !layers.behindSubject(x, y); });
        EXPECT_LE(elsewhere.largest, rounding) << describe(elsewhere);
        const ChannelChange hidden =
            channelChange(layers, [&](int x, int y) { return y >= groundTop && layers.behindSubject(x, y); });
        EXPECT_LE(hidden.largest, rounding) << describe(hidden);
        EXPECT_GT(hidden.pixels, 100) << "the ground hides the title's lower part";
        const ChannelChange title =
            channelChange(layers, [&](int x, int y) { return y < groundTop - 12 && layers.behindSubject(x, y); });
        EXPECT_GT(title.largest, 100) << "the title shows above the ground";
    }
}

// While the side shade fades out with the side layout, the subject under it
// gives way to the subject without it as fast; at rest only one of the two
// is drawn. The scene's own clock goes behind the subject in the classic
// layout, so that the cut-out stays.
TEST(SubjectCutoutRender, TheSubjectsSideShadeFadesWithTheLayout)
{
    TempDir files;
    const Photograph photo = writePhotograph(files);
    ManualClock transitions{0};
    TransitionsByHand byHand{transitions};
    SceneSetup setup = sideSetup(photo, SaverLayout::lyrics);
    setup.appearance.ownClock = true;
    SceneUnderTest scene(setup);
    bringUp(scene, transitions);
    if (HasFatalFailure())
        return;
    QQuickItem* plain = itemNamed(scene.root(), QStringLiteral("cutoutPicture"));
    QQuickItem* side = itemNamed(scene.root(), QStringLiteral("cutoutSidePicture"));
    ASSERT_TRUE(plain && side);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_TRUE(side->isVisible());
    EXPECT_EQ(side->opacity(), 1);

    BackgroundFile classic = setup.appearance;
    classic.layout = SaverLayout::classic;
    Background::write(scene.home.path(), classic);
    scene.feed->refreshAppearance();
    ASSERT_TRUE(runUntil([&] { return scene.shows("clockBehind"); }));
    EXPECT_TRUE(scene.shows("subjectCutout"));
    transitions.advance(0.3);
    ASSERT_TRUE(runUntil([&] { return side->opacity() < 1; }));
    EXPECT_NEAR(side->opacity(), 0.5, 1e-6) << "as much as the side shade shows";
    EXPECT_TRUE(side->isVisible());
    EXPECT_TRUE(plain->isVisible());
    transitions.advance(0.3);
    ASSERT_TRUE(runUntil([&] { return !side->isVisible(); }));
    EXPECT_TRUE(plain->isVisible());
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

// Under the side shade the subject is the wallpaper as the side layouts draw
// it, kept where the cut-out is opaque: none while the wallpaper has no
// picture, and each new wallpaper picture shades it anew without a fade.
TEST(SubjectCutoutImage, TheSidePictureIsTheShadedWallpaperWhereTheSubjectIs)
{
    sceneApplication();
    TempDir files;
    const QSize size(320, 200);
    WallpaperImages wallpaper;
    SubjectCutoutImage cutout;
    int arrivals = 0;
    QObject::connect(&cutout, &SubjectCutoutImage::arrived, [&] { ++arrivals; });
    cutout.setWallpaper(&wallpaper);
    cutout.setSize(size);
    cutout.setPath(QString::fromStdString(writePicture(files, "cut.png", 0.5, 1.0)));
    ASSERT_TRUE(runUntil([&] { return cutout.loaded() && !cutout.busy(); }));
    EXPECT_TRUE(cutout.sidePicture().isNull()) << "no wallpaper picture yet";

    const auto sideShownFor = [&](const std::string& picture) {
        wallpaper.setSize(size);
        wallpaper.setPath(QString::fromStdString(picture));
        return runUntil([&] { return wallpaper.loaded() && !wallpaper.busy() && !cutout.busy(); });
    };
    ASSERT_TRUE(sideShownFor(writePicture(files, "wall.png")));
    QImage side = cutout.sidePicture();
    ASSERT_EQ(side.size(), size);
    EXPECT_EQ(qAlpha(side.pixel(10, 60)), 0) << "clear above the subject";
    // Just below the subject's top, where the leading side has next to no
    // shade and the trailing side its darkening.
    const QColor leading = side.pixelColor(125, 105);
    const QColor trailing = side.pixelColor(310, 105);
    EXPECT_EQ(leading.alpha(), 255);
    EXPECT_TRUE(isPlainPicture(leading)) << "the wallpaper's colour, not the cut-out's";
    EXPECT_LT(trailing.lightness(), leading.lightness() - 20) << "darkened under the side shade";

    QImage red(640, 400, QImage::Format_RGB32);
    red.fill(QColor(190, 60, 40));
    const std::string redPath = files / "red.png";
    red.save(QString::fromStdString(redPath));
    ASSERT_TRUE(sideShownFor(redPath));
    side = cutout.sidePicture();
    EXPECT_GT(side.pixelColor(125, 105).red(), 150);
    EXPECT_EQ(qAlpha(side.pixel(10, 60)), 0);
    EXPECT_EQ(arrivals, 1) << "the same cut-out does not fade in again";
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
