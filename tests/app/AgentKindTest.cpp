#include "app/agents/AgentKind.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(AgentKind, CommandLinesOfTheThreeAgents)
{
    struct Case {
        std::string commandLine;
        std::optional<std::string_view> kind;
    };
    const Case cases[] = {
        {"claude", "Claude"},
        {"node /usr/lib/node_modules/@anthropic-ai/claude --resume " + uuid, "Claude"},
        {"/home/u/.local/bin/claude --model opus", "Claude"},
        {"/home/u/bin/.claude", "Claude"},
        {"claude -p hello", std::nullopt},
        {"claude --print hello", std::nullopt},
        {"claude --print=text", std::nullopt},
        {"claude -c -p", "Claude"}, // "-p" at the very end has no blank after it
        {"Claude", std::nullopt},
        {"claude-code", std::nullopt},
        {"/opt/Claude.app/Contents/MacOS/claude", "Claude"}, // the Claude test comes first
        {"/opt/Some.app/Contents/bin/codex", std::nullopt},
        {"/opt/Some.app/Contents/bin/opencode", std::nullopt},
        {"codex", "Codex"},
        {"node /usr/local/bin/codex --model o3", "Codex"},
        {"codex exec fix the tests", std::nullopt},
        {"codex app-server", std::nullopt},
        {"/usr/bin/opencode", "OpenCode"},
        {"bun /home/u/.cache/.opencode", "OpenCode"},
        {"bun /home/u/.cache/opencode run", "OpenCode"},
        {"env FOO=1 claude", std::nullopt}, // only the first two tokens count
        {"  node   /x/claude  ", "Claude"},
        {"", std::nullopt},
        {"vim claude.md", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(agentKind(c.commandLine), c.kind) << c.commandLine;
}

TEST(AgentKind, SessionIdsOnACommandLine)
{
    struct Case {
        std::string commandLine;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"claude --resume " + uuid, uuid},
        {"claude --resume=" + uuid, uuid},
        {"claude --session-id " + uuid + " --verbose", uuid},
        {"claude -r " + uuid, uuid},
        {"claude --continue-r " + uuid, uuid}, // "-r" may end a longer option
        {"claude --resume " + std::string("0F8FAD5B-D9CB-469F-A165-70867728950E"), std::nullopt},
        {"claude --resume  " + uuid, std::nullopt},
        {"claude --resume:" + uuid, std::nullopt},
        {"claude --resume " + uuid.substr(0, 35), std::nullopt},
        {"claude " + uuid, std::nullopt},
        {"claude --resume nope -r " + uuid, uuid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionIdIn(c.commandLine), c.id) << c.commandLine;
}

// As the real Codex (0.177) takes them: the options anywhere before a "--",
// after the program or its subcommand, and never as part of a prompt.
TEST(AgentKind, CodexWithoutTheDaemon)
{
    using Arguments = std::vector<std::string>;
    const std::pair<Arguments, bool> cases[] = {
        {{"node", "/opt/agents/node_modules/.bin/codex", "--no-daemon"}, true},
        {{"codex", "resume", "--no-daemon", "--last"}, true},
        {{"codex", "--no-daemon", "fix the build"}, true},
        {{"codex"}, false},
        {{"codex", "--", "--no-daemon"}, false},
        {{"codex", "what does --no-daemon do"}, false},
        {{"codex", "--no-daemon=true"}, false}, // refused by Codex itself
        {{"codex", "--disable", "daemon_auto_start"}, true},
        {{"codex", "--disable=daemon_auto_start"}, true},
        {{"codex", "--disable", "daemon_updates"}, false},
        {{"codex", "--disable"}, false},
    };
    for (const auto& [arguments, without] : cases)
        EXPECT_EQ(runsWithoutCodexDaemon(arguments), without) << ::testing::PrintToString(arguments);
}

} // namespace
} // namespace qv
