#include "scene/logic/QueueList.h"
#include "scene/logic/StatusTint.h"
#include "tests/scene/SideSessions.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Header = QueueList::Header;

std::vector<AgentSession> sessionsNamed(const std::string& ids)
{
    std::vector<AgentSession> list;
    for (const char id : ids)
        list.push_back(test::sideSession(std::string(1, id)));
    return list;
}

std::string idsOf(const std::vector<AgentSession>& list)
{
    std::string ids;
    for (const AgentSession& s : list)
        ids += s.id;
    return ids;
}

QueueList queue(const std::string& ids, const std::string& focused, size_t finished = 0)
{
    return QueueList{.sessions = sessionsNamed(ids),
                     .finishedCount = finished,
                     .session = test::sideSession(focused),
                     .now = test::sideNow,
                     .s = 1};
}

struct UpNextCase {
    std::string sessions;
    std::string focused;
    std::string upNext;
};

class QueueUpNextTest : public testing::TestWithParam<UpNextCase> {};

TEST_P(QueueUpNextTest, RotationOrderWithoutTheFocusedSession)
{
    const UpNextCase& c = GetParam();
    EXPECT_EQ(idsOf(queue(c.sessions, c.focused).upNext()), c.upNext) << c.sessions << " focused " << c.focused;
}

INSTANTIATE_TEST_SUITE_P(Lists, QueueUpNextTest,
                         testing::Values(UpNextCase{"ABCD", "C", "DAB"}, UpNextCase{"ABCD", "A", "BCD"},
                                         UpNextCase{"ABCD", "D", "ABC"}, UpNextCase{"A", "A", ""},
                                         UpNextCase{"", "A", ""},
                                         // The focused session missing: everything, in list order.
                                         UpNextCase{"ABC", "X", "ABC"}));

TEST(QueueListTest, TwiceListedIdFocusesTheFirst)
{
    QueueList q = queue("ABCB", "B");
    EXPECT_EQ(idsOf(q.upNext()), "CBA");
}

struct SubtitleCase {
    const char* name;
    std::string sessions;
    std::string waiting; // ids of the waiting sessions
    size_t finished;
    std::string subtitle;
};

class QueueSubtitleTest : public testing::TestWithParam<SubtitleCase> {};

TEST_P(QueueSubtitleTest, Subtitle)
{
    const SubtitleCase& c = GetParam();
    QueueList q = queue(c.sessions, "A", c.finished);
    for (AgentSession& s : q.sessions) {
        if (c.waiting.find(s.id) != std::string::npos)
            s.status = AgentStatus::waiting;
    }
    EXPECT_EQ(q.subtitle(q.upNext()), c.subtitle) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, QueueSubtitleTest,
    testing::Values(SubtitleCase{"alone: the title", "A", "", 0, "Title A"},
                    SubtitleCase{"alone and waiting: still the title", "A", "A", 3, "Title A"},
                    SubtitleCase{"two", "AB", "", 0, "2 agents"},
                    SubtitleCase{"one of four waits", "ABCD", "C", 0, "4 agents · 1 needs you"},
                    // The focused session counts among the waiting ones.
                    SubtitleCase{"three wait", "ABCD", "ABD", 0, "4 agents · 3 need you"},
                    SubtitleCase{"finished away", "ABC", "", 2, "3 agents · 2 finished while you were away"},
                    SubtitleCase{"everything", "ABCDE", "BE", 1,
                                 "5 agents · 2 need you · 1 finished while you were away"},
                    SubtitleCase{"nine", "ABCDEFGHI", "", 0, "9 agents"}));

TEST(QueueListTest, NineSessionsShowSevenRows)
{
    const QueueList q = queue("ABCDEFGHI", "A");
    const auto next = q.upNext();
    EXPECT_EQ(QueueList::header(next), Header::playingNext);
    const auto rows = q.rows(next);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.front().id, "B");
    EXPECT_EQ(rows.back().id, "H");
    EXPECT_FALSE(q.showsNothingElse(next));
}

