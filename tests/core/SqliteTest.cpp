#include "core/readers/OpenCodeDatabase.h"
#include "core/readers/Sqlite.h"
#include "core/sys/ALog.h"
#include "tests/core/OpenCodeFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv {
namespace {

using sqlite::Value;
using test::OpenCodeTestDatabase;

TEST(SqliteTest, UriEncodesEverythingButPlainPathCharacters)
{
    const struct {
        std::string path;
        std::string uri;
    } cases[] = {
        {"/home/ann/.local/share/opencode/opencode.db", "file:///home/ann/.local/share/opencode/opencode.db?mode=ro"},
        {"/home/a?b#c%d/x.db", "file:///home/a%3Fb%23c%25d/x.db?mode=ro"},
        {"/home/with space/é.db", "file:///home/with%20space/%C3%A9.db?mode=ro"},
        {"//server/x.db", "file:////server/x.db?mode=ro"},
        {"relative.db", "file:relative.db?mode=ro"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlite::readOnlyUri(c.path), c.uri) << c.path;
}

TEST(SqliteTest, OpensReadOnlyUnderAFolderNamedWithUriCharacters)
{
    test::TempDir dir;
    dir.makeFolder("we?ird#na%20me");
    const auto path = dir / "we?ird#na%20me/opencode.db";
    {
        OpenCodeTestDatabase writer(path, OpenCodeTestDatabase::none);
        writer.exec("create table t (x)");
        writer.exec("insert into t values (1)");
    }
    auto database = sqlite::Database::openReadOnly(path, 200);
    sqlite::Statement select(database, "select x from t");
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.column(0), Value::number(1));

    sqlite::Statement insert(database, "insert into t values (2)");
    EXPECT_THROW((void)insert.step(), sqlite::Error);
}

TEST(SqliteTest, OpeningAMissingDatabaseFailsAndCreatesNothing)
{
    test::TempDir dir;
    try {
        (void)sqlite::Database::openReadOnly(dir / "missing.db", 200);
        FAIL() << "opened a missing database";
    } catch (const sqlite::Error& error) {
        EXPECT_EQ(error.code(), SQLITE_CANTOPEN);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
}

TEST(SqliteTest, CellsReadByStorageClass)
{
    test::TempDir dir;
    OpenCodeTestDatabase writer(dir / "cells.db", OpenCodeTestDatabase::none);
    auto database = sqlite::Database::openReadOnly(dir / "cells.db", 200);
    sqlite::Statement statement(database, "select 42, 2.5, 'text', x'00ff', null, 'a' || char(0) || 'b'");
    ASSERT_TRUE(statement.step());
    const auto row = statement.row();
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0], Value::number(42));
    EXPECT_EQ(row[1], Value::number(2.5));
    EXPECT_EQ(row[2], Value::text("text"));
    EXPECT_TRUE(row[3].isNull());
    EXPECT_TRUE(row[4].isNull());
    EXPECT_EQ(row[5], Value::text("a")); // a text ends at its first NUL
    EXPECT_FALSE(statement.step());

    EXPECT_EQ(row[2].asNumber(), 0);
    EXPECT_EQ(row[0].asText(), "");
}

TEST(SqliteTest, BoundTextIsCopiedAtBindTime)
{
    test::TempDir dir;
    OpenCodeTestDatabase writer(dir / "bind.db", OpenCodeTestDatabase::none);
    auto database = sqlite::Database::openReadOnly(dir / "bind.db", 200);
    sqlite::Statement statement(database, "select ?, ?, ? is null");
    {
        auto text = Value::text(std::string(1000, 'x') + "'; drop table t; --");
        statement.bind(1, text);
        text = Value::text(std::string(1000, 'y'));
    }
    statement.bind(2, Value::number(-0.5));
    statement.bind(3, Value::null());
    ASSERT_TRUE(statement.step());
    EXPECT_EQ(statement.column(0).asText(), std::string(1000, 'x') + "'; drop table t; --");
    EXPECT_EQ(statement.column(1), Value::number(-0.5));
    EXPECT_EQ(statement.column(2), Value::number(1));
}

TEST(OpenCodeDatabaseTest, QueryThatDoesNotPrepareIsLoggedAndGivesNoRows)
{
    test::TempDir dir;
    OpenCodeTestDatabase writer(dir / "db", OpenCodeTestDatabase::none);
    OpenCodeDatabase database(dir / "db");
    const size_t before = test::readerLogLines("OpenCode: query failed: no such table: todo");
    EXPECT_TRUE(database.rows("select content from todo").empty());
    EXPECT_EQ(test::readerLogLines("OpenCode: query failed: no such table: todo"), before + 1);
    EXPECT_FALSE(database.interrupted());
}

TEST(OpenCodeDatabaseTest, StatementStoppedByAnErrorKeepsTheRowsReadSoFar)
{
    test::TempDir dir;
    OpenCodeTestDatabase writer(dir / "db", OpenCodeTestDatabase::none);
    writer.exec("create table t (n integer primary key, data text)");
    writer.exec(R"(insert into t values (1, '{"a": "one"}'), (2, 'not json'), (3, '{"a": "three"}'))");
    OpenCodeDatabase database(dir / "db");
    const size_t before = test::readerLogLines("OpenCode:");
    const auto rows = database.rows("select json_extract(data, '$.a') from t where n >= ? order by n", {Value::number(1)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], Value::text("one"));
    EXPECT_EQ(test::readerLogLines("OpenCode:"), before);
    EXPECT_FALSE(database.interrupted());
}

TEST(OpenCodeDatabaseTest, LockHeldByAnotherConnectionInterruptsThePass)
{
    test::TempDir dir;
    OpenCodeTestDatabase writer(dir / "db", OpenCodeTestDatabase::none, false);
    writer.exec("create table t (n)");
    writer.exec("begin exclusive");
    OpenCodeDatabase database(dir / "db");
    EXPECT_TRUE(database.rows("select n from t").empty());
    EXPECT_TRUE(database.interrupted());
    writer.exec("rollback");
}

TEST(OpenCodeDatabaseTest, JsonObjectTakesObjectsOnly)
{
    EXPECT_EQ(jsonObject(R"({"role": "user"})"), json::Json({{"role", "user"}}));
    for (const char* text : {"", "[1, 2]", "\"text\"", "42", "null", "{\"open\": ", "not json"})
        EXPECT_FALSE(jsonObject(text).has_value()) << text;
}

} // namespace
} // namespace qv
