// The subject masker on pictures whose subject is known: generated discs,
// plain pictures without one, landscapes and blurred shapes whose background
// must not pass for a subject, the evidence that decides, and photographs of
// Debian's scikit-image data whose background must stay out.
#include "app/wallpaper/DepthMasker.h"
#include "app/wallpaper/OpenCvImages.h"
#include "app/wallpaper/SaliencyMasker.h"
#include "app/wallpaper/SubjectEvidence.h"
#include "app/wallpaper/SubjectShape.h"
#include "tests/app/KitesOverABeach.h"
#include "tests/app/QtEvents.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {
namespace {

struct Disc {
    QPointF centre;
    double radius;
    [[nodiscard]] bool holds(int x, int y) const { return std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) < radius; }
};

struct Colours {
    QColor from{40, 90, 160};
    QColor to{160, 190, 220};
    QColor disc{220, 120, 40};
};

// A disc on a diagonal gradient, as a wallpaper might be: orange on blue
// unless told otherwise.
QImage discOnGradient(QSize size, const Disc& disc, const Colours& colours = {})
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, colours.from);
    gradient.setColorAt(1, colours.to);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.disc);
    painter.drawEllipse(disc.centre, disc.radius, disc.radius);
    return image;
}

// How much of the disc the cut-out keeps opaque, and how much opaque area it
// adds outside the disc, as shares of the disc's area.
struct Fit {
    double kept = 0;
    double extra = 0;
};

Fit fitOf(const QImage& cutout, const Disc& disc)
{
    double inside = 0;
    double kept = 0;
    double extra = 0;
    for (int y = 0; y < cutout.height(); ++y)
        for (int x = 0; x < cutout.width(); ++x) {
            const bool opaque = cutout.pixelColor(x, y).alpha() > 127;
            if (disc.holds(x, y)) {
                ++inside;
                kept += opaque ? 1 : 0;
            } else {
                extra += opaque ? 1 : 0;
            }
        }
    return {kept / inside, extra / inside};
}

class SaliencyMaskerTest : public ::testing::Test {
protected:
    void SetUp() override { test::application(); }

    test::TempDir home;
    SaliencyMasker masker;
};

