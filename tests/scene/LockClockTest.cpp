#include "scene/logic/LockClock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qv {
namespace {

// Tuesday 2024-03-05 in UTC; Berlin is an hour ahead then.
constexpr double morning = 1709625900;   // 08:05 UTC, 09:05 in Berlin
constexpr double afternoon = 1709647620; // 14:07 UTC, 15:07 in Berlin
constexpr double noon = 1709636400;      // 11:00 UTC, 12:00 in Berlin
constexpr double lateNight = 1709681400; // 23:30 UTC, 00:30 on Wednesday in Berlin

const std::string berlin = "Europe/Berlin";

struct TimeCase {
    std::string locale;
    double date;
    std::string text;
};

class TimeTextTest : public testing::TestWithParam<TimeCase> {};

// A 12-hour locale shows no am/pm marker and no leading zero; a 24-hour one
// shows two-digit hours.
TEST_P(TimeTextTest, InTheLocalesConvention)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(LockClock::timeText(c.date, {c.locale, berlin}), c.text) << c.locale << " " << c.date;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TimeTextTest,
    testing::Values(TimeCase{"en_US", morning, "9:05"}, TimeCase{"en_US", afternoon, "3:07"},
                    TimeCase{"en_US", noon, "12:00"}, TimeCase{"en_US", lateNight, "12:30"},
                    TimeCase{"de_DE", morning, "09:05"}, TimeCase{"de_DE", afternoon, "15:07"},
                    TimeCase{"de_DE", lateNight, "00:30"}, TimeCase{"en_GB", morning, "09:05"},
                    TimeCase{"en_GB", afternoon, "15:07"}, TimeCase{"en_GB", lateNight, "00:30"},
                    // POSIX names as the environment gives them.
                    TimeCase{"de_DE.UTF-8", afternoon, "15:07"}, TimeCase{"en_US.UTF-8", afternoon, "3:07"},
                    // A locale whose hour pattern puts the am/pm field first.
                    TimeCase{"ko_KR", afternoon, "3:07"}));

struct PatternCase {
    std::string locale;
    std::string pattern;
};

class TimePatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(TimePatternTest, FromTheHourSkeleton)
{
    EXPECT_EQ(LockClock::timePattern({GetParam().locale, berlin}), GetParam().pattern) << GetParam().locale;
}

// German's hour pattern quotes "Uhr", French's "h": literal text, not fields.
INSTANTIATE_TEST_SUITE_P(Locales, TimePatternTest,
                         testing::Values(PatternCase{"en_US", "h:mm"}, PatternCase{"en_AU", "h:mm"},
                                         PatternCase{"zh_TW", "h:mm"}, PatternCase{"de_DE", "HH:mm"},
                                         PatternCase{"fr_FR", "HH:mm"}, PatternCase{"en_GB", "HH:mm"},
                                         PatternCase{"ja_JP", "HH:mm"}, PatternCase{"C", "h:mm"}));

struct DateCase {
    std::string locale;
    double date;
    std::string text;
};

class DateTextTest : public testing::TestWithParam<DateCase> {};

// The locale's own order and punctuation, without its commas.
TEST_P(DateTextTest, WeekdayDayAndMonth)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(LockClock::dateText(c.date, {c.locale, berlin}), c.text) << c.locale << " " << c.date;
}

INSTANTIATE_TEST_SUITE_P(Locales, DateTextTest,
                         testing::Values(DateCase{"en_US", morning, "Tue Mar 5"}, DateCase{"en_GB", morning, "Tue 5 Mar"},
                                         DateCase{"de_DE", morning, "Di. 5. März"},
                                         // Past midnight in Berlin, still Tuesday in UTC.
                                         DateCase{"en_US", lateNight, "Wed Mar 6"},
                                         DateCase{"de_DE", lateNight, "Mi. 6. März"}));

// The user's own hour cycle overrides the locale's either way; the rest of
// the text still follows the locale and zone.
TEST(LockClockTest, TheUsersHourCycleOverridesTheLocale)
{
    struct Case {
        const char* locale;
        HourCycle cycle;
        double date;
        const char* text;
    };
    for (const Case& c : {Case{"en_US", HourCycle::twentyFour, afternoon, "15:07"},
                          Case{"en_US", HourCycle::twentyFour, morning, "09:05"},
                          Case{"en_US", HourCycle::twelve, afternoon, "3:07"},
                          Case{"de_DE", HourCycle::twelve, afternoon, "3:07"},
                          Case{"de_DE", HourCycle::twelve, lateNight, "12:30"},
                          Case{"de_DE", HourCycle::twentyFour, lateNight, "00:30"}}) {
        DateSettings settings{c.locale, berlin};
        settings.hourCycle = c.cycle;
        EXPECT_EQ(LockClock::timeText(c.date, settings), c.text) << c.locale << " " << c.date;
    }
}

