#include "scene/logic/Shimmer.h"
#include "scene/qt/items/ProgressBar.h"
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

// Over a whole sweep, the band lies beyond the bar, over its middle and over
// its rounded ends: every step looks as the bar drawn whole, for bars of
// whole and part pixels and at several pixel ratios.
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

// The band layer's picture of a step is drawn over the last step's, on a
// painter that keeps the capsule's clip: over sweeps of bars of several
// widths, track opacities and pixel ratios, changed between sweeps while the
// painter stays, each step is byte for byte the bar drawn whole, and a
// picture still held from an earlier step is left as it was.
TEST(ProgressBarTest, TheBandLayersStepsLookAsTheWholeBar)
{
    application();
    Bar bar;
    bar.setFill(QStringLiteral("shimmer"));
    struct Look {
        QSizeF size;
        qreal trackOpacity;
        qreal ratio;
    };
    const Look looks[] = {
        {{396.9, 6.75}, 0.2, 1}, {{396.9, 6.75}, 0.2, 2},  {{396.9, 6.75}, 0.35, 2}, {{318.5, 6}, 0.35, 1},
        {{319, 7}, 1.0, 2},      {{120.25, 5.5}, 0.5, 1},  {{120.25, 5.5}, 0.5, 2},  {{1000, 9.45}, 0.12, 1.25},
        {{24, 4}, 0.2, 1},       {{396.9, 6.75}, 0.2, 1},
    };
    double date = 1'700'000'000.0;
    for (const Look& look : looks) {
        bar.setSize(look.size);
        bar.setTrackOpacity(look.trackOpacity);
        QImage held;
        QImage heldAsItWas;
        for (int step = 0; step < 60; ++step, date += 1 / 30.0) {
            bar.setDate(date);
            const QImage& drawn = bar.bandPicture(look.ratio);
            ASSERT_FALSE(drawn.isNull());
            ASSERT_EQ(drawn, bar.whole(look.ratio)) << look.size.width() << "×" << look.size.height() << " of "
                                                    << look.trackOpacity << " at ratio " << look.ratio << ", step " << step;
            if (step % 20 == 7) {
                held = drawn;
                heldAsItWas = drawn.copy();
            }
            ASSERT_EQ(held, heldAsItWas) << "a held picture drawn over at step " << step;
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
