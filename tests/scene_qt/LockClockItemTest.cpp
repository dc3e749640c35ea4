#include "scene/logic/LockClock.h"
#include "scene/qt/LockClockItem.h"
#include "scene/qt/SceneFonts.h"
#include "scene/qt/TabularText.h"
#include "tests/scene_qt/OffscreenApplication.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

QFont fontOf(FontDesign design, int weight, int pixelSize)
{
    application();
    SceneFonts::load();
    QFont font(SceneFonts::family(design, weight));
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

struct DigitsCase {
    const char* name;
    FontDesign design;
    int weight;
    int pixelSize;
    qreal letterSpacing;
    std::vector<QString> texts; // alike but for their digits
};

class TabularDigitsTest : public testing::TestWithParam<DigitsCase> {};

// Lines that differ only in their digits take the same width, whichever
// digits they hold, so a clock's date and time never shift as they change.
TEST_P(TabularDigitsTest, LinesAlikeButForTheirDigitsTakeOneWidth)
{
    const DigitsCase& c = GetParam();
    const QFont font = fontOf(c.design, c.weight, c.pixelSize);
    const qreal width = TabularText::make(c.texts.front(), font, c.letterSpacing).width;
    EXPECT_GT(width, 0);
    for (const QString& text : c.texts) {
        const TabularText line = TabularText::make(text, font, c.letterSpacing);
        EXPECT_NEAR(line.width, width, 0.01) << text.toStdString();
        // The outline stays within the width it claims.
        EXPECT_LE(line.path.boundingRect().right(), width + c.pixelSize * 0.1) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TabularDigitsTest,
    testing::Values(DigitsCase{"dateLine", FontDesign::default_, 600, 31, 0,
                               {"Thu 11 Dec", "Thu 10 Dec", "Thu 18 Dec", "Thu 01 Dec", "Thu 47 Dec"}},
                    DigitsCase{"dateLineGerman", FontDesign::default_, 600, 31, 0,
                               {"Do. 11. Dez.", "Do. 20. Dez.", "Do. 08. Dez."}},
                    DigitsCase{"time", FontDesign::default_, 700, 128, -2, {"11:11", "10:08", "20:05", "00:00"}},
                    DigitsCase{"roundedTime", FontDesign::rounded, 600, 128, -2, {"1:11", "9:58", "7:04"}}),
    [](const testing::TestParamInfo<DigitsCase>& info) { return std::string(info.param.name); });

// Letters between the digits keep the width the font gives their run.
TEST(TabularDigitsTest, LettersKeepTheirRunsWidth)
{
    const QFont font = fontOf(FontDesign::default_, 600, 31);
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(u'0');
    EXPECT_NEAR(TabularText::make("Wed 1", font).width, metrics.horizontalAdvance("Wed ") + zero, 0.01);
    EXPECT_EQ(TabularText::make("", font).width, 0);
}

QImage painted(LockClockItem& clock, const QSize& size)
{
    clock.setSize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    clock.paint(&painter);
    return image;
}

// The highlight adds onto the digits rather than being laid over them: their
// top comes out brighter than any laying over could make it, and below the
// middle of the line they keep the time's own gradient.
TEST(LockClockItemTest, TheHighlightAddsOntoTheDigitsTop)
{
    application();
    SceneFonts::load();
    LockClockItem clock;
    clock.setFamily(SceneFonts::family(FontDesign::default_, 700));
    clock.setDateFamily(SceneFonts::textFamily());
    clock.setTimeText("18:48");
    clock.setDateText("Thu 17 Dec");
    const QImage image = painted(clock, QSize(900, static_cast<int>(clock.implicitHeight())));

    // The most white in each row below the date line, top to bottom: the
    // shadow is black, so only the digits and their highlight bring white.
    QFont date(SceneFonts::textFamily());
    date.setPixelSize(static_cast<int>(LockClock::dateLineSize));
    date.setWeight(QFont::DemiBold);
    const int dateBottom = static_cast<int>(LockClock::metrics(1).stackTopMargin + QFontMetricsF(date).height());
    std::vector<int> rowPeak;
    for (int y = dateBottom; y < image.height(); ++y) {
        int peak = 0;
        for (int x = 0; x < image.width(); ++x)
            peak = std::max(peak, qRed(image.pixel(x, y)));
        rowPeak.push_back(peak);
    }
    const int top = *std::max_element(rowPeak.begin(), rowPeak.end());
    // White 0.35 laid over white 0.62 comes to 0.753 at the very most.
    EXPECT_GE(top, static_cast<int>(255 * 0.76));
    // The lower quarter of the digits carries the gradient alone, at most 0.62.
    const auto firstInk = std::find_if(rowPeak.begin(), rowPeak.end(), [](int a) { return a > 80; });
    const auto lastInk = std::find_if(rowPeak.rbegin(), rowPeak.rend(), [](int a) { return a > 80; }).base();
    ASSERT_LT(firstInk, lastInk);
    const auto lowerQuarter = lastInk - (lastInk - firstInk) / 4;
    EXPECT_LE(*std::max_element(lowerQuarter, lastInk), static_cast<int>(255 * 0.62) + 2);
}

} // namespace
} // namespace qv::test
