// Which numbers of another program's JSON file come back unchanged after a
// parse and a dump, and which would be written as another value.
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
        {"-0", true},
        {"-0.0", true},
        {"0.000e5", true},
        {"100", true},
        {"1e2", true}, // written 100.0
        {"1E+2", true},
        {"100.0e-0", true},
        {"2.50", true},
        {"0.1", true},
        {"-1.5e-7", true},
        {"0.30000000000000004", true},
        {"1e300", true},
        {"1.7976931348623157e308", true},
        {"5e-324", true},
        {"9223372036854775807", true},
        {"-9223372036854775808", true},
        {"18446744073709551615", true},
        {"123456789012345678901234567890", false},
        {"-9223372036854775809", false},
        {"18446744073709551616", false}, // exactly 2^64, written 1.8446744073709552e+19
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
    }
    EXPECT_EQ(json::firstInexactNumber(R"({"a": 1e999})"), std::nullopt) << "no JSON: the parse refuses it";
    EXPECT_EQ(json::firstInexactNumber(R"({"a": 3.14159265358979323846, )"), "3.14159265358979323846");
}

TEST(ExactNumbers, SameDecimalValue)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"1e2", "100.0", true},
        {"0.5", "5e-1", true},
        {"-0", "0.0", true},
        {"00120", "1.2e2", true},
        {"1e2", "-100", false},
        {"1e2", "1e3", false},
        {"12", "21", false},
        {"1e99999999999999999999999", "1e300", false},
        {"1", "null", false},
        {"1.", "1", false},
        {".5", "0.5", false},
        {"1e", "1", false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json::sameDecimalValue(c.a, c.b), c.same) << c.a << " " << c.b;
}

} // namespace
} // namespace qv
