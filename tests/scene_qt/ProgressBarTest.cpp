#include "scene/logic/Shimmer.h"
#include "scene/qt/ProgressBar.h"
#include "tests/scene_qt/OffscreenApplication.h"

#include <QImage>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// The bar's picture as each shimmer step makes it (the band over the kept
// track), and as it is drawn whole.
class Bar : public ProgressBar {
public:
    [[nodiscard]] QImage step(qreal ratio) { return picture(ratio); }
    [[nodiscard]] QImage whole(qreal ratio) { return RenderedItem::picture(ratio); }
};

// A band drawn over the kept track looks exactly as the bar drawn whole, at
// every step and after whatever the track was kept for has changed: its
// size, its opacity, the screen's pixel ratio.
TEST(ProgressBarTest, TheShimmerStepLooksAsTheWholeBar)
{
    application();
    Bar bar;
    bar.setSize(QSizeF(318.5, 6));
    bar.setFill(QStringLiteral("shimmer"));
    struct Step {
        double date;
        QSizeF size;
        qreal trackOpacity;
        qreal ratio;
    };
    const Step steps[] = {
        {1'700'000'000.0, {318.5, 6}, 0.2, 1},
        {1'700'000'000.033, {318.5, 6}, 0.2, 1},  // the band moved, the track kept
        {1'700'000'001.2, {318.5, 6}, 0.2, 1},    // the band at the bar's end
        {1'700'000'001.3, {318.5, 6}, 0.35, 1},   // another track opacity
        {1'700'000'001.4, {200, 4}, 0.35, 1},     // another size
        {1'700'000'001.5, {200, 4}, 0.35, 2},     // another pixel ratio
    };
    for (const Step& s : steps) {
        bar.setDate(s.date);
        bar.setSize(s.size);
        bar.setTrackOpacity(s.trackOpacity);
        const QImage step = bar.step(s.ratio);
        ASSERT_FALSE(step.isNull());
        EXPECT_EQ(step, bar.whole(s.ratio)) << "at " << s.date - 1'700'000'000.0 << " s";
    }
}

// Over a whole sweep, the band lies beyond the bar, over its middle (drawn
// without the capsule's clip) and over its rounded ends: every step looks as
// the bar drawn whole, clipped, for bars of whole and part pixels and at
// several pixel ratios.
TEST(ProgressBarTest, EveryStepOfASweepLooksAsTheWholeBar)
{
    application();
    Bar bar;
    bar.setFill(QStringLiteral("shimmer"));
    const QSizeF sizes[] = {{318.5, 6}, {319, 7}, {200, 4}, {120.25, 5.5}};
    for (const QSizeF size : sizes) {
        bar.setSize(size);
        for (const qreal ratio : {1.0, 1.25, 2.0}) {
            for (int step = 0; step < 80; ++step) {
                const double date = 1'700'000'000.0 + step / 30.0;
                bar.setDate(date);
                ASSERT_EQ(bar.step(ratio), bar.whole(ratio))
                    << size.width() << "×" << size.height() << " at ratio " << ratio << ", step " << step;
            }
        }
    }
}

// Steps that leave the band beyond the bar give the very picture of the step
// before, which the item then does not hand on to be drawn again; the first
// step that brings the band back makes a new one.
TEST(ProgressBarTest, ABandBeyondTheBarKeepsThePicture)
{
    application();
    Bar bar;
    bar.setSize(QSizeF(300, 6));
    bar.setFill(QStringLiteral("shimmer"));
    // From 0.85 of the sweep on, the band's trailing edge is past the bar's end.
    const double sweepStart = 1'700'000'000.0 - Shimmer::phase(1'700'000'000.0) * Shimmer::period;
    const auto at = [&](double phase) { return sweepStart + phase * Shimmer::period; };
    bar.setDate(at(0.9));
    const QImage beyond = bar.step(1);
    bar.setDate(at(0.95));
    const QImage later = bar.step(1);
    EXPECT_EQ(later.cacheKey(), beyond.cacheKey()) << "the same picture, so nothing on screen to redraw";
    EXPECT_EQ(later, bar.whole(1));
    bar.setDate(at(1.3));
    EXPECT_NE(bar.step(1), later) << "the band back over the bar";
}

} // namespace
} // namespace qv::test
