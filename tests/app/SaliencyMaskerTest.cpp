// The subject masker on pictures whose subject is known: generated discs,
// plain pictures without one, a landscape whose background must not pass for
// a subject, and photographs of Debian's scikit-image data.
#include "app/wallpaper/DepthMasker.h"
#include "app/wallpaper/OpenCvImages.h"
#include "app/wallpaper/SaliencyMasker.h"
#include "app/wallpaper/SubjectShape.h"
#include "tests/app/KitesOverABeach.h"
#include "tests/app/QtEvents.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

struct Disc {
    QPointF centre;
    double radius;
    [[nodiscard]] bool holds(int x, int y) const { return std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) < radius; }
};

// An orange disc on a diagonal blue gradient, as a wallpaper might be.
QImage discOnGradient(QSize size, const Disc& disc)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(160, 190, 220));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 120, 40));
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
// go on into what surrounds them, or run from side to side, are background.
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
        EXPECT_EQ(shape.isBackground(), c.background)
            << "spanning " << shape.spanning << ", seamless outline " << shape.seamlessOutline;
    }
}

// Photographs whose subjects a person points at without doubt: points on the
// subject must be in the mask and points of the background out of it.
TEST_F(SaliencyMaskerTest, SubjectsOfPhotographs)
{
    struct Point {
        int x, y;
    };
    const struct {
        const char* photo;
        std::vector<Point> subject;
        std::vector<Point> background;
    } cases[] = {
        {"astronaut.png",
         {{225, 115}, {200, 60}, {100, 380}, {250, 330}, {60, 470}},
         {{300, 30}, {480, 120}, {330, 200}, {20, 20}}},
        {"chelsea.png", {{170, 110}, {260, 180}, {320, 130}}, {{440, 100}, {430, 250}, {20, 20}}},
        {"coffee.png", {{290, 150}, {130, 250}, {360, 290}, {230, 60}}, {{560, 360}, {20, 20}, {540, 60}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        const QImage photo(QStringLiteral(QV_SAMPLE_PHOTOS "/") + QString::fromUtf8(c.photo));
        ASSERT_FALSE(photo.isNull());
        const QImage mask = masker.mask(photo);
        ASSERT_FALSE(mask.isNull());
        for (const Point& p : c.subject)
            EXPECT_GT(mask.pixelColor(p.x, p.y).value(), 127) << "subject at " << p.x << "," << p.y;
        for (const Point& p : c.background)
            EXPECT_LT(mask.pixelColor(p.x, p.y).value(), 128) << "background at " << p.x << "," << p.y;
    }
}

} // namespace
} // namespace qv
