#include "tests/core/OpenCodeFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

using test::OpenCodeTestDatabase;
using Session = OpenCodeTestDatabase::Session;

class OpenCodeReaderTest : public test::OpenCodeFixture {
protected:
    // A v2 session needs a message to be listed.
    void addV2(const Session& session, double messageAt = 0)
    {
        database().sessionV2(session);
        database().messageV2(session.id, 1, "user", messageAt ? messageAt : session.updated - 5, R"({"text": "go"})");
    }
};

TEST_F(OpenCodeReaderTest, NoDatabaseGivesNothingAndLogsNothing)
{
    const size_t before = test::readerLogLines("OpenCode:");
    EXPECT_TRUE(reader.scan().empty());
    EXPECT_TRUE(reader.scan().empty());
    EXPECT_EQ(test::readerLogLines("OpenCode:"), before);
    EXPECT_EQ(reader.name(), "OpenCode");
    EXPECT_FALSE(reader.current().has_value());
}

TEST_F(OpenCodeReaderTest, OpenFailureIsLoggedOncePerChangeAndRetriedUntilTheDatabaseOpens)
{
    home.write(".local/share/opencode/opencode.db-wal", "log without its database");
    const std::string line = "OpenCode: couldn't open its database (sqlite 14)";
    const size_t before = test::readerLogLines(line);
    EXPECT_TRUE(reader.scan().empty());
    EXPECT_TRUE(reader.scan().empty());
    EXPECT_EQ(test::readerLogLines(line), before + 1);

    home.write(".local/share/opencode/opencode.db-wal", "the log changed");
    EXPECT_TRUE(reader.scan().empty());
    EXPECT_EQ(test::readerLogLines(line), before + 2);

    std::filesystem::remove(path + "-wal");
    addV2({.id = "s", .updated = now - 10});
    EXPECT_EQ(ids(reader.scan()), std::vector<std::string>{"s"});
}

TEST_F(OpenCodeReaderTest, DatabaseWithNeitherSchemaGivesNothing)
{
    database(OpenCodeTestDatabase::none).exec("create table other (x)");
    const size_t before = test::readerLogLines("OpenCode:");
    EXPECT_TRUE(reader.scan().empty());
    EXPECT_EQ(test::readerLogLines("OpenCode:"), before);
}

TEST_F(OpenCodeReaderTest, ListsRecentTopLevelSessionsOfBothSchemas)
{
    const struct {
        const char* name;
        Session session;
        bool listed;
    } cases[] = {
        {"recent", {.id = "recent", .updated = now - 60}, true},
        {"just inside the horizon", {.id = "inside", .updated = now - 1799.999}, true},
        {"exactly at the cut-off", {.id = "cutoff", .updated = now - 1800}, false},
        {"older than the horizon", {.id = "old", .updated = now - 4000}, false},
        {"a sub-agent's session", {.id = "child", .updated = now - 60, .parent = "recent"}, false},
        {"archived", {.id = "archived", .updated = now - 60, .archived = now - 30}, false},
    };
    for (const auto& c : cases) {
        Session v1 = c.session;
        v1.id += "-v1";
        if (v1.parent)
            *v1.parent += "-v1";
        database().sessionV1(v1);
        Session v2 = c.session;
        v2.id += "-v2";
        addV2(v2, now - 4000);
    }
    const auto listed = ids(reader.scan());
    for (const auto& c : cases) {
        for (const char* suffix : {"-v1", "-v2"}) {
            const bool found = std::count(listed.begin(), listed.end(), c.session.id + suffix) == 1;
            EXPECT_EQ(found, c.listed) << c.name << suffix;
        }
    }
}

TEST_F(OpenCodeReaderTest, NewerSchemaWinsASharedIdAndTheNewestEightAreKept)
{
    database().sessionV1({.id = "shared", .updated = now - 30, .title = "old schema"});
    addV2({.id = "shared", .updated = now - 20, .title = "new schema"});
    for (int i = 0; i < 8; ++i) {
        database().sessionV1({.id = fmt::format("a{}", i), .updated = now - 100 - 20 * i});
        addV2({.id = fmt::format("b{}", i), .updated = now - 110 - 20 * i});
    }
    // A record that does not parse costs its own row, never its session.
    database().messageV1("a0", "bad", now - 100, "{oops");
    database().messageV2("b0", 2, "assistant", now - 110, "{oops");
    const auto sessions = reader.scan();
    EXPECT_EQ(ids(sessions), (std::vector<std::string>{"shared", "a0", "b0", "a1", "b1", "a2", "b2", "a3"}));
    EXPECT_EQ(sessions.front().title, "new schema");
    EXPECT_TRUE(std::is_sorted(sessions.begin(), sessions.end(),
                               [](const auto& a, const auto& b) { return a.updatedAt > b.updatedAt; }));
}

