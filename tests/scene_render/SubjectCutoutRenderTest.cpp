// The wallpaper's subject cut-out as the scene draws it.
#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "scene/qt/items/SubjectCutoutImage.h"
#include "scene/qt/pictures/WallpaperImages.h"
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
// them: a striped sky, and a subject whose texture a blur changes, in three
// parts: ground across the bottom of the picture, from under the side
// layouts' title to under their side shade, a balloon high in the trailing
// part, under the lyrics or the queue, and a post rising into the left of
// the classic layout's clock. The cut-out is the picture where the subject
// is, with an edge that fades over several pixels above the ground. Larger
// than the scene, so that both are scaled as photographs are; the depth
// preparation caps the cut-out of a large photograph, which then comes
// smaller than the picture (`cutoutScale`).
constexpr double awayStart = 1'700'000'000.0;

struct Photograph {
    std::string picture;
    std::string cutout;
    QSizeF size{1600, 1000};
    double groundTop = 0.72; // where the ground is whole, as a share of the height
};

QPainterPath subjectOutline(QSizeF size, double groundTop)
{
    QPainterPath subject;
    subject.addRect(QRectF(0, groundTop * size.height(), size.width(), (1 - groundTop) * size.height()));
    subject.addEllipse(QPointF(0.8 * size.width(), 0.36 * size.height()), 0.11 * size.height(),
                       0.14 * size.height());
    subject.addEllipse(QPointF(0.43 * size.width(), 0.3 * size.height()), 0.045 * size.width(),
                       0.15 * size.height());
    return subject;
}

