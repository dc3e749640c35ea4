// Full scans of a large OpenCode database: 2,000 sessions, of which 8 are
// active with 5,000 messages each. The database is built under /tmp when the
// program starts and removed when it ends.
//
//   build/bench/opencode_scan_bench [--benchmark_filter=...]

#include "core/readers/OpenCodeReader.h"
#include "core/sys/Clock.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int sessionCount = 2000;
constexpr int activeCount = 8;
constexpr int messagesPerActive = 5000;
constexpr int messagesPerQuiet = 6;

class Writer {
public:
    explicit Writer(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot create " + path);
        exec("pragma journal_mode = wal");
        exec("pragma synchronous = off");
    }
    ~Writer() { sqlite3_close(m_db); }

    void exec(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "";
            sqlite3_free(message);
            throw std::runtime_error(sql + ": " + text);
        }
    }

    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(m_db));
        return statement;
    }

private:
    sqlite3* m_db = nullptr;
};

void bindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    sqlite3_bind_text(statement, index, text.c_str(), -1, SQLITE_TRANSIENT);
}

void finish(sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error("insert failed");
    sqlite3_reset(statement);
}

std::string userData(int i)
{
    return nlohmann::json{{"text", fmt::format("Please carry on with step {} of the migration.", i)},
                          {"content", {{{"type", "text"}, {"text", "Please carry on."}}}}}
        .dump();
}

std::string assistantData(int i, double atMs)
{
    const std::string body(600, 'x');
    nlohmann::json reply = {{"type", "text"},
                            {"text", fmt::format("Step {} is done. The tests pass. Next I update the notes.", i)},
                            {"time", {{"created", atMs}}}};
    nlohmann::json tool = {{"type", "tool"},
                           {"name", i % 3 ? "edit" : "bash"},
                           {"state",
                            {{"status", "completed"},
                             {"input",
                              {{"filePath", fmt::format("/work/app/src/file{}.cpp", i % 40)},
                               {"command", "make test"},
                               {"oldString", body},
                               {"newString", body}}}}}};
    return nlohmann::json{{"finish", "tool-calls"},
                          {"time", {{"created", atMs}, {"completed", atMs + 500}}},
                          {"tokens", {{"input", 1200}, {"output", 300}, {"reasoning", 40}, {"cache", {{"read", 50000}, {"write", 800}}}}},
                          {"cost", 0.012},
                          {"model", {{"id", "claude-sonnet-4-6"}}},
                          {"content", {reply, tool}}}
        .dump();
}

// One of the 2,000 sessions: the first 8 active and long, the rest short and
// hours old.
struct BenchSession {
    std::string id;
    std::string directory;
    std::string title;
    double updated = 0;
    int messages = 0;

    BenchSession(int index, double now)
        : id(fmt::format("ses_{:04}", index)), directory(fmt::format("/work/project{}", index % 50)),
          title(fmt::format("Session {}", index)),
          updated(index < activeCount ? now - 10 - index : now - 7200 - 60.0 * index),
          messages(index < activeCount ? messagesPerActive : messagesPerQuiet)
    {
    }

    // Milliseconds, half a second apart, the last just before the update.
    [[nodiscard]] double messageTime(int m) const { return (updated - (messages - m) * 0.5) * 1000; }
    [[nodiscard]] static bool isUser(int m) { return m % 10 == 0; }

    void bindRow(sqlite3_stmt* statement) const
    {
        bindText(statement, 1, id);
        bindText(statement, 2, directory);
        bindText(statement, 3, title);
        sqlite3_bind_double(statement, 4, (updated - 3600) * 1000);
        sqlite3_bind_double(statement, 5, updated * 1000);
    }
};

// The newer schema, which holds each message's items inside its data.
void buildV2(const std::string& path, double now)
{
    Writer db(path);
    db.exec("create table session_v2 (id text primary key, parent_id text, directory text, title text,"
            " time_created integer, time_updated integer, time_archived integer, time_busy integer, time_idle integer)");
    db.exec("create table session_message (id integer primary key, session_id text, seq integer, type text,"
            " time_created integer, data text)");
    db.exec("create index session_message_session on session_message (session_id, seq)");
    db.exec("create index session_v2_updated on session_v2 (time_updated)");
    db.exec("begin");
    auto* session = db.prepare("insert into session_v2 values (?, null, ?, ?, ?, ?, null, ?, ?)");
    auto* message = db.prepare("insert into session_message (session_id, seq, type, time_created, data) values (?, ?, ?, ?, ?)");
    for (int s = 0; s < sessionCount; ++s) {
        const BenchSession row(s, now);
        row.bindRow(session);
        sqlite3_bind_double(session, 6, (row.updated - 5) * 1000);
        sqlite3_bind_double(session, 7, 0);
        finish(session);
        for (int m = 0; m < row.messages; ++m) {
            const double at = row.messageTime(m);
            bindText(message, 1, row.id);
            sqlite3_bind_int(message, 2, m);
            bindText(message, 3, BenchSession::isUser(m) ? "user" : "assistant");
            sqlite3_bind_double(message, 4, at);
            bindText(message, 5, BenchSession::isUser(m) ? userData(m) : assistantData(m, at));
            finish(message);
        }
    }
    sqlite3_finalize(session);
    sqlite3_finalize(message);
    db.exec("commit");
}