TEST(QueueListTest, SessionRow)
{
    QueueList q = queue("ABCD", "A");
    q.s = 2;
    q.sessions[2].agent = "OpenCode";
    q.sessions[2].project = "dotfiles";
    q.sessions[2].title = "Speed up shell startup";
    q.sessions[2].actionSymbol = "hand.raised";
    q.sessions[2].status = AgentStatus::waiting;
    const auto rows = q.rows(q.upNext());
    ASSERT_EQ(rows.size(), 3u);
    const QueueRow& waiting = rows[1];
    EXPECT_EQ(waiting.id, "C");
    EXPECT_EQ(waiting.title, "Speed up shell startup");
    EXPECT_EQ(waiting.subtitle, "OpenCode · dotfiles · Needs your approval");
    EXPECT_EQ(waiting.subtitleColor(), StatusTint::amber);
    EXPECT_EQ(waiting.trailingSymbol, "hand.raised.fill");
    EXPECT_EQ(waiting.trailingColor, StatusTint::amber);
    ASSERT_TRUE(waiting.art);
    EXPECT_EQ(waiting.art->seed, "dotfiles");
    EXPECT_EQ(waiting.art->symbol, "hand.raised");
    EXPECT_EQ(waiting.art->agent, "OpenCode");
    EXPECT_EQ(waiting.art->s, 2);
    EXPECT_TRUE(waiting.divider);
    EXPECT_EQ(waiting.dividerLeadingPadding, 128);
    // The first row has no divider above it.
    EXPECT_FALSE(rows[0].divider);
    EXPECT_EQ(rows[0].subtitleColor(), Rgba::white(0.55));
}

struct RowStatusCase {
    AgentStatus status;
    std::string_view symbol;
    Rgba symbolColor;
    std::string statusLine;
};

class QueueRowStatusTest : public testing::TestWithParam<RowStatusCase> {};

TEST_P(QueueRowStatusTest, SymbolColourAndStatusLine)
{
    const RowStatusCase& c = GetParam();
    QueueList q = queue("AB", "A");
    q.sessions[1].status = c.status;
    q.sessions[1].endedAt = test::sideNow - 7200; // a finished row says "Finished" whatever its end
    const QueueRow row = q.rows(q.upNext()).at(0);
    EXPECT_EQ(row.trailingSymbol, c.symbol);
    EXPECT_EQ(row.trailingColor, c.symbolColor);
    EXPECT_EQ(row.subtitle, "Claude · web-B · " + c.statusLine);
    EXPECT_EQ(row.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, QueueRowStatusTest,
    testing::Values(RowStatusCase{AgentStatus::working, "waveform", Rgba::white(0.6), "Working"},
                    RowStatusCase{AgentStatus::waiting, "hand.raised.fill", StatusTint::amber, "Needs your approval"},
                    RowStatusCase{AgentStatus::paused, "pause.fill", Rgba::white(0.6), "Paused"},
                    RowStatusCase{AgentStatus::done, "checkmark.circle.fill", StatusTint::green, "Finished"},
                    RowStatusCase{AgentStatus::idle, "moon.fill", Rgba::white(0.4), "Idle"}));

TEST(QueueListTest, AloneWithoutStepsSaysNothingElseRuns)
{
    const QueueList q = queue("A", "A");
    const auto next = q.upNext();
    EXPECT_EQ(QueueList::header(next), Header::recentSteps);
    EXPECT_EQ(q.subtitle(next), "Title A");
    EXPECT_TRUE(q.rows(next).empty());
    EXPECT_TRUE(q.showsNothingElse(next));
}

TEST(QueueListTest, AloneWithTenStepsShowsTheFirstSevenWithTheirAges)
{
    QueueList q = queue("A", "A");
    const double ages[] = {3, 9.9, 10, 59, 60, 3599, 3600, 7200, 1, 2};
    for (size_t i = 0; i < std::size(ages); ++i)
        q.session.steps.push_back({"step " + std::to_string(i), "terminal", test::sideNow - ages[i]});
    const auto next = q.upNext();
    const auto rows = q.rows(next);
    ASSERT_EQ(rows.size(), 7u);
    const char* expected[] = {"now", "now", "10s ago", "59s ago", "1m ago", "59m ago", "1h ago"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].title, "step " + std::to_string(i));
        EXPECT_EQ(rows[i].subtitle, expected[i]) << i;
        EXPECT_EQ(rows[i].id, q.session.steps[i].id());
        EXPECT_EQ(rows[i].divider, i >= 1);
        EXPECT_EQ(rows[i].dividerLeadingPadding, 0);
        EXPECT_FALSE(rows[i].art);
        EXPECT_FALSE(rows[i].trailingSymbol);
        EXPECT_FALSE(rows[i].status);
        EXPECT_EQ(rows[i].subtitleColor(), Rgba::white(0.55));
    }
    EXPECT_FALSE(q.showsNothingElse(next));
}

} // namespace
} // namespace qv
