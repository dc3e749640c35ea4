#include "core/readers/CodexCommand.h"

#include <gtest/gtest.h>

namespace qv::codex {
namespace {

struct CommandCase {
    const char* item;
    const char* verb;
    const char* object;
    const char* symbol;
};

class DescribeCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(DescribeCommand, GivesTheCardsAction)
{
    const CommandCase& c = GetParam();
    const JsonLines lines = JsonLines::of(c.item);
    simdjson::dom::parser parser;
    const auto item = parseObjectLine(parser, lines.lines.at(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(describeCommand(*item), (Action{c.verb, c.object, c.symbol})) << c.item;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DescribeCommand,
    testing::Values(
        // Without a parsed form the command line is shown, leading assignments removed.
        CommandCase{R"({"command":"FOO=1 BAR=two npm run build"})", "Running", "npm run build", "terminal"},
        CommandCase{R"({"command":"  FOO=1   npm    test  "})", "Running", "npm test", "terminal"},
        // Any blank separates words: a tab, a no-break space, an ideographic or em space.
        CommandCase{R"({"command":"FOO=1\tnpm test"})", "Running", "npm test", "terminal"},
        CommandCase{R"({"command":"FOO=1\u00a0npm test"})", "Running", "npm test", "terminal"},
        CommandCase{R"({"command":"\tFOO=1 \t\u3000 npm\u2003test\u00a0"})", "Running", "npm test", "terminal"},
        // A line feed is no blank: "FOO=1\nnpm" is one word, and an assignment.
        CommandCase{R"({"command":"FOO=1\nnpm test"})", "Running", "test", "terminal"},
        CommandCase{R"({"command":"--env=prod deploy"})", "Running", "--env=prod deploy", "terminal"},
        CommandCase{R"({"command":"A=1 B=2"})", "Running", "", "terminal"},
        CommandCase{R"({"command":"make KIND=debug all"})", "Running", "make KIND=debug all", "terminal"},
        CommandCase{R"({"command":"echo 0123456789012345678901234567890123456789012345678901234"})", "Running",
                    "echo 0123456789012345678901234567890123\u2026", "terminal"},
        CommandCase{R"({})", "Running", "", "terminal"},
        CommandCase{R"({"command":7})", "Running", "", "terminal"},
        // The parsed form decides; its "cmd" is preferred to the item's command.
        CommandCase{R"({"command":"x","parsed_cmd":{"type":"read","name":"README.md","path":"docs/README.md"}})",
                    "Reading", "README.md", "doc.text"},
        CommandCase{R"({"parsed_cmd":[{"type":"read","path":"src/app/main.c"}]})", "Reading", "main.c", "doc.text"},
        CommandCase{R"({"parsed_cmd":{"type":"read","name":5,"path":"src/app/main.c"}})", "Reading", "", "doc.text"},
        CommandCase{R"({"parsed_cmd":{"type":"read","name":null,"path":"src/app/main.c"}})", "Reading", "", "doc.text"},
        CommandCase{R"({"parsed_cmd":{"type":"search","query":"retry"}})", "Searching", "\u201Cretry\u201D",
                    "magnifyingglass"},
        CommandCase{R"({"parsed_cmd":{"type":"search","query":""}})", "Searching", "", "magnifyingglass"},
        CommandCase{R"({"parsed_cmd":{"type":"search"}})", "Searching", "", "magnifyingglass"},
        CommandCase{R"({"parsed_cmd":{"type":"search","query":"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs"}})",
                    "Searching", "\u201Cabcdefghijklmnopqrstuvwxyzabc\u2026\u201D", "magnifyingglass"},
        CommandCase{R"({"parsed_cmd":[{"type":"list_files","path":"src/app/"},{"type":"read","path":"x"}]})",
                    "Listing", "app", "folder"},
        CommandCase{R"({"command":"ls -la","parsed_cmd":[]})", "Running", "ls -la", "terminal"},
        CommandCase{R"({"command":"ls","parsed_cmd":["not an object"]})", "Running", "ls", "terminal"},
        // A list is a parsed form only when every element is an object.
        CommandCase{R"({"command":"cat a.c | wc","parsed_cmd":[{"type":"read","path":"a.c"},"wc"]})", "Running",
                    "cat a.c | wc", "terminal"},
        CommandCase{R"({"command":"cat a.c","parsed_cmd":[{"type":"read","path":"a.c"},null]})", "Running", "cat a.c",
                    "terminal"},
        CommandCase{R"({"command":"cat a.c","parsed_cmd":[{"type":"read","path":"a.c"},[]]})", "Running", "cat a.c",
                    "terminal"},
        CommandCase{R"({"command":"fallback","parsed_cmd":{"type":"format","cmd":"CI=1 cargo fmt"}})", "Running",
                    "cargo fmt", "terminal"},
        CommandCase{R"({"command":"CI=1 cargo fmt","parsed_cmd":{"type":"unknown","cmd":3}})", "Running",
                    "cargo fmt", "terminal"}));

} // namespace
} // namespace qv::codex
