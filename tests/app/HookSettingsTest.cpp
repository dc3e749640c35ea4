#include "app/agents/SettingsFile.h"
#include "tests/app/HookFixture.h"

#include <filesystem>
#include <functional>
#include <variant>

namespace qv {
namespace {

using test::Json;

enum class Action { enable, disable };

// What a case expects: the settings afterwards, the file untouched, or an error.
struct Untouched {};
using Outcome = std::variant<Json, Untouched, HookFailure>;

class HookSettingsTable : public test::HookFixture {
protected:
    struct Case {
        std::string name;
        std::optional<std::string> file; // nothing: no settings file
        Action action;
        Outcome outcome;
    };

    void check(const Case& c)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home / ".claude");
        const std::string path = settingsPath();
        if (c.file)
            writeSettings(*c.file);
        const bool enabledBefore = hooks.isEnabled();
        std::optional<HookFailure> failure;
        try {
            hooks.update(c.action == Action::enable ? hooks.enable() : hooks.disable());
        } catch (const HookError& error) {
            failure = error.failure();
        }
        const std::optional<std::string> after = settingsBytes();
        if (const auto* expected = std::get_if<HookFailure>(&c.outcome)) {
            EXPECT_EQ(failure, *expected);
            EXPECT_EQ(after, c.file);
            EXPECT_FALSE(pathExists(path + ".quorvalent-backup"));
            EXPECT_FALSE(pathExists(path + ".quorvalent-original"));
            EXPECT_EQ(hooks.isEnabled(), enabledBefore);
            return;
        }
        ASSERT_EQ(failure, std::nullopt) << description(*failure);
        if (std::holds_alternative<Untouched>(c.outcome)) {
            EXPECT_EQ(after, c.file);
            EXPECT_FALSE(pathExists(path + ".quorvalent-backup"));
            return;
        }
        ASSERT_TRUE(after);
        EXPECT_EQ(Json::parse(*after), std::get<Json>(c.outcome));
        EXPECT_EQ(*after, encodeSettings(std::get<Json>(c.outcome)));
        EXPECT_EQ(hooks.isEnabled(), c.action == Action::enable);
    }
};

