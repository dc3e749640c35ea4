#include "app/support/CrashReport.h"
#include "app/support/SavedReports.h"
#include "core/model/JsonFields.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <execinfo.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

using ::testing::ElementsAre;

TEST(CrashReport, NameStartsWithTheTimeSoNameOrderIsTimeOrder)
{
    struct Case {
        double seconds;
        crash::Kind kind;
        const char* name;
    };
    const std::vector<Case> cases = {
        {1741064767, crash::Kind::crash, "2025-03-04T05-06-07Z-crashes1-hangs0.json"},
        {1741064767.9, crash::Kind::hang, "2025-03-04T05-06-07Z-crashes0-hangs1.json"},
        {0, crash::Kind::crash, "1970-01-01T00-00-00Z-crashes1-hangs0.json"},
        {951782399, crash::Kind::hang, "2000-02-28T23-59-59Z-crashes0-hangs1.json"},
        {951868800, crash::Kind::hang, "2000-03-01T00-00-00Z-crashes0-hangs1.json"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crash::reportName(c.seconds, c.kind), c.name);
    EXPECT_LT(crash::reportName(1741064767, crash::Kind::crash), crash::reportName(1741064768, crash::Kind::crash));
}

TEST(CrashReport, CountsComeFromTheName)
{
    struct Case {
        const char* name;
        crash::ReportCounts counts;
    };
    const std::vector<Case> cases = {
        {"2025-03-04T05-06-07Z-crashes1-hangs0.json", {1, 0}},
        {"2025-03-04T05-06-07Z-crashes0-hangs1.json", {0, 1}},
        {"2025-03-04T05-06-07Z-crashes2-hangs3.json", {2, 3}},
        {"notes.json", {0, 0}},
        {"x-crashes-hangs.json", {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crash::countsInName(c.name), c.counts) << c.name;
}

class ReportFolder : public testing::Test {
protected:
    void SetUp() override { home.makeFolder("diagnostics"); }

    [[nodiscard]] std::string folder() const { return home / "diagnostics"; }
    void put(const std::string& name) const { home.write("diagnostics/" + name, "{}"); }
    [[nodiscard]] json::Json readReport(const std::string& name) const
    {
        const auto parsed = json::parse(home.read("diagnostics/" + name));
        EXPECT_TRUE(parsed && parsed->is_object()) << home.read("diagnostics/" + name);
        return parsed ? *parsed : json::Json();
    }

    TempDir home;
};

TEST_F(ReportFolder, AHangReportIsValidJsonWithTheMainFacts)
{
    crash::ReportWriter writer(folder(), "1.2.3");
    void* frames[8];
    const int count = ::backtrace(frames, 8);
    ASSERT_TRUE(writer.write({.kind = crash::Kind::hang, .signal = 0, .stalledFor = 12.7, .frames = frames,
                              .frameCount = count}));
    const std::vector<std::string> names = crash::savedReports(folder());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.front(), std::string(writer.lastName()));
    EXPECT_TRUE(names.front().ends_with("-crashes0-hangs1.json"));
    const json::Json report = readReport(names.front());
    EXPECT_EQ(report["kind"], "hang");
    EXPECT_EQ(report["stalledFor"], 12);
    EXPECT_EQ(report["version"], "1.2.3");
    EXPECT_EQ(report["pid"], ::getpid());
    EXPECT_TRUE(report["time"].get<std::string>().ends_with("Z"));
    ASSERT_EQ(report["backtrace"].size(), static_cast<size_t>(count));
    for (const json::Json& line : report["backtrace"])
        EXPECT_TRUE(line.is_string() && !line.get<std::string>().empty());

    struct stat info {};
    ASSERT_EQ(::stat((folder() + "/" + names.front()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(*folderEntries(folder()), ElementsAre(names.front())) << "no temporary file left";
}

TEST_F(ReportFolder, FailsQuietlyWhereNoFolderCanBeMade)
{
    home.write("file", "");
    crash::ReportWriter writer(home / "file/diagnostics", "1");
    EXPECT_FALSE(writer.write({.kind = crash::Kind::hang}));
    writer.keepNewest(0);
    EXPECT_EQ(home.read("file"), "");
}

TEST_F(ReportFolder, QuotesWhatItCannotWriteAsIs)
{
    crash::ReportWriter writer(folder(), "1.0 \"beta\"\n\t\\ \xff\xfe é");
    ASSERT_TRUE(writer.write({.kind = crash::Kind::hang}));
    const json::Json report = readReport(std::string(writer.lastName()));
    EXPECT_EQ(report["version"], "1.0 \"beta\"\n\t\\ \xEF\xBF\xBD\xEF\xBF\xBD é");
    EXPECT_TRUE(report["backtrace"].empty());
}

TEST_F(ReportFolder, KeepsTheNewestTenReportsAndNothingElseIsTouched)
{
    for (int day = 10; day <= 21; ++day)
        put("2020-01-" + std::to_string(day) + "T00-00-00Z-crashes1-hangs0.json");
    home.write("diagnostics/notes.txt", "mine");
    home.write("diagnostics/2000-old.json.bak", "mine");
    crash::ReportWriter writer(folder(), "1");
    writer.keepNewest(10);
    std::vector<std::string> names = crash::savedReports(folder());
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.back(), "2020-01-12T00-00-00Z-crashes1-hangs0.json");
    EXPECT_EQ(home.read("diagnostics/notes.txt"), "mine");
    EXPECT_EQ(home.read("diagnostics/2000-old.json.bak"), "mine");

    // A new report takes the place of the oldest.
    ASSERT_TRUE(writer.write({.kind = crash::Kind::hang}));
    names = crash::savedReports(folder());
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), std::string(writer.lastName()));
    EXPECT_EQ(names.back(), "2020-01-13T00-00-00Z-crashes1-hangs0.json");
}

TEST_F(ReportFolder, ListsReportsNewestFirst)
{
    put("2024-05-01T00-00-00Z-crashes1-hangs0.json");
    put("2025-01-01T00-00-00Z-crashes0-hangs1.json");
    put("2023-12-31T23-59-59Z-crashes1-hangs0.json");
    home.write("diagnostics/readme.txt", "");
    home.write("diagnostics/.seen", "");
    EXPECT_THAT(crash::savedReports(folder()),
                ElementsAre("2025-01-01T00-00-00Z-crashes0-hangs1.json", "2024-05-01T00-00-00Z-crashes1-hangs0.json",
                            "2023-12-31T23-59-59Z-crashes1-hangs0.json"));
    EXPECT_TRUE(crash::savedReports(home / "nowhere").empty());
}

TEST_F(ReportFolder, UnseenReportsAreToldOnce)
{
    put("2024-05-01T00-00-00Z-crashes1-hangs0.json");
    put("2024-05-02T00-00-00Z-crashes0-hangs1.json");
    EXPECT_EQ(crash::takeUnseenReports(folder()), (crash::ReportCounts{1, 1})) << "first run: all are new";
    EXPECT_EQ(crash::takeUnseenReports(folder()), (crash::ReportCounts{0, 0}));
    put("2024-05-03T00-00-00Z-crashes1-hangs0.json");
    EXPECT_EQ(crash::takeUnseenReports(folder()), (crash::ReportCounts{1, 0}));
    // A hang its own run told of already.
    put("2024-05-04T00-00-00Z-crashes0-hangs1.json");
    crash::markSeen(folder(), "2024-05-04T00-00-00Z-crashes0-hangs1.json");
    EXPECT_EQ(crash::takeUnseenReports(folder()), (crash::ReportCounts{0, 0}));
}

} // namespace
} // namespace qv::test
