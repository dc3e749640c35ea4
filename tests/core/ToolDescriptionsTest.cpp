#include "core/text/ToolText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using json::Json;
using ToolText::ApprovalAsk;
using ToolText::Description;

struct DescribeCase {
    const char* name;
    const char* input;
    Description expected;
};

std::ostream& operator<<(std::ostream& out, const DescribeCase& c)
{
    return out << c.name << " " << c.input;
}

class Describe : public testing::TestWithParam<DescribeCase> {};

TEST_P(Describe, GivesVerbObjectAndSymbol)
{
    const DescribeCase& c = GetParam();
    const Description d = ToolText::describe(c.name, Json::parse(c.input));
    EXPECT_EQ(d.verb, c.expected.verb);
    EXPECT_EQ(d.object, c.expected.object);
    EXPECT_EQ(d.symbol, c.expected.symbol);
}

INSTANTIATE_TEST_SUITE_P(
    ToolText, Describe,
    testing::Values(
        DescribeCase{"Read", R"({"file_path":"/repo/src/notes.txt"})", {"Reading", "notes.txt", "doc.text"}},
        DescribeCase{"Read", R"({})", {"Reading", "", "doc.text"}},
        DescribeCase{"Read", R"({"file_path":12})", {"Reading", "", "doc.text"}},
        DescribeCase{"Edit", R"({"file_path":"a/b.c"})", {"Editing", "b.c", "pencil"}},
        DescribeCase{"MultiEdit", R"({"file_path":"b.c"})", {"Editing", "b.c", "pencil"}},
        DescribeCase{"Write", R"({"file_path":"/x/y/"})", {"Writing", "y", "square.and.pencil"}},
        DescribeCase{"NotebookEdit", R"({"notebook_path":"/n/plot.ipynb","file_path":"no"})",
                     {"Editing", "plot.ipynb", "pencil"}},
        DescribeCase{"Bash",
                     R"({"description":"Run the whole test suite with coverage and upload the report somewhere","command":"make"})",
                     {"Run the whole test suite with coverage and upload the repor…", "", "terminal"}},
        DescribeCase{"Bash", R"({"description":"","command":"ls -la"})", {"Running", "ls -la", "terminal"}},
        DescribeCase{"Bash", R"({"description":"   ","command":"ls"})", {"", "", "terminal"}},
        DescribeCase{"Bash", R"({"command":"echo 0123456789012345678901234567890123456789"})",
                     {"Running", "echo 0123456789012345678901234567890123…", "terminal"}},
        DescribeCase{"Grep", R"({"pattern":"foo\nbar"})", {"Searching", "“foo bar”", "magnifyingglass"}},
        DescribeCase{"Grep", R"({})", {"Searching", "“”", "magnifyingglass"}},
        DescribeCase{"Glob", R"({"pattern":"abcdefghijklmnopqrstuvwxyz12345"})",
                     {"Finding", "abcdefghijklmnopqrstuvwxyz123…", "magnifyingglass"}},
        DescribeCase{"WebFetch", R"({"url":"https://user@docs.example.com:8443/a?b#c"})",
                     {"Reading", "docs.example.com", "globe"}},
        DescribeCase{"WebFetch", R"({"url":"not a url"})", {"Reading", "the web", "globe"}},
        DescribeCase{"WebFetch", R"({"url":"file:///etc/hosts"})", {"Reading", "the web", "globe"}},
        DescribeCase{"WebFetch", R"({"url":"example.com/page"})", {"Reading", "the web", "globe"}},
        DescribeCase{"WebFetch", R"({})", {"Reading", "the web", "globe"}},
        DescribeCase{"WebSearch", R"({"query":"grapheme clusters"})",
                     {"Searching the web", "grapheme clusters", "globe"}},
        DescribeCase{"Task", R"({"description":"Review the change"})", {"Delegating", "Review the change", "person.2"}},
        DescribeCase{"Agent", R"({})", {"Delegating", "", "person.2"}},
        DescribeCase{"TodoWrite", R"({"todos":[]})", {"Planning", "", "checklist"}},
        DescribeCase{"TaskUpdate", R"({})", {"Planning", "", "checklist"}},
        DescribeCase{"Skill", R"({"skill":"a skill name that is much longer than thirty characters"})",
                     {"Using skill", "a skill name that is much longer than thirty characters", "wand.and.stars"}},
        DescribeCase{"ToolSearch", R"({})", {"Loading tools", "", "wrench.and.screwdriver"}},
        DescribeCase{"mcp__tracker__update_plan", R"({})", {"Planning", "", "checklist"}},
        DescribeCase{"codex_wrap_up", R"({})", {"Wrapping up", "", "checkmark.circle"}},
        DescribeCase{"mcp__Browser__navigate", R"({})", {"Browsing", "", "safari"}},
        DescribeCase{"mcp__devtools-chrome__click", R"({})", {"Browsing", "", "safari"}},
        DescribeCase{"mcp__web__browser_click", R"({})", {"Using", "browser click", "puzzlepiece.extension"}},
        DescribeCase{"mcp__github__create_pull_request", R"({})",
                     {"Using", "create pull request", "puzzlepiece.extension"}},
        DescribeCase{"mcp__srv__a___b", R"({})", {"Using", " b", "puzzlepiece.extension"}},
        DescribeCase{"mcp__", R"({})", {"Using", "", "puzzlepiece.extension"}},
        DescribeCase{"read", R"({"file_path":"x"})", {"Using", "read", "sparkle"}},
        DescribeCase{"Frobnicate", R"({})", {"Using", "Frobnicate", "sparkle"}}));

TEST(ToolText, DescribeToleratesAnInputThatIsNoObject)
{
    EXPECT_EQ(ToolText::describe("Read", Json::array()), (Description{"Reading", "", "doc.text"}));
    EXPECT_EQ(ToolText::describe("Bash", Json()), (Description{"Running", "", "terminal"}));
}

TEST(ToolText, ApprovalAskByTool)
{
    const struct {
        const char* name;
        const char* input;
        std::optional<ApprovalAsk> expected;
    } cases[] = {
        {"AskUserQuestion", "{}", ApprovalAsk{2, "Has a question for you"}},
        {"ExitPlanMode", "{}", ApprovalAsk{2, "Wants you to approve a plan"}},
        {"Write", R"({"file_path":"/tmp/notes.txt"})", ApprovalAsk{15, "Wants to write notes.txt"}},
        {"Edit", "{}", ApprovalAsk{15, "Wants to edit"}},
        {"MultiEdit", R"({"file_path":"a.c"})", ApprovalAsk{15, "Wants to edit a.c"}},
        {"NotebookEdit", R"({"notebook_path":"n.ipynb"})", ApprovalAsk{15, "Wants to edit n.ipynb"}},
        {"Read", R"({"file_path":"a-file-name-long-enough-to-overflow-the-sixty-limit.txt"})",
         ApprovalAsk{15, "Wants to read a-file-name-long-enough-to-overflow-the-sixty…"}},
        {"Grep", "{}", ApprovalAsk{20, "Wants to search your files"}},
        {"Glob", "{}", ApprovalAsk{20, "Wants to search your files"}},
        {"WebFetch", R"({"url":"http://[::1]:8080/x"})", ApprovalAsk{45, "Wants to open ::1"}},
        {"WebFetch", R"({"url":"https://"})", ApprovalAsk{45, "Wants to open a web page"}},
        {"WebSearch", "{}", ApprovalAsk{45, "Wants to search the web"}},
        {"Bash", R"({"command":"rm -rf /"})", std::nullopt},
        {"Task", "{}", std::nullopt},
        {"TodoWrite", "{}", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolText::approvalAsk(c.name, Json::parse(c.input)), c.expected) << c.name << " " << c.input;
}

TEST(ToolText, BashAsk)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {R"({"description":"Install dependencies"})", "Wants to install dependencies"},
        {R"({"description":"NPM install"})", "Wants to NPM install"},
        {R"({"description":"X"})", "Wants to x"},
        {R"({"description":"Élargir la fenêtre"})", "Wants to élargir la fenêtre"},
        {R"({"description":"","command":"make"})", "Wants to run make"},
        {R"({"command":""})", "Wants to run"},
        {R"({})", "Wants to run a command"},
        {R"({"command":7})", "Wants to run a command"},
        {R"({"command":"python3 -m pytest tests/integration --maxfail=1 --verbose"})",
         "Wants to run python3 -m pytest tests/integration --maxfail=…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolText::bashAsk(Json::parse(c.input)), c.expected) << c.input;
}

TEST(ToolText, Base)
{
    const Json doubledSlash = "a//b/";
    const Json number = 12;
    EXPECT_EQ(ToolText::base(&doubledSlash), "b");
    EXPECT_EQ(ToolText::base(&number), "");
    EXPECT_EQ(ToolText::base(nullptr), "");
    EXPECT_EQ(ToolText::base("/"), "");
    EXPECT_EQ(ToolText::base(""), "");
    EXPECT_EQ(ToolText::base("/home/me/src/notes.txt"), "notes.txt");
    EXPECT_EQ(ToolText::base("plain"), "plain");
}

TEST(ToolText, EditToolsAreTheFourEditingTools)
{
    EXPECT_EQ(ToolText::editTools(), (std::set<std::string, std::less<>>{"Edit", "MultiEdit", "Write", "NotebookEdit"}));
}

} // namespace
} // namespace qv
