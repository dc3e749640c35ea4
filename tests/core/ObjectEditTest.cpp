// A JSON object's text edited member by member: what is not set anew stays
// byte for byte, numbers that a dump would write otherwise above all.
#include "core/model/ObjectEdit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qv {
namespace {

using json::Json;

TEST(ObjectEdit, OnlyTheMembersSetChange)
{
    struct Case {
        const char* name;
        std::string object;
        const char* members;
        std::string edited;
    };
    const std::vector<Case> cases = {
        {"numbers a dump would rewrite stay as written",
         "{\n  \"big\": 123456789012345678901234567890,\n  \"k\": 1e3,\n  \"x\": -0,\n  \"price\": 2.50\n}\n",
         R"({"x": 5})",
         "{\n  \"big\": 123456789012345678901234567890,\n  \"k\": 1e3,\n  \"x\": 5,\n  \"price\": 2.50\n}\n"},
        {"a member added after the last, indented as the first",
         "{\n    \"z\": 1E+2,\n    \"a\": [1, 2]\n}", R"({"m": true})",
         "{\n    \"z\": 1E+2,\n    \"a\": [1, 2],\n    \"m\": true\n}"},
        {"an object value laid out at its member's depth", "{\n  \"a\": 1\n}",
         R"({"frame": {"x": 1, "y": 2}})", "{\n  \"a\": 1,\n  \"frame\": {\n    \"x\": 1,\n    \"y\": 2\n  }\n}"},
        {"an object value replaced whole, however nested and spaced",
         "{\"frame\" :{ \"x\": [1, {\"}\": \"]\\\"\"}] } , \"after\":1e3}", R"({"frame": 7})",
         "{\"frame\" :7 , \"after\":1e3}"},
        {"a one-line object stays on one line", R"({"a":1e3})", R"({"b": {"c": [1]}, "a": 2})",
         R"({"a":2, "b": {"c":[1]}})"},
        {"an empty object", "{}\n", R"({"b": 2, "a": 1})", "{\n  \"a\": 1,\n  \"b\": 2\n}\n"},
        {"an empty object with blanks inside", " { \n } ", R"({"a": 1})", " {\n  \"a\": 1\n} "},
        {"a key given twice is set in both places", "{\"a\": 1, \"a\": 2, \"b\": 1.0e0}", R"({"a": 3})",
         "{\"a\": 3, \"a\": 3, \"b\": 1.0e0}"},
        {"keys are told by their meaning, not their spelling", "{\"\\u0061\": 1, \"b\\\"\": 2}",
         R"({"a": 9, "b\"": 8})", "{\"\\u0061\": 9, \"b\\\"\": 8}"},
        {"a byte order mark and a text key stay", "\xEF\xBB\xBF{\"a\": \"x\\\\\", \"n\": 10.50}", R"({"a": "y"})",
         "\xEF\xBB\xBF{\"a\": \"y\", \"n\": 10.50}"},
        {"nothing to set", "{ \"a\" : 1e3 }", "{}", "{ \"a\" : 1e3 }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string edited = json::withMembersSet(c.object, Json::parse(c.members));
        EXPECT_EQ(edited, c.edited);
        Json expected = Json::parse(c.object);
        expected.update(Json::parse(c.members));
        EXPECT_EQ(Json::parse(edited), expected) << "the members of the edited text";
    }
}

TEST(ObjectEdit, TextThatIsNoWholeObjectIsRefused)
{
    for (const char* text : {"", "[1]", "{\"a\": 1", "{\"a\" 1}", "{\"a\": \"1}", "  "}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)json::withMembersSet(text, Json::parse(R"({"a": 2})")), std::invalid_argument);
    }
}

} // namespace
} // namespace qv