// The desktop's choice is asked at every use, so a change needs no restart.
TEST(LockClockTest, CurrentSettingsAskTheReaderEveryTime)
{
    EXPECT_EQ(currentDateSettings().hourCycle, std::nullopt) << "no reader: the locale decides";
    std::optional<HourCycle> desktop;
    setHourCycleReader([&desktop] { return desktop; });
    EXPECT_EQ(currentDateSettings().hourCycle, std::nullopt);
    desktop = HourCycle::twentyFour;
    EXPECT_EQ(currentDateSettings().hourCycle, HourCycle::twentyFour);
    desktop = HourCycle::twelve;
    EXPECT_EQ(currentDateSettings().hourCycle, HourCycle::twelve);
    setHourCycleReader({});
    EXPECT_EQ(currentDateSettings().hourCycle, std::nullopt);
}

TEST(LockClockTest, TimeZoneDecidesTheHourAndDay)
{
    EXPECT_EQ(LockClock::timeText(afternoon, {"de_DE", "UTC"}), "14:07");
    EXPECT_EQ(LockClock::timeText(afternoon, {"de_DE", "Asia/Kolkata"}), "19:37");
    EXPECT_EQ(LockClock::timeText(afternoon, {"en_US", "America/New_York"}), "9:07");
    EXPECT_EQ(LockClock::dateText(lateNight, {"en_US", "UTC"}), "Tue Mar 5");
    // An unknown zone reads as UTC rather than failing.
    EXPECT_EQ(LockClock::timeText(afternoon, {"de_DE", "Nowhere/Atlantis"}), "14:07");
}

TEST(LockClockTest, EnvironmentChoosesWhenNothingIsInjected)
{
    const test::ScopedEnv all("LC_ALL", std::nullopt);
    const test::ScopedEnv time("LC_TIME", "en_US.UTF-8");
    const test::ScopedEnv lang("LANG", "de_DE.UTF-8");
    const test::ScopedEnv zone("TZ", "America/New_York");
    EXPECT_EQ(environmentTimeLocale(), "en_US.UTF-8");
    EXPECT_EQ(LockClock::timeText(afternoon), "9:07");
    {
        const test::ScopedEnv override("LC_ALL", "de_DE.UTF-8");
        const test::ScopedEnv tokyo("TZ", "Asia/Tokyo");
        EXPECT_EQ(LockClock::timeText(afternoon), "23:07");
    }
}

TEST(LockClockTest, EnvironmentLocaleOrder)
{
    const test::ScopedEnv all("LC_ALL", "");
    const test::ScopedEnv time("LC_TIME", std::nullopt);
    const test::ScopedEnv lang("LANG", std::nullopt);
    EXPECT_EQ(environmentTimeLocale(), "C");
    const test::ScopedEnv langSet("LANG", "en_GB.UTF-8");
    EXPECT_EQ(environmentTimeLocale(), "en_GB.UTF-8");
}

TEST(LockClockTest, PosixLocaleNames)
{
    EXPECT_EQ(icuLocaleName("de_DE.UTF-8"), "de_DE");
    EXPECT_EQ(icuLocaleName("de_DE@euro"), "de_DE");
    EXPECT_EQ(icuLocaleName("en_GB"), "en_GB");
    EXPECT_EQ(icuLocaleName("C"), "en_US_POSIX");
    EXPECT_EQ(icuLocaleName("C.UTF-8"), "en_US_POSIX");
    EXPECT_EQ(icuLocaleName("POSIX"), "en_US_POSIX");
    EXPECT_EQ(icuLocaleName(""), "en_US_POSIX");
}

TEST(LockClockTest, DatesThatAreNotFiniteGiveNoText)
{
    for (double date : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(LockClock::timeText(date, {"en_US", berlin}), "");
        EXPECT_EQ(LockClock::dateText(date, {"en_US", berlin}), "");
    }
}

TEST(LockClockTest, ReadingFromTheInjectedClock)
{
    const test::ManualClock clock(afternoon + 30);
    const LockClock::Reading reading = LockClock::read(clock, {"en_GB", berlin});
    EXPECT_EQ(reading, (LockClock::Reading{"Tue 5 Mar", "15:07", afternoon + 60}));
}

TEST(LockClockTest, NextMinute)
{
    EXPECT_EQ(LockClock::nextMinute(afternoon), afternoon + 60);
    EXPECT_EQ(LockClock::nextMinute(afternoon + 59.999), afternoon + 60);
    EXPECT_EQ(LockClock::nextMinute(-1), 0);
    EXPECT_EQ(LockClock::nextMinute(-60), 0);
}

TEST(LockClockTest, MetricsScaleWithTheScene)
{
    const LockClock::Metrics half = LockClock::metrics(0.5);
    EXPECT_EQ(half.timeSize, 64);
    EXPECT_EQ(half.timeKerning, -1);
    EXPECT_EQ(half.shadowRadius, 5);
    EXPECT_EQ(half.shadowOffsetY, 2);
    EXPECT_EQ(half.stackTopMargin, 44);
    EXPECT_EQ(half.timeTopMargin, -6);
    EXPECT_EQ(half.dateLineSize, 15.5);
    EXPECT_EQ(half.stackSpacing, 0);
    EXPECT_EQ(LockClock::metrics(1.0).timeSize, 128);
}

} // namespace
} // namespace qv
