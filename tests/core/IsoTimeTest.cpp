#include "core/sys/IsoTime.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr double march10 = 1'773'100'800; // 2026-03-10T00:00:00Z

TEST(InternetDateTime, ParsesFractionalSecondsAndZones)
{
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"2026-03-10T00:00:00.000Z", march10},
        {"2026-03-10T11:02:10.25Z", march10 + 11 * 3600 + 130.25},
        {"2026-03-10T11:02:10.123456789Z", march10 + 11 * 3600 + 130.123456789},
        {"2026-03-10T02:00:00.5+02:00", march10 + 0.5},
        {"2026-03-09T22:30:00.0-01:30", march10},
        {"2024-02-29T00:00:00.0Z", 1'709'164'800},
        {"1970-01-01T00:00:00.000Z", 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parseInternetDateTime(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_DOUBLE_EQ(*parsed, c.seconds) << c.text;
    }
}

TEST(InternetDateTime, RejectsOtherForms)
{
    for (const char* text : {"", "2026-03-10T11:02:10Z", "2026-03-10T11:02:10.Z", "2026-03-10T11:02:10.5",
                             "2026-03-10 11:02:10.5Z", "2026-03-10T11:02:10.5+0200", "2026-13-10T00:00:00.0Z",
                             "2025-02-29T00:00:00.0Z", "2026-03-10T24:00:00.0Z", "2026-03-10T11:60:00.0Z",
                             "2026-03-10T11:02:10.5Zjunk", "2026-3-10T11:02:10.5Z"})
        EXPECT_FALSE(parseInternetDateTime(text)) << text;
}

} // namespace
} // namespace qv
