#include "tests/support/FeedHarness.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::FeedHarness;
using test::session;

// Three working sessions A, B, C (in start order) reported by the first reader.
class FocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const double t = m_h.clock().now();
        m_h.reader(0).scanResult = {session("A", AgentStatus::working, 1, t), session("B", AgentStatus::working, 2, t),
                                    session("C", AgentStatus::working, 3, t)};
        m_h.feed().setPublishesControl(true);
        m_h.feed().start();
    }

    void setStatus(const std::string& id, AgentStatus status)
    {
        for (auto& s : m_h.reader(0).scanResult) {
            if (s.id == id)
                s.status = status;
        }
        m_h.fileEvent();
    }

    std::optional<FileStamp> controlStamp() { return fileStamp(m_h.home() / ".quorvalent/control.json"); }

    FeedHarness m_h;
};

TEST_F(FocusTest, FirstSessionTakesTheFocusAndRotationWaitsItsTurn)
{
    EXPECT_EQ(m_h.feed().focusedID(), "A");
    m_h.tickAfter(2);
    m_h.tickAfter(18); // exactly 20 s since the focus was set: not yet
    EXPECT_EQ(m_h.feed().focusedID(), "A");
    m_h.tickAfter(1);
    EXPECT_EQ(m_h.feed().focusedID(), "B");
    m_h.feed().setFocusedID("C");
    m_h.tickAfter(21);
    EXPECT_EQ(m_h.feed().focusedID(), "A"); // wraps around
}

TEST_F(FocusTest, ASessionThatStartsToWaitTakesAndHoldsTheFocus)
{
    m_h.clock().advance(1.5);
    setStatus("C", AgentStatus::waiting);
    const auto before = controlStamp();
    m_h.tickAfter(0.5);
    EXPECT_EQ(m_h.feed().focusedID(), "C");
    EXPECT_EQ(m_h.feed().manualUntil(), m_h.clock().now() + 120);
    EXPECT_NE(controlStamp(), before); // written at once, not at the fifth tick

    // While it waits, rotation never comes.
    for (int i = 0; i < 5; ++i)
        m_h.tickAfter(60);
    EXPECT_EQ(m_h.feed().focusedID(), "C");

    // Once it works again it keeps the focus until the rotation interval passes.
    setStatus("C", AgentStatus::working);
    m_h.tickAfter(2);
    EXPECT_EQ(m_h.feed().sessions().back().id, "C");
    m_h.tickAfter(1);
    EXPECT_EQ(m_h.feed().focusedID(), "A");
}

TEST_F(FocusTest, ASessionThatAppearsAlreadyWaitingIsReachedByRotation)
{
    m_h.reader(0).scanResult.push_back(session("D", AgentStatus::waiting, 4, m_h.clock().now()));
    m_h.fileEvent();
    m_h.tickAfter(2);
    EXPECT_EQ(m_h.feed().sessions().front().id, "D");
    EXPECT_EQ(m_h.feed().focusedID(), "A");
}

TEST_F(FocusTest, TwoSessionsStartingToWaitTogether)
{
    m_h.clock().advance(1.5);
    setStatus("C", AgentStatus::waiting);
    setStatus("B", AgentStatus::waiting);
    m_h.tickAfter(0.5);
    EXPECT_EQ(m_h.feed().focusedID(), "B"); // first in display order
}

TEST_F(FocusTest, AVanishedFocusGoesToTheFirstSessionAndKeepsTheHold)
{
    m_h.feed().focus("B");
    const double hold = m_h.feed().manualUntil();
    m_h.reader(0).scanResult.erase(m_h.reader(0).scanResult.begin() + 1);
    m_h.feed().setAliveIDs(std::set<std::string>{"A", "C"});
    m_h.fileEvent();
    m_h.tickAfter(2);
    EXPECT_EQ(m_h.feed().focusedID(), "A");
    EXPECT_EQ(m_h.feed().manualUntil(), hold);
}

TEST_F(FocusTest, StepWrapsAndHolds)
{
    m_h.feed().step(-1);
    EXPECT_EQ(m_h.feed().focusedID(), "C");
    EXPECT_EQ(m_h.feed().manualUntil(), m_h.clock().now() + 120);
    m_h.feed().step(1);
    EXPECT_EQ(m_h.feed().focusedID(), "A");
    m_h.feed().step(1);
    EXPECT_EQ(m_h.feed().focusedID(), "B");
    // Deltas larger than the list stay inside it.
    m_h.feed().step(-7);
    EXPECT_EQ(m_h.feed().focusedID(), "A");
    m_h.feed().step(8);
    EXPECT_EQ(m_h.feed().focusedID(), "C");
    m_h.feed().step(INT64_MIN + 1);
    EXPECT_TRUE(m_h.feed().focused());
}

TEST_F(FocusTest, FollowingAControlFileStopsRotation)
{
    m_h.feed().setPublishesControl(false);
    m_h.home().write(".quorvalent/control.json",
                     R"({"paused":[],"updatedAt":)" + std::to_string(m_h.clock().now()) + R"(,"focus":"B"})");
    m_h.tickAfter(1);
    EXPECT_TRUE(m_h.feed().controlFollow());
    EXPECT_EQ(m_h.feed().focusedID(), "B");
    m_h.tickAfter(28);
    EXPECT_TRUE(m_h.feed().controlFollow());
    EXPECT_EQ(m_h.feed().focusedID(), "B"); // 28 s on the focus: no rotation while following
    m_h.tickAfter(1);
    // Stale by now: the feed is on its own again and rotates from where it was.
    EXPECT_FALSE(m_h.feed().controlFollow());
    EXPECT_EQ(m_h.feed().focusedID(), "C");
}

TEST(FocusEdges, SingleSessionAndEmptyList)
{
    FeedHarness h;
    h.feed().setPublishesControl(true);
    h.feed().start();
    EXPECT_FALSE(h.feed().focused());
    EXPECT_EQ(h.feed().focusedIndex(), 0);
    EXPECT_FALSE(h.feed().focusedID());
    // With nothing shown the control file is written on every tick.
    const std::string control = h.home() / ".quorvalent/control.json";
    auto previous = fileStamp(control);
    for (int i = 0; i < 3; ++i) {
        h.tickAfter(1);
        EXPECT_NE(fileStamp(control), previous);
        previous = fileStamp(control);
    }

    h.reader(0).scanResult = {session("only", AgentStatus::working, 1, h.clock().now())};
    h.fileEvent();
    h.tickAfter(2);
    h.feed().step(1);
    h.feed().step(-1);
    EXPECT_EQ(h.feed().focusedID(), "only");
    EXPECT_EQ(h.feed().manualUntil(), distantPast);
}

} // namespace
} // namespace qv