Photograph writePhotograph(const TempDir& dir, double cutoutScale = 1)
{
    Photograph photo;
    const QSize size = photo.size.toSize();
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
    if (cutoutScale != 1)
        cutout = cutout.scaled((photo.size * cutoutScale).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    photo.picture = dir / "photo.png";
    photo.cutout = dir / "cutout.png";
    picture.save(QString::fromStdString(photo.picture));
    cutout.save(QString::fromStdString(photo.cutout));
    return photo;
}

// The scene over the photograph in a layout, with one finished session
// shown while the user is away: nothing on the cards moves between two
// pictures of the window.
SceneSetup awaySetup(const Photograph& photo, SaverLayout layout)
{
    SceneSetup setup;
    setup.appearance.mode = BackgroundFile::Mode::image;
    setup.appearance.imagePath = photo.picture;
    setup.appearance.layout = layout;
    // The classic layout puts the scene's own clock behind the subject.
    setup.appearance.ownClock = layout == SaverLayout::classic;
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

// Brings the scene up with the title, or in the classic layout the clock,
// behind the subject and the cut-out made, every fade of its start over.
void bringUp(SceneUnderTest& scene, ManualClock& transitions)
{
    scene.feed->beginAway(awayStart);
    scene.scheduler.fire();
    const QQuickItem* cutout = scene.layer("subjectCutout");
    ASSERT_TRUE(cutout);
    ASSERT_TRUE(runUntil([&] {
        return (scene.shows("titleBehind") || scene.shows("clockBehind")) && cutout->property("loaded").toBool() &&
               !cutout->property("busy").toBool() && !scene.wallpaper()->property("busy").toBool();
    })) << "the subject leaves the title or the clock readable, and the cut-out is made";
    // The lyrics may glide on, but stand still while the clock does.
    transitions.advance(3);
    ASSERT_TRUE(runUntil([&] {
        return !scene.root()->findChild<SceneTransition*>(QStringLiteral("layoutChange"))->running() &&
               !anyTransitionRunning(scene.layer("stillLayers"));
    }));
}

// Where the photograph's subject lies in the scene, which fills itself with
// the photograph as the wallpaper does: whether it covers a pixel wholly, or
// misses it, by a margin clear of its outline's soft, scaled edge.
class SubjectInScene {
public:
    SubjectInScene(const Photograph& photo, QSize scene)
    {
        const double scale = std::max(scene.width() / photo.size.width(), scene.height() / photo.size.height());
        const QSizeF shown = photo.size * scale;
        const QTransform placed = QTransform::fromTranslate((scene.width() - shown.width()) / 2,
                                                            (scene.height() - shown.height()) / 2)
                                      .scale(scale, scale);
        m_outline = placed.map(subjectOutline(photo.size, photo.groundTop));
    }

    [[nodiscard]] bool covers(int x, int y) const { return within(x, y) == 9; }
    [[nodiscard]] bool misses(int x, int y) const { return within(x, y) == 0; }

private:
    [[nodiscard]] int within(int x, int y) const
    {
        constexpr double margin = 4;
        int count = 0;
        for (const double dx : {-margin, 0.0, margin})
            for (const double dy : {-margin, 0.0, margin})
                count += m_outline.contains(QPointF(x + 0.5 + dx, y + 0.5 + dy)) ? 1 : 0;
        return count;
    }

    QPainterPath m_outline;
};

// What a picture drawn twice, once through the cut-out layer, may differ by.
constexpr int rounding = 2;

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
        SceneUnderTest scene(awaySetup(photo, layout));
        bringUp(scene, transitions);
        if (HasFatalFailure())
            return;

        const CutoutLayers layers = cutoutLayers(scene.view);
        ASSERT_EQ(layers.shown.size(), QSize(1280, 800));
        // The ground is whole from its top down, drawn at 0.8 of the photograph's size.
        const int groundTop = static_cast<int>(std::ceil(photo.groundTop * layers.shown.height())) + 1;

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

// In the classic layout the subject is the wallpaper under its bottom shade:
// with the cut-out and without it the scene is the same wherever the clock
// behind the subject draws nothing, and where the post stands in front of
// the clock it hides it. So with a cut-out of the photograph's size and with
// a capped one, smaller than the picture: the cut-out's own colours, scaled
// apart from the picture's, leave a seam along the subject's edge, and a
// capped copy blurs the subject's texture.
TEST(SubjectCutoutRender, TheSubjectIsTheWallpaperInTheClassicLayout)
{
    for (const double cutoutScale : {1.0, 0.5}) {
        SCOPED_TRACE(fmt::format("a cut-out {} times the photograph's size", cutoutScale));
        TempDir files;
        const Photograph photo = writePhotograph(files, cutoutScale);
        ManualClock transitions{0};
        TransitionsByHand byHand{transitions};
        SceneUnderTest scene(awaySetup(photo, SaverLayout::classic));
        bringUp(scene, transitions);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(scene.shows("clockBehind"));

        const CutoutLayers layers = cutoutLayers(scene.view);
        ASSERT_EQ(layers.shown.size(), QSize(1280, 800));
        const SubjectInScene subject(photo, layers.shown.size());
        const ChannelChange elsewhere =
            channelChange(layers, [&](int x, int y) { return !layers.behindSubject(x, y); });
        EXPECT_LE(elsewhere.largest, rounding) << describe(elsewhere);
        const ChannelChange hidden =
            channelChange(layers, [&](int x, int y) { return layers.behindSubject(x, y) && subject.covers(x, y); });
        EXPECT_LE(hidden.largest, rounding) << describe(hidden);
        EXPECT_GT(hidden.pixels, 100) << "the post hides the clock's left part";
        const ChannelChange clock =
            channelChange(layers, [&](int x, int y) { return layers.behindSubject(x, y) && subject.misses(x, y); });
        EXPECT_GT(clock.largest, 100) << "the clock shows beside the post";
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
    SceneSetup setup = awaySetup(photo, SaverLayout::lyrics);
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

// The cut-out's opacity fills the size as the wallpaper does.
TEST(SubjectCutoutImage, TheOpacityFillsTheSizeAsTheWallpaperDoes)
{
    sceneApplication();
    TempDir files;
    QImage cut(400, 100, QImage::Format_ARGB32);
    cut.fill(Qt::transparent);
    QPainter(&cut).fillRect(QRect(0, 0, 200, 100), QColor(30, 200, 90));
    const QString path = QString::fromStdString(files / "cut.png");
    ASSERT_TRUE(cut.save(path));

    // Filling 200 × 100 keeps the middle half: 100 opaque columns, 100 clear.
    const QImage opacity = SubjectCutoutImage::opacityOf(path, {200, 100});
    ASSERT_EQ(opacity.size(), QSize(200, 100));
    for (int y : {0, 50, 99}) {
        EXPECT_EQ(qAlpha(opacity.pixel(50, y)), 255) << "row " << y;
        EXPECT_EQ(qAlpha(opacity.pixel(150, y)), 0) << "row " << y;
    }
    EXPECT_TRUE(SubjectCutoutImage::opacityOf(QString::fromStdString(files / "missing.png"), {200, 100}).isNull());
}

// The subject is the wallpaper's picture under the shades of its layout,
// with the cut-out's opacity: clear above the subject, half along its soft
// edge, whole within it. On the trailing side, under the bottom shade alone
// the picture is untouched in the top half and darkened by 0.3 at the
// bottom edge; under the side shade too the blurred copy covers both, and
// is darkened by 0.34 from top to bottom.
TEST(SubjectCutoutImage, TheSubjectIsTheWallpaperUnderItsShades)
{
    sceneApplication();
    const QSize size(200, 100);
    QImage opacity(size, QImage::Format_Alpha8);
    opacity.fill(Qt::transparent);
    QPainter(&opacity).fillRect(QRect(10, 40, 190, 60), Qt::black);
    QPainter(&opacity).fillRect(QRect(0, 40, 10, 60), QColor(0, 0, 0, 128));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 160, 120));
    QImage sideBlur(size, QImage::Format_ARGB32_Premultiplied);
    sideBlur.fill(QColor(40, 200, 60));
    const SubjectCutoutImage::Wallpaper wallpaper{picture, sideBlur};

    using Shades = SubjectCutoutImage::Shades;
    struct Case {
        const char* name;
        Shades shades;
        QColor topTrailing;
        QColor bottomEdge;
    };
    const Case cases[] = {
        {"bottom shade", Shades::bottom, QColor(200, 160, 120), QColor(140, 112, 84)},
        {"bottom and side shades", Shades::bottomAndSide, QColor(26, 132, 40), QColor(26, 132, 40)},
    };
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage subject = SubjectCutoutImage::subject(opacity, wallpaper, c.shades);
        ASSERT_EQ(subject.size(), size);
        EXPECT_EQ(qAlpha(subject.pixel(100, 20)), 0) << "clear above the subject";
        EXPECT_NEAR(qAlpha(subject.pixel(5, 70)), 128, 1) << "half along the soft edge";
        const QColor top = subject.pixelColor(190, 45);
        EXPECT_EQ(top.alpha(), 255);
        EXPECT_TRUE(near(top, c.topTrailing)) << top.name().toStdString();
        const QColor bottom = subject.pixelColor(190, 99);
        EXPECT_TRUE(near(bottom, c.bottomEdge)) << bottom.name().toStdString();
        EXPECT_TRUE(SubjectCutoutImage::subject(opacity, {}, c.shades).isNull()) << "none without a picture";
        EXPECT_TRUE(SubjectCutoutImage::subject({}, wallpaper, c.shades).isNull()) << "none without a cut-out";
    }
}

// Both pictures are made of the wallpaper's: none while it has no picture,
// and each new wallpaper picture makes them anew. The subject fades in once,
// when it first shows.
TEST(SubjectCutoutImage, ThePicturesAreMadeOfTheWallpapersAsItChanges)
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
    ASSERT_TRUE(runUntil([&] { return !cutout.busy(); }));
    EXPECT_FALSE(cutout.loaded()) << "no wallpaper picture yet";
    EXPECT_TRUE(cutout.sidePicture().isNull());
    EXPECT_EQ(arrivals, 0);

    const auto shownFor = [&](const std::string& picture) {
        wallpaper.setSize(size);
        wallpaper.setPath(QString::fromStdString(picture));
        return runUntil([&] { return wallpaper.loaded() && !wallpaper.busy() && !cutout.busy(); });
    };
    ASSERT_TRUE(shownFor(writePicture(files, "wall.png")));
    ASSERT_TRUE(cutout.loaded());
    EXPECT_EQ(arrivals, 1);
    const QImage plain = cutout.picture();
    QImage side = cutout.sidePicture();
    ASSERT_EQ(plain.size(), size);
    ASSERT_EQ(side.size(), size);
    EXPECT_EQ(qAlpha(plain.pixel(10, 60)), 0) << "clear above the subject";
    EXPECT_EQ(qAlpha(side.pixel(10, 60)), 0);
    // Just below the subject's top, where the leading side has next to no
    // shade and the trailing side its darkening.
    for (const QImage& picture : {plain, side}) {
        const QColor leading = picture.pixelColor(125, 105);
        EXPECT_EQ(leading.alpha(), 255);
        EXPECT_TRUE(isPlainPicture(leading)) << "the wallpaper's colour, not the cut-out's";
    }
    EXPECT_TRUE(isPlainPicture(plain.pixelColor(310, 105))) << "no side shade";
    EXPECT_LT(side.pixelColor(310, 105).lightness(), side.pixelColor(125, 105).lightness() - 20)
        << "darkened under the side shade";

    QImage red(640, 400, QImage::Format_RGB32);
    red.fill(QColor(190, 60, 40));
    const std::string redPath = files / "red.png";
    red.save(QString::fromStdString(redPath));
    ASSERT_TRUE(shownFor(redPath));
    for (const QImage& picture : {cutout.picture(), cutout.sidePicture()}) {
        EXPECT_GT(picture.pixelColor(125, 105).red(), 150);
        EXPECT_EQ(qAlpha(picture.pixel(10, 60)), 0);
    }
    EXPECT_EQ(arrivals, 1) << "the same cut-out does not fade in again";
}

// A new cut-out fades in; the same one at a new size does not.
TEST(SubjectCutoutImage, ANewPathArrivesAndTheOldPictureStaysUntilThen)
{
    sceneApplication();
    TempDir files;
    const std::string first = writePicture(files, "first.png", 0.5, 1.0);
    const std::string second = writePicture(files, "second.png", 0.2, 1.0);
    WallpaperImages wallpaper;
    wallpaper.setSize({320, 200});
    wallpaper.setPath(QString::fromStdString(writePicture(files, "wall.png")));
    ASSERT_TRUE(runUntil([&] { return wallpaper.loaded(); }));
    SubjectCutoutImage cutout;
    int arrivals = 0;
    QObject::connect(&cutout, &SubjectCutoutImage::arrived, [&] { ++arrivals; });
    cutout.setWallpaper(&wallpaper);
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
