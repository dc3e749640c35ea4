#include "scene/logic/ContextPill.h"
#include "scene/logic/ProgressRow.h"
#include "scene/logic/ReferenceDate.h"
#include "scene/logic/Shimmer.h"
#include "scene/logic/TurnProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr double now = 1'700'000'000;

AgentSession session(AgentStatus status, double turnAgo, std::vector<const char*> todoStates = {})
{
    AgentSession s;
    s.id = "s";
    s.status = status;
    s.turnStartedAt = now - turnAgo;
    s.updatedAt = now;
    for (const char* state : todoStates)
        s.todos.push_back({"todo", state});
    return s;
}

using TurnProgress::Fill;

struct RowCase {
    const char* name;
    AgentSession session;
    std::string elapsed;
    std::string label;
    Fill fill;
    double fraction;
};

AgentSession ended(AgentSession s, std::optional<double> endedAt, double updatedAt)
{
    s.endedAt = endedAt;
    s.updatedAt = updatedAt;
    return s;
}

TEST(ProgressRow, TimeLabelAndFill)
{
    const std::vector<RowCase> cases = {
        {"working, no todos: live and the band", session(AgentStatus::working, 247), "4:07", "live", Fill::shimmer, 0},
        {"after an hour the time has hours", session(AgentStatus::working, 3753), "1:02:33", "live", Fill::shimmer, 0},
        {"two of five todos done",
         session(AgentStatus::working, 10, {"completed", "completed", "in_progress", "pending", "pending"}), "0:10",
         "2 of 5", Fill::fraction, 0.4},
        {"no todo done yet", session(AgentStatus::working, 10, {"in_progress", "pending"}), "0:10", "0 of 2",
         Fill::fraction, 0},
        {"waiting without todos: the track alone", session(AgentStatus::waiting, 5), "0:05", "waiting", Fill::track,
         0},
        {"paused", session(AgentStatus::paused, 5), "0:05", "paused", Fill::track, 0},
        {"idle", session(AgentStatus::idle, 5), "0:05", "idle", Fill::track, 0},
        {"done: a full bar and the time up to its end", ended(session(AgentStatus::done, 600), now - 500, now - 400),
         "1:40", "done", Fill::full, 1},
        {"done without endedAt ends at updatedAt", ended(session(AgentStatus::done, 600), std::nullopt, now - 480),
         "2:00", "done", Fill::full, 1},
        {"done with todos shows their share", ended(session(AgentStatus::done, 60, {"completed", "pending"}), now, now),
         "1:00", "1 of 2", Fill::fraction, 0.5},
        {"a turn that starts in the future", session(AgentStatus::working, -30), "0:00", "live", Fill::shimmer, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TurnProgress::elapsedText(c.session, now), c.elapsed);
        EXPECT_EQ(ProgressRow::label(c.session), c.label);
        EXPECT_EQ(TurnProgress::fill(c.session), c.fill);
        EXPECT_DOUBLE_EQ(TurnProgress::fraction(c.session), c.fraction);
    }
}

// A done session's time no longer grows; every other one counts to now.
TEST(ProgressRow, OnlyAFinishedTurnStops)
{
    const AgentSession done = ended(session(AgentStatus::done, 600), now - 500, now - 500);
    EXPECT_EQ(TurnProgress::elapsedText(done, now), TurnProgress::elapsedText(done, now + 3600));
    const AgentSession working = session(AgentStatus::working, 600);
    EXPECT_EQ(TurnProgress::elapsedText(working, now + 60), "11:00");
}

// A bar gliding from 2 to 3 of 5 todos passes through every share between.
TEST(ProgressRow, FillWidthOfAShare)
{
    struct Case {
        double width, height, fraction, expected;
    };
    const std::vector<Case> cases = {
        {300, 5, 0.4, 120}, {300, 5, 0.5, 150}, {300, 5, 0.6, 180}, {300, 5, 0, 5}, {300, 5, 0.01, 5}, {300, 5, 1, 300},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TurnProgress::fillWidth(c.fraction, c.width, c.height), c.expected)
            << c.width << " " << c.fraction;
}

