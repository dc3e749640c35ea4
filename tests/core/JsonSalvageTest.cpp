// What survives of a hand-edited JSON object with a mistake in it.
#include "core/model/JsonSalvage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using json::Json;

TEST(JsonSalvage, KeepsTheMembersCompleteBeforeTheMistake)
{
    struct Case {
        const char* name;
        std::string text;
        const char* members; // what is read, as JSON
        bool whole;
    };
    const std::vector<Case> cases = {
        {"whole", R"({"a": 1, "b": [true, {"c": null}]})", R"({"a": 1, "b": [true, {"c": null}]})", true},
        {"trailing comma", "{\n  \"a\": 1,\n  \"b\": \"x\",\n}\n", R"({"a": 1, "b": "x"})", false},
        {"stray character at the end", R"({"a": 1, "b": {"c": 2}}x)", R"({"a": 1, "b": {"c": 2}})", false},
        {"closing brace missing", R"({"a": 1, "b": false)", R"({"a": 1, "b": false})", false},
        {"nested value cut short", R"({"a": 1, "b": {"c": 2, "d": [1, 2)", R"({"a": 1})", false},
        {"mistake inside a nested value", R"({"a": 1, "b": {"c": 2,}, "d": 3})", R"({"a": 1})", false},
        {"key without a value", R"({"a": 1, "b": })", R"({"a": 1})", false},
        {"mistake at the first member", R"({"a" 1, "b": 2})", "{}", false},
        {"the second of two equal keys cut short", R"({"a": 1, "a": [1, )", R"({"a": 1})", false},
        {"an array", "[1, 2]", "{}", false},
        {"a number", "42", "{}", false},
        {"nothing", "", "{}", false},
        {"comment", "{\"a\": 1, // why\n\"b\": 2}", R"({"a": 1})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json::SalvagedObject read = json::salvageObject(c.text);
        EXPECT_EQ(read.members, Json::parse(c.members));
        EXPECT_EQ(!read.error, c.whole) << read.error.value_or("");
    }
}

TEST(JsonSalvage, StopsAtNestingTooDeepToHandle)
{
    const std::string deep = std::string(json::maxNestingDepth + 1, '[') + std::string(json::maxNestingDepth + 1, ']');
    const json::SalvagedObject read = json::salvageObject(R"({"a": 1, "b": )" + deep + R"(, "c": 2})");
    EXPECT_EQ(read.members, Json::parse(R"({"a": 1})"));
    EXPECT_EQ(read.error, "nested deeper than 512 levels");

    const std::string deepest = std::string(json::maxNestingDepth - 1, '[') + std::string(json::maxNestingDepth - 1, ']');
    EXPECT_FALSE(json::salvageObject(R"({"b": )" + deepest + "}").error);
}

TEST(JsonSalvage, SaysWhereTheTextWentWrong)
{
    const json::SalvagedObject read = json::salvageObject("{\n  \"a\": 1,\n}\n");
    EXPECT_EQ(read.error, "not valid JSON at line 3, column 1");
    // Never the text itself: it may be a secret address or a token.
    const json::SalvagedObject secret = json::salvageObject("{\"catalogURL\": \"https://x.example/?sig=s3cr3t}");
    ASSERT_TRUE(secret.error);
    EXPECT_TRUE(secret.error->starts_with("not valid JSON at line 1, column ")) << *secret.error;
    EXPECT_EQ(secret.error->find("s3cr3t"), std::string::npos) << *secret.error;
    EXPECT_EQ(json::salvageObject("[]").error, "not a JSON object");
}

} // namespace
} // namespace qv