// The cut-out of a disc on a gradient keeps at least 97 % of the disc and
// adds less than 3 % of its area around it, wherever the disc stands.
TEST_F(SaliencyMaskerTest, TheCutoutCoversTheDisc)
{
    const struct {
        const char* name;
        QSize size;
        Disc disc;
    } cases[] = {
        {"centred", {800, 600}, {{400, 300}, 150}},
        {"low and left", {800, 600}, {{260, 380}, 120}},
        {"small in a large picture", {1600, 1000}, {{900, 520}, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home / "disc.png";
        ASSERT_TRUE(discOnGradient(c.size, c.disc).save(QString::fromStdString(path)));
        const auto made = DepthMasker(home.path(), masker).makeCutout(path);
        ASSERT_TRUE(made);
        const QImage cutout(QString::fromStdString(*made));
        ASSERT_EQ(cutout.size(), c.size);
        const Fit fit = fitOf(cutout, c.disc);
        EXPECT_GE(fit.kept, 0.97);
        EXPECT_LT(fit.extra, 0.03);
    }
}

TEST_F(SaliencyMaskerTest, NothingStandsOutOfAPlainPicture)
{
    QImage plain(640, 400, QImage::Format_RGB32);
    plain.fill(QColor(90, 120, 150));
    EXPECT_TRUE(masker.mask(plain).isNull());
    EXPECT_TRUE(masker.mask(QImage()).isNull());
    QImage tiny(8, 8, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    EXPECT_TRUE(masker.mask(tiny).isNull());
    QImage line(4000, 1, QImage::Format_RGB32);
    line.fill(Qt::blue);
    EXPECT_TRUE(masker.mask(line).isNull());
}

TEST_F(SaliencyMaskerTest, APictureAlwaysGivesTheSameMask)
{
    const QImage picture = discOnGradient({640, 400}, {{300, 220}, 90});
    const QImage first = masker.mask(picture);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), picture.size());
    EXPECT_EQ(first.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(masker.mask(picture), first);
}

// Small kites over a beach: what a colour-based cut keeps around them is sky,
// or land below it, and no subject to put the clock behind.
TEST_F(SaliencyMaskerTest, KitesOverABeachHaveNoSubject)
{
    for (const QSize size : {QSize(1200, 800), QSize(1000, 1000), QSize(800, 1000)}) {
        SCOPED_TRACE(size.width());
        const QImage picture = test::KitesOverABeach(size).picture();
        const std::string path = home / "kites.png";
        ASSERT_TRUE(picture.save(QString::fromStdString(path)));
        EXPECT_FALSE(DepthMasker(home.path(), masker).makeCutout(path));
    }
}

cv::Mat regionOf(const QImage& region)
{
    return greyView(region.convertToFormat(QImage::Format_Grayscale8)) > 127;
}

QImage discRegion(QSize size, const Disc& disc)
{
    QImage region(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            region.scanLine(y)[x] = disc.holds(x, y) ? 255 : 0;
    return region;
}

// Regions a masker might keep, at the size it looks at pictures: those that
// go on into what surrounds them, or run from side to side, are background by
// the very bounds the masker weighs a candidate with.
TEST(SubjectShapeTest, BackgroundIsToldFromSubjects)
{
    const QSize size(512, 341);
    const int band = 25;
    const test::KitesOverABeach kites(size);
    const Disc disc{{300, 200}, 90};
    const Disc standing{{256, 330}, 110};
    const struct {
        const char* name;
        QImage picture;
        QImage region;
        bool background;
    } cases[] = {
        {"the sea, beach and tree line", kites.picture(), kites.land(band), true},
        {"the sky around the kites", kites.picture(), kites.sky(band), true},
        {"the kites themselves", kites.picture(), kites.kiteShapes(band), false},
        {"a disc on a gradient", discOnGradient(size, disc), discRegion(size, disc), false},
        {"a disc standing on the picture's foot", discOnGradient(size, standing), discRegion(size, standing), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SubjectShape shape = SubjectShape::of(bgrCopy(c.picture), regionOf(c.region), band);
        const bool background = shape.spanning >= SubjectEvidence::mostSpanning
                                || 1 - shape.seamlessOutline < SubjectEvidence::leastOutlineOnEdges;
        EXPECT_EQ(background, c.background)
            << "spanning " << shape.spanning << ", seamless outline " << shape.seamlessOutline;
    }
}

// A landscape in bands: sky, a line of hills, a lake, a meadow. Nothing in
// it stands in front of the rest.
QImage landscape(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const double w = size.width();
    const double h = size.height();
    QLinearGradient sky(0, 0, 0, 0.45 * h);
    sky.setColorAt(0, QColor(90, 140, 210));
    sky.setColorAt(1, QColor(200, 215, 230));
    painter.fillRect(QRectF(0, 0, w, 0.45 * h), sky);
    QPainterPath hills(QPointF(0, 0.6 * h));
    for (double x = 0; x <= w; x += 4)
        hills.lineTo(x, 0.4 * h + 0.05 * h * std::sin(x / w * 7) + 0.02 * h * std::sin(x / w * 23));
    hills.lineTo(w, 0.6 * h);
    hills.closeSubpath();
    painter.fillPath(hills, QColor(60, 90, 70));
    painter.fillRect(QRectF(0, 0.55 * h, w, 0.15 * h), QColor(70, 110, 150));
    painter.fillRect(QRectF(0, 0.7 * h, w, 0.3 * h), QColor(110, 150, 60));
    painter.end();
    test::addGrain(image);
    return image;
}

TEST_F(SaliencyMaskerTest, ALandscapeHasNoSubject)
{
    for (const QSize size : {QSize(1200, 800), QSize(900, 900)}) {
        SCOPED_TRACE(size.width());
        EXPECT_TRUE(masker.mask(landscape(size)).isNull());
    }
}

// The picture as a lens out of focus would show it.
QImage outOfFocus(const QImage& picture, double sigma)
{
    const cv::Mat soft = bgrCopy(picture);
    cv::GaussianBlur(soft, soft, cv::Size(), sigma);
    const QImage view(soft.data, soft.cols, soft.rows, static_cast<qsizetype>(soft.step), QImage::Format_BGR888);
    return view.convertToFormat(QImage::Format_RGB32);
}

// A mask (white on the subject) as a cut-out: opaque where it is white.
QImage asCutout(const QImage& mask)
{
    QImage cutout(mask.size(), QImage::Format_ARGB32);
    cutout.fill(Qt::black);
    cutout.setAlphaChannel(mask);
    return cutout;
}

// A disc in focus beside a large blurred shape of another colour, as a
// shallow focus leaves the things behind a subject: the cut-out is the disc,
// and nothing of the blur.
TEST_F(SaliencyMaskerTest, TheBlurredShapesBesideASubjectInFocusStayOut)
{
    const QSize size(900, 600);
    const Disc sharp{{620, 330}, 120};
    const Disc blurred{{230, 220}, 150};
    QImage picture = outOfFocus(discOnGradient(size, blurred, {{70, 110, 60}, {120, 150, 90}, {240, 170, 40}}), 25);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 40));
        painter.drawEllipse(sharp.centre, sharp.radius, sharp.radius);
    }
    test::addGrain(picture);
    const QImage mask = masker.mask(picture);
    ASSERT_FALSE(mask.isNull());
    int inSharp = 0;
    int sharpArea = 0;
    int inBlurred = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool in = mask.constScanLine(y)[x] > 127;
            if (sharp.holds(x, y)) {
                ++sharpArea;
                inSharp += in ? 1 : 0;
            } else if (blurred.holds(x, y)) {
                inBlurred += in ? 1 : 0;
            }
        }
    EXPECT_GE(double(inSharp) / sharpArea, 0.95);
    EXPECT_EQ(inBlurred, 0);
}