// The older schema: messages and their parts in tables of their own.
void buildV1(const std::string& path, double now)
{
    Writer db(path);
    db.exec("create table session (id text primary key, parent_id text, directory text, title text,"
            " time_created integer, time_updated integer, time_archived integer)");
    db.exec("create table message (id text primary key, session_id text, time_created integer, data text)");
    db.exec("create table part (id text primary key, message_id text, session_id text, time_created integer, data text)");
    db.exec("create table todo (session_id text, content text, status text, position integer)");
    db.exec("create index message_session on message (session_id, time_created)");
    db.exec("create index part_session on part (session_id, time_created)");
    db.exec("create index todo_session on todo (session_id, position)");
    db.exec("create index session_updated on session (time_updated)");
    db.exec("begin");
    auto* session = db.prepare("insert into session values (?, null, ?, ?, ?, ?, null)");
    auto* message = db.prepare("insert into message values (?, ?, ?, ?)");
    auto* part = db.prepare("insert into part values (?, ?, ?, ?, ?)");
    for (int s = 0; s < sessionCount; ++s) {
        const BenchSession row(s, now);
        row.bindRow(session);
        finish(session);
        for (int m = 0; m < row.messages; ++m) {
            const double at = row.messageTime(m);
            const bool user = BenchSession::isUser(m);
            const std::string messageId = fmt::format("{}_m{}", row.id, m);
            bindText(message, 1, messageId);
            bindText(message, 2, row.id);
            sqlite3_bind_double(message, 3, at);
            bindText(message, 4, nlohmann::json{{"role", user ? "user" : "assistant"}, {"time", {{"created", at}}}}.dump());
            finish(message);
            const auto items = nlohmann::json::parse(user ? userData(m) : assistantData(m, at))["content"];
            for (size_t i = 0; i < items.size(); ++i) {
                auto data = items[i];
                if (data["type"] == "tool")
                    data["tool"] = data["name"];
                bindText(part, 1, fmt::format("{}_p{}", messageId, i));
                bindText(part, 2, messageId);
                bindText(part, 3, row.id);
                sqlite3_bind_double(part, 4, at + static_cast<double>(i));
                bindText(part, 5, data.dump());
                finish(part);
            }
        }
    }
    sqlite3_finalize(session);
    sqlite3_finalize(message);
    sqlite3_finalize(part);
    db.exec("commit");
}

class Databases {
public:
    Databases()
    {
        std::string pattern = "/tmp/quorvalent-opencode-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a folder under /tmp");
        m_folder = pattern;
        const double now = m_clock.now();
        buildV1(v1(), now);
        buildV2(v2(), now);
    }
    ~Databases() { std::filesystem::remove_all(m_folder); }

    [[nodiscard]] std::string v1() const { return m_folder + "/v1.db"; }
    [[nodiscard]] std::string v2() const { return m_folder + "/v2.db"; }
    [[nodiscard]] const qv::Clock& clock() const { return m_clock; }

private:
    std::string m_folder;
    qv::SystemClock m_clock;
};

const Databases& databases()
{
    static const Databases instance;
    return instance;
}

// A fresh reader has no last pass, so every scan queries the database.
void fullScan(benchmark::State& state, const std::string& path)
{
    size_t sessions = 0;
    for (auto _ : state) {
        qv::OpenCodeReader reader(path, databases().clock());
        sessions = reader.scan().size();
        benchmark::DoNotOptimize(sessions);
    }
    state.counters["sessions"] = static_cast<double>(sessions);
}

void BM_FullScanV2(benchmark::State& state)
{
    fullScan(state, databases().v2());
}

void BM_FullScanV1(benchmark::State& state)
{
    fullScan(state, databases().v1());
}

// What the feed's frequent scans cost while OpenCode is quiet.
void BM_UnchangedScanV2(benchmark::State& state)
{
    qv::OpenCodeReader reader(databases().v2(), databases().clock());
    (void)reader.scan();
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.scan());
}

BENCHMARK(BM_FullScanV2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScanV1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedScanV2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
