#include "core/text/ToolText.h"
#include "core/text/Unicode.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using json::Json;

const std::string family = "👨‍👩‍👧‍👦";     // one character of 25 bytes
const std::string flag = "🇩🇪";             // two regional indicators, one character
const std::string accented = "e\xCC\x81";   // e and a combining acute accent

TEST(ToolText, ClipCountsCharactersAndCutsToTheLimit)
{
    const struct {
        std::string text;
        int limit;
        std::string expected;
    } cases[] = {
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcd…"},
        {"one\ntwo", 20, "one two"},
        {"  \t  ", 5, ""},
        {"text\n\n", 10, "text"},
        {"ab cdef", 4, "ab …"},
        {family + family + family, 3, family + family + family},
        {family + family + family + family, 3, family + family + "…"},
        {flag + flag + "x", 2, flag + "…"},
        {accented + accented, 2, accented + accented},
        {"abc", 1, "…"},
        {"a", 1, "a"},
        {"\xE2\x80\xA8x", 5, "\xE2\x80\xA8x"}, // a line separator is no blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolText::clip(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
}

TEST(ToolText, ClipNeverProducesMalformedUtf8)
{
    // A cut between the bytes of a character, or input that is already broken,
    // must still give well-formed text.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "é€😀" + accented;
    for (int limit = 1; limit < 60; ++limit)
        EXPECT_TRUE(unicode::isValidUtf8(ToolText::clip(text, limit))) << limit;
    const std::string broken = "ab\xE2\x82" "cd\xFF";
    EXPECT_EQ(ToolText::clip(broken, 10), "ab\xEF\xBF\xBD" "cd\xEF\xBF\xBD");
    EXPECT_TRUE(unicode::isValidUtf8(ToolText::clip(broken, 3)));
}

TEST(ToolText, Narration)
{
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {"", std::nullopt},
        {"  \n\t \n", std::nullopt},
        {"## Done\n\nDetails follow here.", "Done"},
        {"First line\nsecond line\n\nNext paragraph", "First line second line"},
        {"Use `make` and **not** ninja", "Use make and not ninja"},
        {"###", ""},
        {"\n\n  Intro after blank lines\n\nrest", "Intro after blank lines"},
        {std::string(150, 'x'), std::string(139, 'x') + "…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolText::narration(c.text), c.expected) << c.text;
}

TEST(ToolText, LyricLinesCleanAndSplitSentences)
{
    using Lines = std::vector<std::string>;
    const struct {
        std::string text;
        Lines expected;
    } cases[] = {
        {"- First point. Second point", {"First point.", "Second point"}},
        {"Intro\n```cpp\nint x = 1;\n```\nAfter", {"Intro", "After"}},
        {"Before\n```\nhidden\nstill hidden", {"Before"}},
        {"Keep it e.g. here. and this too", {"Keep it e.g. here. and this too"}},
        {"---\n| a | b |\n<br>\n===\n- 7\n1. x", {}},
        {"See [the docs](https://example.com/x) now.", {"See the docs now."}},
        {"The snake_case_name stays, _this_ loses marks.", {"The snake_case_name stays, this loses marks."}},
        {"**Bold** and `code`. “Quoted” next! (Aside) here? 42 is last", {"Bold and code.", "“Quoted” next!", "(Aside) here?", "42 is last"}},
        {"1. Numbered item\n2) Second\n> Quote\n### Heading\n• Dot", {"Numbered item", "Second", "Quote", "Heading", "Dot"}},
        {"  \t\n\n", {}},
        {"Done. A", {"Done."}},
        {"Wait.\"Tight\" quote", {"Wait.\"Tight\" quote"}},
        {std::string(210, 'y'), {std::string(199, 'y') + "…"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolText::lyricLines(c.text), c.expected) << c.text;
}

TEST(ToolText, LyricLinesUseUnicodeClasses)
{
    // \d, \w and \s as in the engine the patterns were written for: a word
    // character is alphabetic, a mark, a decimal digit, a connector or a
    // zero-width (non-)joiner; white space is the White_Space property.
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        std::string text;
        Lines expected;
    } cases[] = {
        {"Arabic-Indic digit", "\xD9\xA3. item", {"item"}},
        {"ideographic space", "Fin.\xE3\x80\x80Next", {"Fin.", "Next"}},
        {"no-break space", "Fin.\xC2\xA0Next", {"Fin.", "Next"}},
        {"vertical tab", "Fin.\x0BNext", {"Fin.", "Next"}},
        {"next line", "Fin.\xC2\x85Next", {"Fin.", "Next"}},
        {"Mongolian vowel separator is no space", "Fin.\xE1\xA0\x8ENext", {"Fin.\xE1\xA0\x8ENext"}},
        {"Mongolian vowel separator after a bullet", "-\xE1\xA0\x8Eitem", {"-\xE1\xA0\x8Eitem"}},
        {"letter before", "café_au_lait_ stays", {"café_au_lait_ stays"}},
        {"combining mark before", "cafe\xCC\x81_note_ stays", {"cafe\xCC\x81_note_ stays"}},
        {"combining mark after", "a _note_\xCC\x81 stays", {"a _note_\xCC\x81 stays"}},
        {"circled letter", "\xE2\x92\xB6_note_ stays", {"\xE2\x92\xB6_note_ stays"}},
        {"connector", "\xE2\x80\xBF_note_ stays", {"\xE2\x80\xBF_note_ stays"}},
        {"zero-width non-joiner", "a\xE2\x80\x8C_note_ stays", {"a\xE2\x80\x8C_note_ stays"}},
        {"superscript two", "x\xC2\xB2_note_ goes", {"x\xC2\xB2note goes"}},
        {"superscript after", "_note_\xC2\xB2 goes", {"note\xC2\xB2 goes"}},
        {"blank before", "a _note_ goes", {"a note goes"}},
        {"ordinary words", "One _two_ three. Four_five_six", {"One two three.", "Four_five_six"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolText::lyricLines(c.text), c.expected) << c.name;
}

TEST(ToolText, TodosFromThePlanningToolShapes)
{
    using Todos = std::vector<AgentTodo>;
    const std::string eighty(80, 't');
    const struct {
        std::string input;
        std::optional<Todos> expected;
    } cases[] = {
        {R"({"todos":[{"content":"Write code","status":"in_progress"},{"content":"Test","status":"pending"}]})",
         Todos{{"Write code", "in_progress"}, {"Test", "pending"}}},
        {R"({"todos":[{"subject":"Task one","status":"completed"}]})", Todos{{"Task one", "completed"}}},
        {R"({"items":[{"title":"Plan","status":"in_progress"}]})", Todos{{"Plan", "in_progress"}}},
        {R"({"todos":[]})", std::nullopt},
        {R"({"todos":[{"content":"No status"},{"content":"Has one","status":"completed"}]})",
         Todos{{"No status", "pending"}, {"Has one", "completed"}}},
        {R"({"todos":[{"content":"a"},{"content":"b"}]})", std::nullopt},
        {R"({"todos":"text","items":[{"title":"Plan","status":"pending"}]})", std::nullopt},
        {R"({"todos":null,"items":[{"title":"Plan","status":"pending"}]})", std::nullopt},
        {R"({"todos":[{"content":"a","status":"pending"},3]})", std::nullopt},
        {R"({"todos":[{"content":5,"title":"ignored","status":7}]})", Todos{{"", "pending"}}},
        {R"({"todos":[{"content":"line one\nline two","status":"pending"}]})", Todos{{"line one line two", "pending"}}},
        {R"({"todos":[{"content":")" + eighty + R"(","status":"pending"}]})",
         Todos{{std::string(69, 't') + "…", "pending"}}},
        {R"({})", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolText::todos(Json::parse(c.input)), c.expected) << c.input;
}

TEST(Unicode, TrimsBlanksAndWhiteSpaceAtTheEndsOnly)
{
    const std::string nbsp = "\xC2\xA0";
    EXPECT_EQ(unicode::trimBlanks("\t" + nbsp + " a \n b " + nbsp), "a \n b");
    EXPECT_EQ(unicode::trimBlanks("\na\n"), "\na\n");
    EXPECT_EQ(unicode::trimWhiteSpace("\r\n\xC2\x85 a b\xE2\x80\xA9\x0B"), "a b");
    EXPECT_EQ(unicode::trimWhiteSpace(" \n "), "");
}

TEST(Unicode, CaseMappingsCoverEveryScript)
{
    const struct {
        std::string text;
        std::string upperFirst;
        std::string lower;
    } cases[] = {
        {"été", "Été", "été"},
        {"ÉTÉ", "ÉTÉ", "été"},
        {"e\xCC\x81t\xC3\xA9", "E\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"}, // a decomposed é is one character
        {"ñandú", "Ñandú", "ñandú"},
        {"\xC7\x86ungla", "\xC7\x84ungla", "\xC7\x86ungla"},                  // ǆ upper-cases to Ǆ
        {"ωμέγα Sky", "Ωμέγα Sky", "ωμέγα sky"},
        {"ДОМ", "ДОМ", "дом"},
        {"sequoia", "Sequoia", "sequoia"},
        {"camelCase", "CamelCase", "camelcase"},
        {"1st", "1st", "1st"},
        {"東京", "東京", "東京"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode::uppercaseFirst(c.text), c.upperFirst) << c.text;
        EXPECT_EQ(unicode::lowercase(c.text), c.lower) << c.text;
    }
}

TEST(Unicode, LettersAndNumbersByCategory)
{
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {
        {"Open Code", "OpenCode"},
        {"OPEN-CODE", "OPENCODE"},
        {"v2.1_beta", "v21beta"},
        {"été ½ ٣", "été½٣"},                // letters with accents, a vulgar fraction, an Arabic-Indic digit
        {"e\xCC\x81", "e\xCC\x81"},          // a letter and its combining accent are one character, kept whole
        {"東京!", "東京"},
        {"-- ++ \xF0\x9F\x98\x80", ""},      // punctuation, symbols, an emoji
        {"a\xFF" "b", "ab"},                  // an ill-formed byte is dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode::lettersAndNumbers(c.text), c.kept) << c.text;
}

TEST(Unicode, ScalarValuesReadIllFormedBytesAsReplacement)
{
    EXPECT_EQ(unicode::scalarValues(""), U"");
    EXPECT_EQ(unicode::scalarValues("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
    EXPECT_EQ(unicode::scalarValues("a\xE2\x82z"), U"a\uFFFDz"); // a cut sequence is one U+FFFD
}

} // namespace
} // namespace qv