// A striped disc in focus, green as the blurred foliage all along the
// picture's edges, before a blurred orange glow: the colours of a blurred
// background are no sign that a subject in focus is part of it.
TEST_F(SaliencyMaskerTest, ASubjectInFocusMayShareTheColoursOfTheBlurBehindIt)
{
    const QSize size(900, 600);
    const Disc subject{{450, 300}, 110};
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(60, 140, 60));
    {
        QPainter painter(&picture);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 140, 50));
        painter.drawEllipse(QPointF(450, 300), 300, 220);
    }
    picture = outOfFocus(picture, 40);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (subject.holds(x, y))
                picture.setPixelColor(x, y, (x / 12) % 2 ? QColor(60, 140, 60) : QColor(100, 180, 95));
    test::addGrain(picture);
    const QImage mask = masker.mask(picture);
    ASSERT_FALSE(mask.isNull());
    const Fit fit = fitOf(asCutout(mask), subject);
    EXPECT_GE(fit.kept, 0.9);
    EXPECT_LT(fit.extra, 0.1);
}

// Sweets strewn on a white tablecloth, none of them standing out from the
// others: the cut-out is all of them together, and none of the cloth.
TEST_F(SaliencyMaskerTest, LikeThingsOnABackdropAreCutOutTogether)
{
    const QSize size(900, 600);
    const struct {
        Disc disc;
        QColor colour;
    } sweets[] = {
        {{{180, 200}, 45}, {210, 30, 40}},  {{{330, 140}, 45}, {40, 170, 60}},  {{{520, 230}, 45}, {40, 80, 200}},
        {{{700, 160}, 45}, {230, 120, 30}}, {{{250, 400}, 45}, {90, 40, 30}},   {{{450, 430}, 45}, {210, 30, 40}},
        {{{660, 420}, 45}, {40, 170, 60}},
    };
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(245, 245, 250));
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (const auto& sweet : sweets) {
            painter.setBrush(sweet.colour);
            painter.drawEllipse(sweet.disc.centre, sweet.disc.radius, sweet.disc.radius);
        }
    }
    test::addGrain(picture);
    const QImage mask = masker.mask(picture);
    ASSERT_FALSE(mask.isNull());
    double sweetArea = 0;
    double outside = 0;
    for (const auto& sweet : sweets) {
        SCOPED_TRACE(sweet.disc.centre.x());
        const Fit fit = fitOf(asCutout(mask), sweet.disc);
        EXPECT_GE(fit.kept, 0.9);
        sweetArea += M_PI * sweet.disc.radius * sweet.disc.radius;
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (mask.constScanLine(y)[x] > 127 &&
                std::none_of(std::begin(sweets), std::end(sweets), [&](const auto& sweet) { return sweet.disc.holds(x, y); }))
                ++outside;
    EXPECT_LT(outside / sweetArea, 0.05);
}

