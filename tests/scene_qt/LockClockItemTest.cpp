#include "scene/logic/LockClock.h"
#include "scene/qt/items/LockClockItem.h"
#include "scene/qt/text/SceneFonts.h"
#include "scene/qt/text/TabularText.h"
#include "tests/scene_qt/OffscreenApplication.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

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

// The line traced whole, each digit centred in a cell as wide as the zero
// and the letters between digits as one run.
QPainterPath tracedWhole(const QString& text, const QFont& font, qreal letterSpacing)
{
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    const QFontMetricsF metrics(spaced);
    const qreal cell = metrics.horizontalAdvance(u'0');
    QPainterPath path;
    qreal x = 0;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = from + 1;
        while (!text.at(from).isDigit() && end < text.size() && !text.at(end).isDigit())
            ++end;
        const QString run = text.mid(from, end - from);
        const qreal advance = metrics.horizontalAdvance(run);
        const qreal width = run.at(0).isDigit() ? cell : advance;
        path.addText(x + (width - advance) / 2, 0, spaced, run);
        x += width;
        from = end;
    }
    return path;
}

void expectSameOutline(const QPainterPath& made, const QPainterPath& expected, const QString& text)
{
    ASSERT_EQ(made.elementCount(), expected.elementCount()) << text.toStdString();
    EXPECT_EQ(made.fillRule(), expected.fillRule()) << text.toStdString();
    for (int i = 0; i < made.elementCount(); ++i) {
        const QPainterPath::Element a = made.elementAt(i);
        const QPainterPath::Element b = expected.elementAt(i);
        ASSERT_TRUE(a.type == b.type && a.x == b.x && a.y == b.y) << text.toStdString() << " element " << i;
    }
}

// A line put together from runs traced for earlier lines (a clock that moved
// on a minute, another elapsed time) is, point for point, the line traced
// whole; so is one made where nothing was traced before.
TEST(TabularDigitsTest, LinesMadeOfKeptRunsAreTracedAsWhole)
{
    const QFont time = fontOf(FontDesign::rounded, 600, 37);
    const QFont date = fontOf(FontDesign::default_, 600, 31);
    const std::vector<std::pair<QString, QFont>> lines = {
        {"1:59", time}, {"2:00", time}, {"12:01", time}, {"21:10", time}, {"0:00", time},
        {"Thu 10 Dec", date}, {"Thu 01 Dec", date}, {"Fri 11 Dec", date}, {"", date},
    };
    for (const qreal letterSpacing : {0.0, -2.0}) {
        for (const auto& [text, font] : lines)
            expectSameOutline(TabularText::make(text, font, letterSpacing).path,
                              tracedWhole(text, font, letterSpacing), text);
    }
    std::thread fresh([&] {
        for (const auto& [text, font] : lines)
            expectSameOutline(TabularText::make(text, font).path, tracedWhole(text, font, 0), text);
    });
    fresh.join();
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
