#include "scene/qt/items/ProgressBar.h"
#include "scene/qt/window/BandLayer.h"
#include "tests/scene_qt/OffscreenApplication.h"

#include <QImage>
#include <QRegion>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// A frame with something different under every pixel, as a wallpaper is.
QImage background(QSize pixels, QImage::Format format, qreal ratio)
{
    QImage frame(pixels, format);
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            row[x] = qRgb((x * 7 + y * 3) % 256, (x * 13) % 256, (y * 29 + x) % 256);
    }
    frame.setDevicePixelRatio(ratio);
    return frame;
}

// Where the renderer draws a bar's picture: at its own size, on whole pixels
// but for `error`, as the renderer's single-precision matrices leave it.
BandLayer::Placement placed(const ProgressBar& bar, QPointF at, qreal error, qreal ratio)
{
    const QPointF snapped(std::round(at.x() * ratio) / ratio + error, std::round(at.y() * ratio) / ratio + error);
    const QSizeF size(std::ceil(bar.width() * ratio) / ratio, std::ceil(bar.height() * ratio) / ratio);
    return {QTransform::fromTranslate(snapped.x(), snapped.y()), QRectF(QPointF(0, 0), size),
            QRectF(snapped, size).toAlignedRect()};
}

struct Placed {
    std::unique_ptr<ProgressBar> bar;
    QPointF at;
    qreal error;
};

std::unique_ptr<ProgressBar> shimmering(QSizeF size, qreal trackOpacity)
{
    auto bar = std::make_unique<ProgressBar>();
    bar->setSize(size);
    bar->setTrackOpacity(trackOpacity);
    bar->setFill(QStringLiteral("shimmer"));
    return bar;
}

// The frame with every bar still there kept anew over `under`: what a whole
// frame draws at the bars' date.
QImage keptAnew(const QImage& under, const std::vector<Placed>& bars, qreal ratio)
{
    QImage frame = under.copy();
    BandLayer layer;
    for (const Placed& placed : bars) {
        if (placed.bar)
            (void)layer.keep(frame, *placed.bar, test::placed(*placed.bar, placed.at, placed.error, ratio), ratio);
    }
    return frame;
}

// Whether `after` differs from `before` only within `region`.
bool changedOnlyWithin(const QImage& before, const QImage& after, const QRegion& region)
{
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y) && !region.contains(QPoint(x, y)))
                return false;
        }
    }
    return true;
}

// A step draws again only the columns each band left or reached, over the
// pixels kept under them, blending the bar's picture itself where it lies on
// whole pixels: over a sweep, the frame is byte for byte what keeping the
// bars anew at the step's date draws with Qt's painter, and the step hands on
// every pixel that changed. At whole and part pixel ratios, on opaque and
// clear frames, with bars a hair off whole pixels either way, a second bar
// over part of the first (each bar's columns are drawn again in the other),
// and after the second has gone (its kept pixels come back).
TEST(BandLayerStepTest, AStepDrawsWhatKeepingTheBarsAnewDraws)
{
    application();
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            std::vector<Placed> bars;
            bars.push_back({shimmering({396.9, 6.75}, 0.2), QPointF(20.4, 10), -2.3e-4});
            bars.push_back({shimmering({250.3, 5.5}, 0.6), QPointF(260, 13), 3.1e-4});
            const QImage under = background((QSizeF(600, 30) * ratio).toSize(), format, ratio);
            double date = 1'700'000'000.0;
            for (const Placed& placed : bars)
                placed.bar->setDate(date);
            QImage frame = under.copy();
            BandLayer layer;
            for (const Placed& placed : bars)
                (void)layer.keep(frame, *placed.bar, test::placed(*placed.bar, placed.at, placed.error, ratio), ratio);
            for (int step = 1; step <= 100; ++step) {
                if (step == 70)
                    bars.back().bar.reset();
                date += 1 / 30.0;
                for (const Placed& placed : bars) {
                    if (placed.bar)
                        placed.bar->setDate(date);
                }
                const QImage before = frame.copy();
                const QRegion changed = layer.step(frame, ratio);
                ASSERT_EQ(frame, keptAnew(under, bars, ratio))
                    << "format " << format << " at ratio " << ratio << ", step " << step;
                ASSERT_TRUE(changedOnlyWithin(before, frame, changed))
                    << "format " << format << " at ratio " << ratio << ", step " << step;
            }
        }
    }
}

} // namespace
} // namespace qv::test
