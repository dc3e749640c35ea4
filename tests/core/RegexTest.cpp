#include "core/text/Regex.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

TEST(Regex, SpellsOutIcuClassesInAndOutsideBrackets)
{
    const struct {
        const char* pattern;
        std::string subject;
        std::string expected;
    } cases[] = {
        {R"(\w+)", "x\xC2\xB2y\xCC\x81 \xE2\x92\xB6", "-\xC2\xB2- -"}, // "²" is no word character, a mark and "Ⓐ" are
        {R"(\\w)", "a\\wb w", "a-b w"},                 // an escaped backslash, then a plain w
        {R"([\w-]+)", "\xC3\xA9-x \xC2\xB2", "- \xC2\xB2"},
        {R"(\W+)", "a \xC2\xB2" "b", "a-b"},
        {R"([^\s]+)", "a\xE1\xA0\x8E" "b c", "- -"},   // U+180E is no white space
        {R"(\S\s\S)", "a\x0B" "b", "-"},
        {R"([]a]+)", "]a]b", "-b"},                     // a first "]" stands for itself
        {R"([^]a]+)", "]a]bc", "]a]-"},
        {R"([^\]]+)", "ab]c", "-]-"},
        {R"([\b]x)", "\bx", "-"},                       // a backspace inside a class
    };
    for (const auto& c : cases)
        EXPECT_EQ(Regex(c.pattern).replaceAll(c.subject, "-"), c.expected) << c.pattern;
}

TEST(Regex, RefusesWhatWouldMatchOtherwiseThanInIcu)
{
    for (const char* pattern : {R"(\bword)", R"(x\B)", R"([\W])", R"([[a]b])", R"(\Qa.b\E)", "(unclosed"})
        EXPECT_THROW(Regex{pattern}, std::logic_error) << pattern;
}

} // namespace
} // namespace qv
