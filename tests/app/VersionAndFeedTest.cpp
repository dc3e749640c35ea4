#include "app/support/UpdateFeed.h"
#include "app/support/Version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

TEST(Version, ComparesPartByPartAsNumbers)
{
    struct Case {
        const char* older;
        const char* newer;
    };
    const std::vector<Case> cases = {
        {"1.9", "1.10"},     {"0.1.0", "0.1.1"}, {"1.99.99", "2.0"}, {"9.9.9", "10.0.0"},
        {"1.2", "1.2.0.1"},  {"0.9", "v1.0"},    {"1.2.3", "1.3"},   {"999999998", "999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.older) + " < " + c.newer);
        const auto older = Version::parse(c.older);
        const auto newer = Version::parse(c.newer);
        ASSERT_TRUE(older && newer);
        EXPECT_LT(*older, *newer);
        EXPECT_GT(*newer, *older);
        EXPECT_NE(*older, *newer);
    }
}

TEST(Version, MissingPartsCountAsZero)
{
    const std::vector<std::pair<const char*, const char*>> same = {
        {"1.2", "1.2.0"}, {"1", "1.0.0.0"}, {"v1.4.0", "1.4"}, {"01.2", "1.2"}, {"0", "0.0"}};
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(std::string(a) + " == " + b);
        EXPECT_EQ(*Version::parse(a), *Version::parse(b));
    }
}

TEST(Version, RefusesWhatIsNoReleaseNumber)
{
    for (const char* text : {"", "v", "1..2", "1.2.", ".1", "1.2-beta", "1.2 ", " 1.2", "+1", "-1", "1.x",
                             "1.2.3.4.5.6.7", "1000000000", "1.1000000000", "vv1", "1,2", "١.٢"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Version::parse(text).has_value());
    }
}

TEST(Version, TextJoinsThePartsWithoutTheLeadingV)
{
    EXPECT_EQ(Version::parse("v1.04.0")->text(), "1.4.0");
    EXPECT_EQ(Version::parse("12")->text(), "12");
}

TEST(UpdateFeed, ReadsVersionAndAddresses)
{
    const UpdateFeed feed = parseUpdateFeed(R"({"version": "1.4.0", "notes": "https://quorvalent.app/releases/1.4.0",
        "download": "https://quorvalent.app/download", "channel": "stable"})");
    EXPECT_EQ(feed.version, *Version::parse("1.4"));
    EXPECT_EQ(feed.notes, QUrl("https://quorvalent.app/releases/1.4.0"));
    EXPECT_EQ(feed.download, QUrl("https://quorvalent.app/download"));

    for (const char* withoutNotes : {R"({"version": "2", "download": "https://example.org/q"})",
                                     R"({"version": "2", "notes": null, "download": "https://example.org/q"})"}) {
        SCOPED_TRACE(withoutNotes);
        EXPECT_FALSE(parseUpdateFeed(withoutNotes).notes.has_value());
    }
}

TEST(UpdateFeed, RefusesFeedsThatSaySomethingElse)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<Case> cases = {
        {"not JSON", "<html>maintenance</html>", "not a JSON object"},
        {"an array", R"(["1.4.0"])", "not a JSON object"},
        {"nested past the limit", deep, "not a JSON object"},
        {"no version", R"({"download": "https://quorvalent.app/d"})", "names no version"},
        {"a number for the version", R"({"version": 1.4, "download": "https://quorvalent.app/d"})",
         "names no version"},
        {"a version with a suffix", R"({"version": "1.4-rc1", "download": "https://quorvalent.app/d"})",
         "not a release number"},
        {"no download", R"({"version": "1.4"})", "no \"download\" address"},
        {"plain http download", R"({"version": "1.4", "download": "http://quorvalent.app/d"})", "not an https"},
        {"script download", R"j({"version": "1.4", "download": "javascript:alert(1)"})j", "not an https"},
        {"file download", R"({"version": "1.4", "download": "file:///etc/passwd"})", "not an https"},
        {"download with a password", R"({"version": "1.4", "download": "https://me:pw@quorvalent.app/d"})",
         "not an https"},
        {"download without host", R"({"version": "1.4", "download": "https:///d"})", "not an https"},
        {"plain http notes",
         R"({"version": "1.4", "notes": "http://quorvalent.app/n", "download": "https://quorvalent.app/d"})",
         "\"notes\" address is not an https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)parseUpdateFeed(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const UpdateFeedError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace qv::test
