// Which numbers of another program's JSON file come back as the same text
// after a parse and a dump, and which would be written otherwise.
#include "core/model/ExactNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

TEST(ExactNumbers, KeptAndRefused)
{
    struct Case {
        const char* number;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"0", true},
        {"100", true},
        {"1.5", true},
        {"1.0", true},
        {"100.0", true},
        {"-0.0", true},
        {"0.1", true},
        {"0.0001", true},
        {"123456789.5", true},
        {"0.30000000000000004", true},
        {"1e-05", true},
        {"1.23e+20", true},
        {"-1e+20", true},
        {"1e+300", true},
        {"5e-324", true},
        {"9223372036854775807", true},
        {"-9223372036854775808", true},
        {"12345678901234567890", true},
        {"18446744073709551615", true},
        {"100000000000000000000", false}, // written 1e+20
        {"-0", false},                    // written 0
        {"1e3", false},                   // written 1000.0
        {"1E+2", false},
        {"2.50", false},
        {"0.00001", false}, // written 1e-05
        {"1e300", false},   // written 1e+300
        {"-1.5e-7", false}, // written -1.5e-07
        {"1.7976931348623157e308", false},
        {"-9223372036854775809", false},
        {"18446744073709551616", false}, // exactly 2^64, written 1.8446744073709552e+19
        {"123456789012345678901234567890", false},
        {"3.14159265358979323846", false},
        {"0.1000000000000000055511151231257827", false}, // the double itself, written 0.1
        {"1e-400", false},                              // written 0.0
        {"12345678901234567.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string text = std::string(R"({"a": [1, {"n": )") + c.number + "}], \"b\": 2.5}";
        const std::optional<std::string> inexact = json::firstInexactNumber(text);
        EXPECT_EQ(inexact, c.kept ? std::nullopt : std::optional<std::string>(c.number));
        // Written without blanks around it, as a dump would.
        const std::string compact = std::string(R"({"n":[)") + c.number + "]}";
        EXPECT_EQ(json::firstInexactNumber(compact), inexact);
    }
}

TEST(ExactNumbers, OnlyNumbersOutsideTextsCount)
{
    EXPECT_EQ(json::firstInexactNumber(R"({"1e3": "2.50", "s": "a\"-0\\", "t": true, "n": null})"), std::nullopt);
    EXPECT_EQ(json::firstInexactNumber(R"({"s": "\\", "n": 2.50})"), "2.50");
    EXPECT_EQ(json::firstInexactNumber(R"([1.5, -0, 1e3])"), "-0") << "the first in the text";
    EXPECT_EQ(json::firstInexactNumber(R"({"a": 1e999})"), std::nullopt) << "no JSON: the parse refuses it";
    EXPECT_EQ(json::firstInexactNumber(R"({"a": 3.14159265358979323846, )"), "3.14159265358979323846");
}

} // namespace
} // namespace qv