TEST(Shimmer, ThePhaseComesFromTheClock)
{
    struct Case {
        double sinceReference, phase;
    };
    const std::vector<Case> cases = {
        {0, 0}, {0.6, 0.25}, {1.2, 0.5}, {2.4, 0}, {2.4 * 1000 + 1.8, 0.75}, {-0.6, 0.75}, {-2.4, 0},
    };
    for (const Case& c : cases) {
        const double phase = Shimmer::phase(referenceDate + c.sinceReference);
        EXPECT_GE(phase, 0);
        EXPECT_LT(phase, 1);
        // Around the circle: a date just under a whole sweep is as good as one just over it.
        const double apart = std::abs(phase - c.phase);
        EXPECT_LT(std::min(apart, 1 - apart), 1e-6) << c.sinceReference;
    }
    EXPECT_DOUBLE_EQ(Shimmer::phase(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Shimmer, TheBandCrossesTheBarEverySweep)
{
    const double w = 200;
    EXPECT_DOUBLE_EQ(Shimmer::bandOffset(w, referenceDate), -60) << "starts just outside the leading edge";
    EXPECT_NEAR(Shimmer::bandOffset(w, referenceDate + 1.2), 100, 1e-3);
    EXPECT_NEAR(Shimmer::bandOffset(w, referenceDate + 2.4 - 1e-6), 260, 1e-3) << "leaves beyond the trailing edge";
    // Two bars of the same width show the band at the same place at the same moment.
    const double moment = now + 0.37;
    EXPECT_DOUBLE_EQ(Shimmer::bandOffset(w, moment), Shimmer::bandOffset(w, moment));
    EXPECT_NEAR(Shimmer::bandOffset(w, moment), Shimmer::bandOffset(w, moment + 2.4), 1e-3);
}

// The steps a clock may pass over show no band in a bar of any width: the
// band lies wholly beyond the bar's end, as the bar itself reckons it. And
// the clock waits for most of that stretch of each sweep.
TEST(Shimmer, TheStepsLeftOutShowNoBand)
{
    const double interval = Shimmer::frameIntervalMs / 1000.0;
    const std::vector<double> widths = {24, 97.5, 200, 333.3, 1000, 2560};
    int waited = 0;
    int steps = 0;
    // Three sweeps from a moment of today, at a beat that drifts across them.
    for (double date = now + 0.0123; date < now + 3 * Shimmer::period; date += interval) {
        ++steps;
        const int wait = Shimmer::stepsToWait(date, interval);
        ASSERT_GE(wait, 1);
        for (int k = 1; k < wait; ++k) {
            const double left = date + k * interval;
            for (const double w : widths)
                ASSERT_GE(Shimmer::bandOffset(w, left), w) << "step " << k << " of " << wait << ", width " << w;
        }
        if (wait > 1) {
            waited += wait - 1;
            date += (wait - 1) * interval;
        }
    }
    // Beyond the bar for 0.45 s of each 2.4 s sweep: about 13 steps, all but
    // the first left out.
    EXPECT_GE(waited, 3 * 12);
    EXPECT_LE(steps + waited, 3 * 73 + 1);
    EXPECT_EQ(Shimmer::stepsToWait(referenceDate + 1.2, interval), 1) << "mid-sweep";
    EXPECT_EQ(Shimmer::stepsToWait(referenceDate + 1.94, interval), 1) << "the band still reaching into the bar";
    EXPECT_EQ(Shimmer::stepsToWait(referenceDate + 2.4 - 0.01, interval), 1) << "the next step begins a sweep";
    EXPECT_EQ(Shimmer::stepsToWait(referenceDate + 2.4 - 0.05, interval), 2);
}

TEST(ContextPill, TextFromTheSessionsUsage)
{
    struct Case {
        const char* name;
        std::optional<TokenUsage> usage;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"no usage", std::nullopt, std::nullopt},
        {"usage without a context", TokenUsage{.input = 5, .contextLimit = 200000}, std::nullopt},
        {"usage without a limit", TokenUsage{.context = 5000}, std::nullopt},
        {"60 %", TokenUsage{.context = 120000, .contextLimit = 200000}, "60% context"},
        {"over the limit", TokenUsage{.context = 250000, .contextLimit = 200000}, "100% context"},
    };
    for (const Case& c : cases) {
        AgentSession s = session(AgentStatus::working, 1);
        s.usage = c.usage;
        EXPECT_EQ(ContextPill::text(s), c.text) << c.name;
    }
}

} // namespace
} // namespace qv
