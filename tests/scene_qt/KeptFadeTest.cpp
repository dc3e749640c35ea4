#include "scene/qt/pixels/KeptFade.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/scene_qt/PictureChecks.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qv::test {
namespace {

// The lyrics' fade: clear at both ends, opaque in between.
QBrush fade(qreal height, qreal top, qreal bottom)
{
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    gradient.setColorAt(top, QColor::fromRgbF(0, 0, 0, 1));
    gradient.setColorAt(bottom, QColor::fromRgbF(0, 0, 0, 1));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    return gradient;
}

// An item of `points` at `ratio` pixels a point, its picture whole pixels.
struct Case {
    QSizeF points;
    qreal ratio;
    qreal top;
    qreal bottom;
};

// Over every line, and over a band of them (the rest left as it was), the
// kept fade leaves each pixel as Qt's own fill does: at whole and part
// pixels a point, where the item's edges cut its last pixels, and with the
// rounding of every share of every level.
TEST(KeptFadeTest, KeepsOfEachPixelWhatTheFillKeeps)
{
    application();
    QRandomGenerator random(37);
    std::vector<Case> cases{{{487, 244}, 1, 0.14, 0.8},
                            {{487, 244}, 2, 0.14, 0.8},
                            {{486.6, 243.7}, 1.5, 0.03, 0.7},
                            {{300.4, 180.2}, 1.25, 0.14, 0.8}};
    for (int k = 0; k < 40; ++k)
        cases.push_back({{20 + random.bounded(400.0), 20 + random.bounded(300.0)},
                         std::array{1.0, 1.25, 1.5, 2.0}[random.bounded(4)], random.bounded(0.4),
                         0.6 + random.bounded(0.4)});
    quint32 seed = 1;
    for (const Case& c : cases) {
        const QRectF area(QPointF(0, 0), c.points);
        const QSize pixels(static_cast<int>(std::ceil(c.points.width() * c.ratio)),
                           static_cast<int>(std::ceil(c.points.height() * c.ratio)));
        const QTransform transform = QTransform::fromScale(c.ratio, c.ratio);
        const QBrush brush = fade(c.points.height(), c.top, c.bottom);
        // Clear pixels among it, as a row's picture has.
        const QImage picture = noise(pixels, seed++, 3);
        const int first = static_cast<int>(random.bounded(pixels.height()));
        const int end = first + 1 + static_cast<int>(random.bounded(pixels.height() - first));
        const QRect band(0, first, pixels.width(), end - first);
        const std::string name = std::to_string(c.points.width()) + "x" + std::to_string(c.points.height()) + " at " +
                                 std::to_string(c.ratio);

        const KeptFade kept(pixels, transform, area, brush);
        for (const QRect& lines : {QRect(QPoint(0, 0), pixels), band}) {
            QImage filled = picture;
            {
                QPainter painter(&filled);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipRect(lines);
                painter.setTransform(transform);
                painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                painter.fillRect(area, brush);
            }
            QImage applied = picture;
            ASSERT_TRUE(kept.fits(applied, transform, area, brush)) << name;
            kept.apply(applied, lines.top(), lines.bottom() + 1);
            EXPECT_TRUE(applied == filled) << name << ", lines " << lines.top() << " to " << lines.bottom()
                                           << ", first difference " << firstDifference(applied, filled);
        }
    }
}

// A picture of another size, format, pixel ratio or fade is not kept from.
TEST(KeptFadeTest, FitsOnlyItsOwnPictures)
{
    application();
    const QRectF area(0, 0, 100, 50);
    const QTransform transform = QTransform::fromScale(2, 2);
    const QBrush brush = fade(50, 0.1, 0.9);
    const KeptFade kept({200, 100}, transform, area, brush);
    const QImage picture({200, 100}, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(kept.fits(picture, transform, area, brush));
    EXPECT_FALSE(kept.fits(QImage({201, 100}, QImage::Format_ARGB32_Premultiplied), transform, area, brush));
    EXPECT_FALSE(kept.fits(picture.convertToFormat(QImage::Format_ARGB32), transform, area, brush));
    QImage withRatio = picture;
    withRatio.setDevicePixelRatio(2);
    EXPECT_FALSE(kept.fits(withRatio, transform, area, brush));
    EXPECT_FALSE(kept.fits(picture, QTransform::fromScale(1.5, 1.5), area, brush));
    EXPECT_FALSE(kept.fits(picture, transform, QRectF(0, 0, 100, 49), brush));
    EXPECT_FALSE(kept.fits(picture, transform, area, fade(50, 0.2, 0.9)));
    EXPECT_FALSE(KeptFade().fits(picture, transform, area, brush));
}

} // namespace
} // namespace qv::test
