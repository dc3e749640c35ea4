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

} // namespace
} // namespace qv::test