TEST_F(HookSettingsTable, InputSettingsToOutputOrError)
{
    using enum Action;
    const Json user = Json::parse(R"({
        "model": "opus", "env": {"A": "1"},
        "hooks": {"PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "guard.sh"}]}],
                  "Stop": [{"hooks": [{"type": "command", "command": "say done", "timeout": 9}]}]}})");
    const Case cases[] = {
        {"no file, enable", std::nullopt, enable, Json{{"hooks", allEvents()}}},
        {"no file, disable", std::nullopt, disable, Untouched{}},
        {"an empty object, enable", "{}", enable, Json{{"hooks", allEvents()}}},
        {"an empty object, disable", "{}", disable, Untouched{}},
        {"blanks only, enable", " \n\t\r\n", enable, Json{{"hooks", allEvents()}}},
        {"blanks only, disable", " \n\t\r\n", disable, Untouched{}},
        {"an empty file, disable", "", disable, Untouched{}},
        {"an array, enable", "[1, 2]", enable, HookFailure::unreadableSettings},
        {"an array, disable", "[1, 2]", disable, HookFailure::unreadableSettings},
        {"not JSON", "{\"model\": ", enable, HookFailure::unreadableSettings},
        {"invalid UTF-8", "{\"model\": \"\xff\"}", enable, HookFailure::unreadableSettings},
        {"a number out of range", "{\"n\": 1e999}", enable, HookFailure::unreadableSettings},
        {"nested too deeply to edit safely", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         enable, HookFailure::unreadableSettings},
        {"the user's own hooks beside ours", user.dump(), enable,
         [&] {
             Json expected = user;
             expected["hooks"] = allEvents(user["hooks"]);
             return expected;
         }()},
        {"the user's own hooks, nothing of ours, disable", user.dump(), disable, Untouched{}},
        {"hooks that are no object, enable", R"({"hooks": "mine"})", enable, HookFailure::unexpectedSettings},
        {"hooks that are null, enable", R"({"hooks": null})", enable, HookFailure::unexpectedSettings},
        {"hooks that are no object, disable", R"({"hooks": ["mine"]})", disable, Untouched{}},
        {"an event that is no array, enable", R"({"hooks": {"Stop": {"command": "x"}}})", enable,
         HookFailure::unexpectedSettings},
        {"an empty hooks object of the user's, disable", R"({"hooks": {}, "a": 1})", disable, Untouched{}},
        {"an empty event list of the user's, disable", R"({"hooks": {"Stop": []}})", disable, Untouched{}},
        {"groups of odd shapes stay where they are", R"({"hooks": {"Stop": [{"matcher": "x"}, 5, {"hooks": "y"}, []]}})",
         enable, [&] {
             Json expected = Json::parse(R"({"hooks": {"Stop": [{"matcher": "x"}, 5, {"hooks": "y"}, []]}})");
             expected["hooks"] = allEvents(expected["hooks"]);
             return expected;
         }()},
        {"a number too long to keep, enable", R"({"n": 123456789012345678901234567890})", enable,
         HookFailure::inexactNumber},
        {"a number that would be written as other text, enable", R"({"n": 100000000000000000000})", enable,
         HookFailure::inexactNumber},
        {"a number that would be written as other text, ours registered, disable",
         R"({"env": {"SCALE": 2.50}, "hooks": )" + allEvents().dump() + "}", disable, HookFailure::inexactNumber},
        {"a number too precise to keep, enable", R"({"env": {"PI": 3.14159265358979323846}})", enable,
         HookFailure::inexactNumber},
        {"a number too long to keep, ours registered, disable",
         R"({"n": 123456789012345678901234567890, "hooks": )" + allEvents().dump() + "}", disable,
         HookFailure::inexactNumber},
        {"a number too long to keep, nothing of ours, disable", R"({"n": 123456789012345678901234567890})", disable,
         Untouched{}},
        {"numbers, text and slashes keep their meaning",
         R"({"n": 12345678901234567890, "m": -9223372036854775808, "f": 0.1, "e": 1e+300, "z": -0.0, "p": "/home/\u00fc/x\u2028"})",
         enable, [&] {
             Json expected = Json::parse(
                 R"({"n": 12345678901234567890, "m": -9223372036854775808, "f": 0.1, "e": 1e+300, "z": -0.0, "p": "/home/\u00fc/x\u2028"})");
             expected["hooks"] = allEvents();
             return expected;
         }()},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(HookSettingsTable, OurOwnEntriesAndNothingElse)
{
    using enum Action;
    const Json ourEntry = ours()["hooks"][0];
    const Json notify = {{"type", "command"}, {"command", "notify-send done"}};
    Json shared = Json{{"hooks", allEvents()}};
    shared["hooks"]["Stop"] = Json::array({{{"hooks", Json::array({notify, ourEntry})}}});
    Json bare = Json{{"hooks", allEvents()}};
    for (auto& [event, groups] : bare["hooks"].items())
        groups[0]["hooks"][0]["command"] = program();
    Json withoutStop = Json{{"hooks", allEvents()}, {"model", "opus"}};
    withoutStop["hooks"].erase("Stop");
    const Json matcherGroup = {{"matcher", "Bash"}, {"hooks", Json::array({ourEntry})}};
    const Json oddEntries = {{"hooks", {{"Stop", Json::array({{{"hooks", Json::array({"odd", ourEntry})}}})}}}};
    const Case cases[] = {
        {"a group shared with the user's command, disable", shared.dump(), disable,
         Json{{"hooks", {{"Stop", Json::array({{{"hooks", Json::array({notify})}}})}}}}},
        {"a group shared with the user's command, enable", shared.dump(), enable,
         Json{{"hooks", allEvents({{"Stop", Json::array({{{"hooks", Json::array({notify})}}})}})}}},
        {"the bare form of our command is ours, enable", bare.dump(), enable, Json{{"hooks", allEvents()}}},
        {"the bare form of our command is ours, disable", bare.dump(), disable, Json::object()},
        {"ours taken out of Stop by hand, enable", withoutStop.dump(), enable,
         Json{{"hooks", allEvents()}, {"model", "opus"}}},
        {"only ours, disable", withoutStop.dump(), disable, Json{{"model", "opus"}}},
        {"a group with a matcher left empty goes", Json{{"hooks", {{"PreToolUse", {matcherGroup}}}}}.dump(), disable,
         Json::object()},
        {"an event that is no array is left alone, disable",
         Json{{"hooks", {{"Stop", "x"}, {"PreToolUse", {ours()}}}}}.dump(), disable, Json{{"hooks", {{"Stop", "x"}}}}},
        {"an odd entry beside ours stays", oddEntries.dump(), disable,
         Json{{"hooks", {{"Stop", Json::array({{{"hooks", Json::array({"odd"})}}})}}}}},
    };
    for (const Case& c : cases)
        check(c);
    writeSettings(withoutStop.dump());
    EXPECT_FALSE(hooks.isEnabled());
}

// Enabling and then disabling gives the user's settings back; enabling twice
// writes once.
TEST_F(HookSettingsTable, RoundTripsLeaveTheUsersSettingsAsTheyWere)
{
    const std::string inputs[] = {
        "{}",
        R"json({"model": "opus", "permissions": {"allow": ["Bash(ls:*)"]},
                "hooks": {"PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "guard.sh"}]}],
                          "SubagentStop": [{"hooks": [{"type": "command", "command": "x"}]}]}})json",
        R"({"hooks": {"Stop": [{"matcher": "x"}, 5, {"hooks": "y"}, {"hooks": []}]}})",
        "{\n    \"z\": 1,\n    \"a\": [\n        true,\n        null\n    ]\n}\n",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        std::filesystem::remove_all(home / ".claude");
        writeSettings(input);
        hooks.update(hooks.enable());
        const std::string enabled = *settingsBytes();
        const std::string backup = home.read(".claude/settings.json.quorvalent-backup");
        EXPECT_EQ(backup, input);
        hooks.update(hooks.enable());
        EXPECT_EQ(*settingsBytes(), enabled);
        EXPECT_EQ(home.read(".claude/settings.json.quorvalent-backup"), backup);
        hooks.update(hooks.disable());
        EXPECT_EQ(settings(), Json::parse(input));
        EXPECT_FALSE(hooks.isEnabled());
        EXPECT_EQ(home.read(".claude/settings.json.quorvalent-original"), input);
        EXPECT_EQ(home.read(".claude/settings.json.quorvalent-backup"), enabled);
    }
}

} // namespace
} // namespace qv
