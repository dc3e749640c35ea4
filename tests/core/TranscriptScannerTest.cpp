#include "tests/core/TranscriptTesting.h"

#include "core/readers/LiveReaders.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::fixtureMorning;
using test::TranscriptHome;

TEST(TranscriptScanner, AWorkingSession)
{
    TranscriptHome home(fixtureMorning + 25);
    home.put("-home-ann-src-web-app", "5d0c6f1e-login.jsonl", test::transcriptFixture("working.jsonl"),
             fixtureMorning + 20);
    const auto sessions = home.scanner.scan();
    ASSERT_EQ(sessions.size(), 1u);
    const AgentSession& s = sessions[0];
    EXPECT_EQ(s.id, "5d0c6f1e-login");
    EXPECT_EQ(s.agent, "Claude");
    EXPECT_EQ(s.project, "web-app");
    EXPECT_EQ(s.cwd, "/home/ann/src/web-app");
    // The meta record before the prompt is no prompt.
    EXPECT_EQ(s.title, "Fix the login bug");
    EXPECT_EQ(s.status, AgentStatus::working);
    EXPECT_EQ(s.actionVerb, "Run the tests");
    EXPECT_EQ(s.actionObject, "");
    EXPECT_EQ(s.actionSymbol, "terminal");
    EXPECT_EQ(s.narration, "The comparison was inverted. Now I'll run the tests.");
    EXPECT_EQ(s.attention, "");
    EXPECT_EQ(s.startedAt, fixtureMorning);
    EXPECT_EQ(s.turnStartedAt, fixtureMorning + 1);
    EXPECT_EQ(s.updatedAt, fixtureMorning + 20);
    EXPECT_EQ(s.endedAt, fixtureMorning + 20);
    EXPECT_EQ(s.toolCount, 4);
    EXPECT_EQ(s.files, (std::vector<std::string>{"/home/ann/src/web-app/src/login.ts"}));
    EXPECT_EQ(s.todos, (std::vector<AgentTodo>{{"Find the check", "completed"},
                                               {"Fix the comparison", "in_progress"},
                                               {"Run the tests", "pending"}}));
    // The newest step is the action on the card; the planning call gives none.
    EXPECT_EQ(s.steps, (std::vector<AgentStep>{{"Editing login.ts", "pencil", fixtureMorning + 10},
                                               {"Reading login.ts", "doc.text", fixtureMorning + 5}}));
    EXPECT_EQ(s.stream, (std::vector<StreamLine>{{"I'll look at the login code first.", fixtureMorning + 5, 0},
                                                 {"The comparison was inverted.", fixtureMorning + 20, 0},
                                                 {"Now I'll run the tests.", fixtureMorning + 20, 1}}));
    EXPECT_EQ(s.pendingBashSince, fixtureMorning + 20);
    EXPECT_EQ(s.pendingBashText, "Wants to run the tests");
    EXPECT_FALSE(s.attentionCertain);
    EXPECT_TRUE(s.usage);

    // Ten minutes of quiet later the session is idle, still with its shell command waiting.
    home.clock.set(fixtureMorning + 20 + 601);
    const auto later = home.scanner.current();
    EXPECT_EQ(later->at(0).status, AgentStatus::idle);
    EXPECT_EQ(later->at(0).pendingBashSince, fixtureMorning + 20);
}

// Esc during a running command, as Claude Code records it: the refused result,
// then its notice in the user's place. Claude sits at its prompt again and no
// Stop hook runs, so the notice is the turn's end.
TEST(TranscriptScanner, AnInterruptedTurnHasEnded)
{
    TranscriptHome home(fixtureMorning + 322);
    const std::string path = home.put("-home-ann-src-shop", "7c3e-deploy.jsonl",
                                      test::transcriptFixture("interrupted.jsonl"), fixtureMorning + 321);
    const auto sessions = home.scanner.scan();
    ASSERT_EQ(sessions.size(), 1u);
    const AgentSession& s = sessions[0];
    EXPECT_EQ(s.title, "Deploy the staging build");
    EXPECT_EQ(s.status, AgentStatus::idle);
    EXPECT_EQ(s.actionVerb, "");
    EXPECT_EQ(s.actionObject, "");
    EXPECT_EQ(s.actionSymbol, "sparkle");
    EXPECT_EQ(s.attention, "");
    EXPECT_FALSE(s.pendingBashSince);
    EXPECT_EQ(s.endedAt, fixtureMorning + 320.001);
    // The notice is no prompt: the interrupted turn is the one its prompt began.
    EXPECT_EQ(s.turnStartedAt, fixtureMorning + 300);
    EXPECT_EQ(s.toolCount, 1);

    // The next prompt starts a turn that works again.
    home.append(path, test::jsonLine(test::userSays("Try the dry run instead", 330)), fixtureMorning + 330);
    home.clock.set(fixtureMorning + 331);
    const auto resumed = home.scanner.scan();
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].status, AgentStatus::working);
    EXPECT_EQ(resumed[0].actionVerb, "Thinking");
}

