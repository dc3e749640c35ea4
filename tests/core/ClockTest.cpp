#include "core/sys/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>

namespace qv {
namespace {

// Sets the process's time zone for one test.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) : m_zone("TZ", zone) { ::tzset(); }

private:
    // Declared first so that it runs after m_zone has restored TZ.
    struct Reread {
        ~Reread() { ::tzset(); }
    } m_reread;
    test::ScopedEnv m_zone;
};

TEST(SystemClockTest, LocalDaysFollowTheZone)
{
    const ZoneGuard zone("UTC-2"); // two hours east of UTC
    const SystemClock clock;
    EXPECT_EQ(clock.startOfLocalDay(86400), 79200);
    EXPECT_EQ(clock.localDate(79199), (LocalDate{1970, 1, 1}));
    EXPECT_EQ(clock.localDate(79200), (LocalDate{1970, 1, 2}));
    EXPECT_EQ(clock.localDate(79200).key(), "1970-01-02");
}

TEST(ManualClockTest, AgreesWithTheSystemCalendar)
{
    const ZoneGuard zone("UTC-2");
    const SystemClock system;
    const test::ManualClock manual(0, 7200);
    for (double t : {-90000.0, 0.0, 79199.0, 79200.0, 1'700'000'000.0, 1'798'000'000.5}) {
        EXPECT_EQ(manual.localDate(t), system.localDate(t)) << t;
        EXPECT_EQ(manual.startOfLocalDay(t), system.startOfLocalDay(t)) << t;
    }
    EXPECT_EQ(daysFromCivil({1970, 1, 1}), 0);
    EXPECT_EQ(daysFromCivil({1969, 12, 31}), -1);
    EXPECT_EQ(daysFromCivil({2026, 12, 16}), 20803);
}

} // namespace
} // namespace qv
