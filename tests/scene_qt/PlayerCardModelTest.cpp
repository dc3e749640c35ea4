// The classic card's model as its view binds to it: what each second tells.
#include "scene/qt/models/PlayerCardModel.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/support/FeedHarness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

constexpr double start = 1'700'000'000.0;

AgentSession working(const std::string& id)
{
    AgentSession s = session(id, AgentStatus::working, start - 60, start);
    s.agent = "Claude";
    s.title = "Fix the login bug";
    s.turnStartedAt = start - 60;
    return s;
}

// A working session's card at rest changes only its elapsed time from one
// second to the next: that alone is told, so the view re-reads that text and
// nothing else. Anything else the card shows is still told when it changes,
// together with an elapsed time that moved with it.
TEST(PlayerCardModelTest, EachSecondTellsTheElapsedTimeAlone)
{
    application();
    PlayerCardModel card;
    AgentSession s = working("a");
    card.show(&s, start, 0, 2, GlassLevel::balanced);
    ASSERT_EQ(card.elapsedText(), "1:00");
    QSignalSpy changes(&card, &PlayerCardModel::changed);
    QSignalSpy elapsed(&card, &PlayerCardModel::elapsedTextChanged);

    for (int second = 1; second <= 3; ++second)
        card.show(&s, start + second, 0, 2, GlassLevel::balanced);
    EXPECT_EQ(card.elapsedText(), "1:03");
    EXPECT_EQ(elapsed.count(), 3);
    EXPECT_EQ(changes.count(), 0);

    card.show(&s, start + 3, 0, 2, GlassLevel::balanced);
    EXPECT_EQ(elapsed.count(), 3) << "the same second again tells nothing";

    s.title = "Fix the logout bug";
    card.show(&s, start + 4, 1, 2, GlassLevel::balanced);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(elapsed.count(), 4);
    EXPECT_EQ(card.title(), "Fix the logout bug");
    EXPECT_EQ(card.counter(), "2/2");
    EXPECT_EQ(card.elapsedText(), "1:04");
}

} // namespace
} // namespace qv::test