TEST_F(OpenCodeReaderTest, UnchangedFilesReuseTheLastPassAndAgeWorkingSessions)
{
    database(OpenCodeTestDatabase::v1).sessionV1({.id = "s", .updated = now - 800});
    EXPECT_EQ(scanFor("s")->status, AgentStatus::working);

    clock.set(now + 100); // exactly 900 s after the update
    EXPECT_EQ(scanFor("s")->status, AgentStatus::working);

    // Past the horizon a new query would no longer list it: the cached pass is
    // what answers, aged, and it keeps its working status for later calls.
    clock.set(now + 1001);
    auto aged = scanFor("s");
    ASSERT_TRUE(aged.has_value());
    EXPECT_EQ(aged->status, AgentStatus::idle);
    EXPECT_EQ(aged->actionVerb, "Thinking");

    database().exec("insert into todo values ('s', 'a change', 'pending', 1)");
    EXPECT_FALSE(scanFor("s").has_value());
}

TEST_F(OpenCodeReaderTest, PassThatMeetsALockIsRetriedAtTheNextScan)
{
    auto& writer = database(OpenCodeTestDatabase::v1, false);
    writer.sessionV1({.id = "first", .updated = now - 60});
    EXPECT_EQ(ids(reader.scan()), std::vector<std::string>{"first"});

    writer.sessionV1({.id = "second", .updated = now - 30});
    writer.exec("begin exclusive");
    EXPECT_EQ(ids(reader.scan()), std::vector<std::string>{"first"});
    writer.exec("rollback");

    // Nothing changed on disk since the interrupted pass.
    EXPECT_EQ(ids(reader.scan()), (std::vector<std::string>{"second", "first"}));
}

TEST_F(OpenCodeReaderTest, UsageIsQueriedAgainAfterLocalMidnight)
{
    const double midnight = clock.startOfLocalDay(now) + 86400;
    clock.set(midnight - 120);
    auto& writer = database(OpenCodeTestDatabase::v2);
    writer.sessionV2({.id = "s", .updated = midnight - 130});
    writer.messageV2("s", 1, "user", midnight - 140, R"({"text": "go"})");
    writer.messageV2("s", 2, "assistant", midnight - 130,
                     R"({"tokens": {"input": 100, "output": 5, "cache": {"read": 0, "write": 0}}, "cost": 0.5})");
    auto before = scanFor("s");
    ASSERT_TRUE(before && before->usage);
    EXPECT_EQ(before->usage->input, 100);

    clock.set(midnight + 60);
    auto after = scanFor("s");
    ASSERT_TRUE(after && after->usage);
    EXPECT_EQ(after->usage->input, 0);
    EXPECT_FALSE(after->usage->cost.has_value());
    EXPECT_EQ(after->usage->context, 100);
}

// OpenCode writes from its own process while the reader scans.
TEST_F(OpenCodeReaderTest, WriterInAnotherProcessNeitherFailsNorHidesTheScan)
{
    constexpr int sessions = 6;
    constexpr int messages = 150;
    database(OpenCodeTestDatabase::v2);
    db.reset(); // the writer below is the only one

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        try {
            OpenCodeTestDatabase writer(path, OpenCodeTestDatabase::none);
            for (int s = 0; s < sessions; ++s) {
                const std::string id = fmt::format("w{}", s);
                writer.sessionV2({.id = id, .updated = now - 400 + s});
                for (int m = 0; m < messages; ++m) {
                    writer.exec("begin");
                    writer.messageV2(id, m, m % 2 ? "assistant" : "user", now - 300 + s + m,
                                     R"({"text": "step", "content": [{"type": "text", "text": "Working on it."}]})");
                    writer.exec("commit");
                }
            }
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }

    const size_t before = test::readerLogLines("OpenCode:");
    int status = 0;
    int passes = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        const auto found = reader.scan();
        EXPECT_LE(found.size(), size_t{sessions});
        ++passes;
    }
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(passes, 0);
    EXPECT_EQ(test::readerLogLines("OpenCode:"), before);

    const auto found = reader.scan();
    ASSERT_EQ(found.size(), size_t{sessions});
    EXPECT_EQ(found.front().id, "w5");
    EXPECT_EQ(found.front().updatedAt, now - 300 + (sessions - 1) + (messages - 1));
}

} // namespace
} // namespace qv
