#include "scene/logic/ClockStyle.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <optional>
#include <string>

namespace qv {
namespace {

struct DesignCase {
    std::optional<std::string> font;
    FontDesign design;
};

class ClockDesignTest : public testing::TestWithParam<DesignCase> {};

TEST_P(ClockDesignTest, FromFontName)
{
    const std::optional<std::string>& font = GetParam().font;
    EXPECT_EQ(clockDesign(font), GetParam().design) << font.value_or("(none)");
}

INSTANTIATE_TEST_SUITE_P(
    Names, ClockDesignTest,
    testing::Values(DesignCase{std::nullopt, FontDesign::rounded}, DesignCase{"Soft", FontDesign::rounded},
                    DesignCase{"SOFT", FontDesign::rounded}, DesignCase{"rounded", FontDesign::rounded},
                    DesignCase{"RoUnDeD", FontDesign::rounded},
                    // Only the whole name means rounded.
                    DesignCase{"Soft Rounded", FontDesign::default_}, DesignCase{"Extra Soft", FontDesign::default_},
                    DesignCase{"", FontDesign::default_}, DesignCase{"SF Pro", FontDesign::default_},
                    DesignCase{"Serif", FontDesign::serif}, DesignCase{"DejaVu Sans Serif", FontDesign::serif},
                    DesignCase{"New York", FontDesign::serif}, DesignCase{"NEW YORK", FontDesign::serif},
                    DesignCase{"nEw YoRk Small", FontDesign::serif},
                    // Any "ny" in a row reads as New York's short name.
                    DesignCase{"Tiny", FontDesign::serif}, DesignCase{"Canyon", FontDesign::serif},
                    DesignCase{"SF Mono", FontDesign::monospaced}, DesignCase{"MONOSPACE", FontDesign::monospaced},
                    // Serif is tested first.
                    DesignCase{"Mono Serif", FontDesign::serif}, DesignCase{"Mony", FontDesign::serif}));

struct WeightCase {
    std::optional<double> weight;
    FontWeight expected;
};

class ClockWeightTest : public testing::TestWithParam<WeightCase> {};

TEST_P(ClockWeightTest, FromNumber)
{
    EXPECT_EQ(clockWeight(GetParam().weight), GetParam().expected) << GetParam().weight.value_or(-1);
}

// Each band's lower edge belongs to it.
INSTANTIATE_TEST_SUITE_P(
    Bands, ClockWeightTest,
    testing::Values(WeightCase{std::nullopt, FontWeight::semibold}, WeightCase{-100, FontWeight::ultraLight},
                    WeightCase{0, FontWeight::ultraLight}, WeightCase{100, FontWeight::ultraLight},
                    WeightCase{249.99, FontWeight::ultraLight}, WeightCase{250, FontWeight::thin},
                    WeightCase{349, FontWeight::thin}, WeightCase{350, FontWeight::light},
                    WeightCase{450, FontWeight::regular}, WeightCase{549, FontWeight::regular},
                    WeightCase{550, FontWeight::medium}, WeightCase{650, FontWeight::semibold},
                    WeightCase{749, FontWeight::semibold}, WeightCase{750, FontWeight::bold},
                    WeightCase{850, FontWeight::heavy}, WeightCase{949, FontWeight::heavy},
                    WeightCase{950, FontWeight::black}, WeightCase{1000, FontWeight::black},
                    WeightCase{std::numeric_limits<double>::infinity(), FontWeight::black},
                    WeightCase{std::numeric_limits<double>::quiet_NaN(), FontWeight::semibold}));

TEST(ClockStyleTest, DefaultsAndMake)
{
    // The record's own initial values; the lock screen's defaults differ in weight.
    EXPECT_EQ(ClockStyle{}, (ClockStyle{FontDesign::rounded, FontWeight::bold}));
    EXPECT_EQ(ClockStyle::make(std::nullopt, std::nullopt), (ClockStyle{FontDesign::rounded, FontWeight::semibold}));
    EXPECT_EQ(ClockStyle::make("SF Mono", 300.0), (ClockStyle{FontDesign::monospaced, FontWeight::thin}));
}

// Names are lower-cased by Unicode's rules whatever the process's locale.
TEST(ClockStyleTest, TurkishLocaleStillFindsSerif)
{
    const test::ScopedLocale locale(LC_ALL, "tr_TR.UTF-8");
    if (!locale.active())
        GTEST_SKIP() << "no tr_TR locale on this system";
    EXPECT_EQ(clockDesign("SERIF"), FontDesign::serif);
    EXPECT_EQ(clockDesign("ÉCLAT MONO"), FontDesign::monospaced);
}

TEST(ClockStyleTest, NumericWeights)
{
    EXPECT_EQ(numericWeight(FontWeight::ultraLight), 100);
    EXPECT_EQ(numericWeight(FontWeight::regular), 400);
    EXPECT_EQ(numericWeight(FontWeight::semibold), 600);
    EXPECT_EQ(numericWeight(FontWeight::black), 900);
}

} // namespace
} // namespace qv
