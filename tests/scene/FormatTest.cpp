#include "scene/logic/Format.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

namespace qv {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t largest = std::numeric_limits<int64_t>::max();

struct SecondsCase {
    double seconds;
    std::string text;
};

class DurationTest : public testing::TestWithParam<SecondsCase> {};

TEST_P(DurationTest, Text)
{
    EXPECT_EQ(Format::duration(GetParam().seconds), GetParam().text) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Seconds, DurationTest,
                         testing::Values(SecondsCase{0, "0s"}, SecondsCase{42, "42s"}, SecondsCase{59.9, "59s"},
                                         SecondsCase{60, "1m"}, SecondsCase{119, "1m"}, SecondsCase{300, "5m"},
                                         SecondsCase{3599, "59m"}, SecondsCase{3600, "1h 0m"},
                                         SecondsCase{3900, "1h 5m"}, SecondsCase{3960, "1h 6m"},
                                         SecondsCase{26 * 3600 + 180 + 59, "26h 3m"}, SecondsCase{-5, "0s"},
                                         SecondsCase{-0.5, "0s"}));

// Differences of time stamps that are not finite or overflow 64 bits still
// give a text rather than undefined behaviour.
INSTANTIATE_TEST_SUITE_P(OutOfRange, DurationTest,
                         testing::Values(SecondsCase{nan, "0s"}, SecondsCase{-infinity, "0s"},
                                         SecondsCase{infinity, "2562047788015215h 30m"},
                                         SecondsCase{1e300, "2562047788015215h 30m"}));

struct AgoCase {
    int64_t seconds;
    std::string text;
};

class AgoTest : public testing::TestWithParam<AgoCase> {};

TEST_P(AgoTest, Text)
{
    EXPECT_EQ(Format::ago(GetParam().seconds), GetParam().text) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Seconds, AgoTest,
                         testing::Values(AgoCase{0, "now"}, AgoCase{9, "now"}, AgoCase{-30, "now"},
                                         AgoCase{std::numeric_limits<int64_t>::min(), "now"}, AgoCase{10, "10s ago"},
                                         AgoCase{12, "12s ago"}, AgoCase{59, "59s ago"}, AgoCase{60, "1m ago"},
                                         AgoCase{125, "2m ago"}, AgoCase{3599, "59m ago"}, AgoCase{3600, "1h ago"},
                                         AgoCase{30 * 3600 + 59, "30h ago"},
                                         AgoCase{largest, "2562047788015215h ago"}));

class ClockTextTest : public testing::TestWithParam<SecondsCase> {};

TEST_P(ClockTextTest, Text)
{
    EXPECT_EQ(Format::clock(GetParam().seconds), GetParam().text) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Seconds, ClockTextTest,
                         testing::Values(SecondsCase{0, "0:00"}, SecondsCase{65.7, "1:05"}, SecondsCase{247, "4:07"},
                                         SecondsCase{3599, "59:59"}, SecondsCase{3599.99, "59:59"},
                                         SecondsCase{3600, "1:00:00"}, SecondsCase{10 * 3600 + 61, "10:01:01"},
                                         SecondsCase{27 * 3600 + 189, "27:03:09"}, SecondsCase{-1, "0:00"},
                                         SecondsCase{nan, "0:00"}, SecondsCase{-infinity, "0:00"},
                                         SecondsCase{infinity, "2562047788015215:30:07"}));

// The application runs under the user's locale; the texts never group digits.
TEST(FormatLocaleTest, NumbersIgnoreTheProcessLocale)
{
    const test::ScopedLocale locale(LC_ALL, "de_DE.UTF-8");
    if (!locale.active())
        GTEST_SKIP() << "no de_DE locale on this system";
    EXPECT_EQ(Format::duration(1234567.0 * 3600), "1234567h 0m");
    EXPECT_EQ(Format::ago(int64_t{1234567} * 3600), "1234567h ago");
    EXPECT_EQ(Format::clock(1234567.0 * 3600 + 65), "1234567:01:05");
}

} // namespace
} // namespace qv
