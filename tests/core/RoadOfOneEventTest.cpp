#include "core/store/ControlFile.h"
#include "tests/support/FeedHarness.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace qv {
namespace {

using test::FeedHarness;
using test::session;

std::string hookRecord(const std::string& id, const std::string& status, double updatedAt, const std::string& attention)
{
    return fmt::format(R"({{"sessions":{{"{0}":{{"id":"{0}","status":"{1}","updatedAt":{2},"attention":"{3}"}}}}}})", id,
                       status, updatedAt, attention);
}

// From a hook record to the lock screen: the hook marks a session waiting,
// the next tick merges it, focuses it for two minutes and tells the
// control file at once.
TEST(RoadOfOneEvent, AHookWaitTakesTheFocusAndReachesTheControlFile)
{
    FeedHarness h;
    const double t0 = h.clock().now();
    h.reader(0).scanResult = {session("alpha", AgentStatus::working, 1, t0), session("beta", AgentStatus::working, 2, t0)};
    h.writeStateFile(hookRecord("beta", "working", t0, ""));
    h.feed().setPublishesControl(true);
    h.feed().start();
    ASSERT_EQ(h.feed().focusedID(), "alpha");

    h.clock().advance(3);
    h.writeStateFile(hookRecord("beta", "waiting", h.clock().now(), "Claude needs your permission to use Bash"));
    h.tickAfter(0.5);
    const double tookFocus = h.clock().now();
    ASSERT_TRUE(h.feed().focused());
    EXPECT_EQ(h.feed().focused()->id, "beta");
    EXPECT_EQ(h.feed().focused()->status, AgentStatus::waiting);
    EXPECT_EQ(h.feed().focused()->attention, "Claude needs your permission to use Bash");
    EXPECT_EQ(h.feed().sessions().front().id, "beta"); // waiting sorts first

    const auto control = decodeControlFile(h.home().read(".quorvalent/control.json"));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->focus, "beta");
    EXPECT_EQ(control->updatedAt, tookFocus);

    // Approved: it works again, and still keeps the focus for the two minutes.
    h.clock().advance(5);
    h.writeStateFile(hookRecord("beta", "working", h.clock().now(), ""));
    for (double at = tookFocus + 10; at <= tookFocus + 120; at += 10) {
        h.clock().set(at);
        h.tickAfter(0);
        ASSERT_EQ(h.feed().focusedID(), "beta") << at - tookFocus;
    }
    h.clock().set(tookFocus + 121);
    h.tickAfter(0);
    EXPECT_EQ(h.feed().focusedID(), "alpha");
    EXPECT_EQ(decodeControlFile(h.home().read(".quorvalent/control.json"))->focus, "alpha");
}

} // namespace
} // namespace qv