// A ribbon swept in from the picture's side across a gradient, as abstract
// wallpapers draw: sharp, apart from the picture's edges in colour, the one
// thing that stands out, yet no subject, since it has no body anywhere along
// its length. Every other cue speaks for it, so only its thinness keeps it
// from a cut-out.
TEST_F(SaliencyMaskerTest, ASweptRibbonIsNoSubject)
{
    const QSize size(900, 600);
    QImage picture = discOnGradient(size, {{0, 0}, 0});
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath sweep({-30, 110});
        sweep.cubicTo(760, 160, 160, 440, 680, 500);
        painter.strokePath(sweep, QPen(QColor(230, 120, 40), 44, Qt::SolidLine, Qt::RoundCap));
    }
    test::addGrain(picture);
    const SaliencyMasker::Finding finding = masker.find(picture);
    ASSERT_TRUE(finding.evidence);
    EXPECT_TRUE(finding.mask.isNull());
    EXPECT_LT(finding.evidence->thickness, SubjectEvidence::leastThickness);
    SubjectEvidence withABody = *finding.evidence;
    withABody.thickness = 0.5;
    EXPECT_TRUE(withABody.isSubject()) << withABody.confidence();
}

// What decides between a cut-out and none: every cue must clear what it
// needs; one that falls short is enough for none.
TEST(SubjectEvidenceTest, EveryCueMustAgree)
{
    SubjectEvidence clear;
    clear.saliencyGap = 0.7;
    clear.mainShare = 1;
    clear.colourApart = 0.95;
    clear.shape.seamlessOutline = 0.02;
    clear.sharpOutline = 0.95;
    clear.thickness = 0.5;
    clear.agreement = 0.9;
    ASSERT_TRUE(clear.isSubject()) << clear.confidence();
    SubjectEvidence slenderAndWhole = clear;
    slenderAndWhole.thickness = 0.1;
    EXPECT_TRUE(slenderAndWhole.isSubject()) << "a slender thing seen whole, such as a rocket";
    const struct {
        const char* name;
        void (*spoil)(SubjectEvidence&);
    } cases[] = {
        {"no more salient than the rest", [](SubjectEvidence& e) { e.saliencyGap = 0.2; }},
        {"one of many things that draw the eye", [](SubjectEvidence& e) { e.mainShare = 0.5; }},
        {"the colours of the picture's edges", [](SubjectEvidence& e) { e.colourApart = 0.3; }},
        {"an outline across one surface", [](SubjectEvidence& e) { e.shape.seamlessOutline = 0.5; }},
        {"from side to side", [](SubjectEvidence& e) { e.shape.spanning = 0.5; }},
        {"an outline off the picture's sharp edges", [](SubjectEvidence& e) { e.sharpOutline = 0.5; }},
        {"cut off by the frame", [](SubjectEvidence& e) { e.edgeContact = 0.3; }},
        {"a band across the picture", [](SubjectEvidence& e) { e.band = 0.8; }},
        {"a thin ribbon the frame cuts off", [](SubjectEvidence& e) {
             e.thickness = 0.1;
             e.edgeContact = 0.02;
         }},
        {"where the pixels and the regions disagree", [](SubjectEvidence& e) { e.agreement = 0.1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SubjectEvidence spoilt = clear;
        c.spoil(spoilt);
        EXPECT_FALSE(spoilt.isSubject()) << spoilt.confidence();
        EXPECT_LT(spoilt.confidence(), clear.confidence());
    }
}

// Photographs whose subjects fill more of the frame than a cut-out may, and
// run off it on several sides (a cat's face, a portrait, a cup from above):
// no cut-out, rather than a part of the subject or of what is around it.
TEST_F(SaliencyMaskerTest, SubjectsThatFillTheFrameGetNoCutout)
{
    for (const char* photo : {"astronaut.png", "chelsea.png", "coffee.png"}) {
        SCOPED_TRACE(photo);
        const std::string path = std::string(QV_SAMPLE_PHOTOS "/") + photo;
        ASSERT_FALSE(DepthMasker::load(path).isNull());
        EXPECT_FALSE(DepthMasker(home.path(), masker).makeCutout(path));
    }
}

} // namespace
} // namespace qv
