#include "core/readers/OpenCodeSessions.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using json::Json;
using OpenCode::Action;

TEST(OpenCodeToolsTest, DescribesEachToolByName)
{
    const std::string longText(45, 'w');
    const struct {
        std::string name;
        Json input;
        Action expected;
    } cases[] = {
        {"read", {{"filePath", "/src/app/main.cpp"}}, {"Reading", "main.cpp", "doc.text"}},
        {"read", {{"path", "/src/app/"}}, {"Reading", "app", "doc.text"}},
        {"read", {{"filePath", nullptr}, {"path", "/src/x"}}, {"Reading", "", "doc.text"}},
        {"edit", {{"filePath", "/a/b.txt"}}, {"Editing", "b.txt", "pencil"}},
        {"multiedit", {{"filePath", "/a/b.txt"}}, {"Editing", "b.txt", "pencil"}},
        {"patch", {{"path", "/a/c.txt"}}, {"Editing", "c.txt", "pencil"}},
        {"write", {{"filePath", "/a/d.txt"}}, {"Writing", "d.txt", "square.and.pencil"}},
        {"bash", {{"description", "Run the tests"}, {"command", "make test"}}, {"Run the tests", "", "terminal"}},
        {"shell", {{"description", "   "}, {"command", "ls"}}, {"", "", "terminal"}},
        {"bash", {{"description", ""}, {"command", longText}}, {"Running", std::string(39, 'w') + "…", "terminal"}},
        {"bash", {{"command", 5}}, {"Running", "", "terminal"}},
        {"grep", {{"pattern", "TODO\nFIXME"}}, {"Searching", "\u201CTODO FIXME\u201D", "magnifyingglass"}},
        {"grep", Json::object(), {"Searching", "\u201C\u201D", "magnifyingglass"}},
        {"glob", {{"pattern", "**/*.cpp"}, {"path", "/src"}}, {"Finding", "**/*.cpp", "magnifyingglass"}},
        {"list", {{"path", "/src"}}, {"Finding", "/src", "magnifyingglass"}},
        {"glob", {{"pattern", 3}, {"path", "/src"}}, {"Finding", "", "magnifyingglass"}},
        {"webfetch", {{"url", "https://docs.example.org/guide?x=1"}}, {"Reading", "docs.example.org", "globe"}},
        {"webfetch", {{"url", "not a url"}}, {"Reading", "the web", "globe"}},
        {"webfetch", Json::object(), {"Reading", "the web", "globe"}},
        {"websearch", {{"query", "sqlite busy timeout"}}, {"Searching the web", "sqlite busy timeout", "globe"}},
        {"task", {{"description", longText}}, {"Delegating", std::string(39, 'w') + "…", "person.2"}},
        {"todowrite", {{"todos", Json::array()}}, {"Planning", "", "checklist"}},
        {"todoread", Json::object(), {"Planning", "", "checklist"}},
        {"question", {{"questions", Json::array()}}, {"Asking", "", "questionmark.bubble"}},
        {"skill", {{"name", "release-notes"}}, {"Using skill", "release-notes", "sparkle"}},
        {"github_create_pull_request", Json::object(), {"Using", "pull request", "puzzlepiece.extension"}},
        {"__lint__", Json::object(), {"Using", "lint", "puzzlepiece.extension"}},
        {"Read", Json::object(), {"Using", "Read", "puzzlepiece.extension"}},
        {"", Json::object(), {"Using", "", "puzzlepiece.extension"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenCode::describe(c.name, c.input), c.expected) << c.name << " " << c.input.dump();
}

} // namespace
} // namespace qv