TEST(TranscriptScanner, AFinishedSession)
{
    TranscriptHome home(fixtureMorning + 90);
    home.put("-home-ann-src-parser", "9a7e-parser.jsonl", test::transcriptFixture("finished.jsonl"), fixtureMorning + 83);
    const auto sessions = home.scanner.scan();
    ASSERT_EQ(sessions.size(), 1u);
    const AgentSession& s = sessions[0];
    EXPECT_EQ(s.id, "9a7e-parser");
    EXPECT_EQ(s.title, "Parser cleanup");
    EXPECT_EQ(s.status, AgentStatus::done);
    EXPECT_EQ(s.actionVerb, "Finished");
    EXPECT_EQ(s.actionSymbol, "checkmark");
    EXPECT_EQ(s.narration, "The background task finished too.");
    // The task notification does not start a turn: the turn began with the typed prompt.
    EXPECT_EQ(s.turnStartedAt, fixtureMorning + 60);
    EXPECT_EQ(s.startedAt, fixtureMorning + 60);
    EXPECT_EQ(s.endedAt, fixtureMorning + 82);
    EXPECT_EQ(s.updatedAt, fixtureMorning + 83);
    EXPECT_EQ(s.toolCount, 1);
    EXPECT_EQ(s.progress(), 1.0);
    std::vector<std::string> stream;
    for (const StreamLine& line : s.stream)
        stream.push_back(line.text);
    EXPECT_EQ(stream, (std::vector<std::string>{"The parser is split into four functions.", "All tests pass.",
                                                "The background task finished too."}));
    // Three messages of haiku 4.5: 3000 input and 300 output tokens at $1 and $5 a million.
    ASSERT_TRUE(s.usage && s.usage->cost);
    EXPECT_NEAR(*s.usage->cost, 0.0045, 1e-12);
    EXPECT_EQ(s.usage->context, 1000);
    EXPECT_EQ(s.usage->contextLimit, 200'000);
    EXPECT_EQ(s.usage->contextText(), "1% context");
}

TEST(TranscriptScanner, ACompactedSessionKeepsItsPromptAndTurn)
{
    TranscriptHome home(fixtureMorning + 60);
    home.put("-home-ann-src-api", "c0mp-api.jsonl", test::transcriptFixture("compacted.jsonl"), fixtureMorning + 46);
    const auto sessions = home.scanner.scan();
    ASSERT_EQ(sessions.size(), 1u);
    const AgentSession& s = sessions[0];
    // The summary written in the user's place after the compaction is no prompt:
    // neither the title nor the start of the turn.
    EXPECT_EQ(s.title, "Add rate limiting to the API");
    EXPECT_EQ(s.turnStartedAt, fixtureMorning);
    EXPECT_EQ(s.toolCount, 3);
    EXPECT_EQ(s.files, (std::vector<std::string>{"/home/ann/src/api/src/limit.ts"}));
    EXPECT_EQ(s.status, AgentStatus::done);
    EXPECT_EQ(s.narration, "Rate limiting is in place. All tests pass.");
}

TEST(TranscriptScanner, LeadsTheLiveReaders)
{
    test::TempDir home;
    test::ManualClock clock(fixtureMorning + 30);
    home.write(".claude/projects/-p/s.jsonl", test::jsonLine(test::userSays("Go", 0)));
    test::setModified(home / ".claude/projects/-p/s.jsonl", fixtureMorning + 1);
    const auto readers = liveReaders(home.path(), clock);
    ASSERT_FALSE(readers.empty());
    EXPECT_EQ(readers[0]->name(), "Claude");
    const auto sessions = readers[0]->scan();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].title, "Go");
}

} // namespace
} // namespace qv
