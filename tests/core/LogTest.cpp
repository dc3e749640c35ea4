#include "core/sys/ALog.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Logging, EntriesOfTheLastHourAreKeptWithTheirCategory)
{
    ALog::readers.info("Sessions per reader ({}): [{}]", "Claude", 3);
    ALog::feed.error("Couldn't decode the hook state file");
    const auto entries = ALog::recent();
    ASSERT_GE(entries.size(), 2u);
    const auto& last = entries.back();
    EXPECT_EQ(last.category, "feed");
    EXPECT_EQ(last.level, ALog::Level::error);
    EXPECT_EQ(last.message, "Couldn't decode the hook state file");
    EXPECT_EQ(entries[entries.size() - 2].message, "Sessions per reader (Claude): [3]");
    EXPECT_EQ(ALog::app.category(), "app");
    EXPECT_EQ(ALog::control.category(), "control");
    EXPECT_EQ(ALog::catalog.category(), "catalog");
}

} // namespace
} // namespace qv
