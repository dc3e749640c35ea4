#pragma once

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace qv::test {

// Builds an OpenCode database the way OpenCode keeps it: read-write, in WAL
// mode by default, with the tables of the older schema, the newer one or both.
// The connection stays open, as OpenCode's does, so the write-ahead log stays.
class OpenCodeTestDatabase {
public:
    enum Schema { v1 = 1, v2 = 2, both = 3, none = 0 };

    using Param = std::variant<std::nullptr_t, double, std::string>;

    struct Session {
        std::string id = "";
        double updated = 0; // seconds
        double created = 0; // seconds; 0 means the same as updated
        std::string directory = "/work/app";
        std::string title = "Fix the build";
        std::optional<std::string> parent = std::nullopt;
        std::optional<double> archived = std::nullopt;
        double busy = 0; // seconds; 0 stores 0
        double idle = 0;
    };

    explicit OpenCodeTestDatabase(const std::string& path, Schema schema = both, bool wal = true)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot create " + path);
        sqlite3_busy_timeout(m_db, 5000);
        exec(wal ? "pragma journal_mode = wal" : "pragma journal_mode = delete");
        // Tests need no durability, only speed.
        exec("pragma synchronous = off");
        if (schema & v1) {
            exec("create table session (id text primary key, parent_id text, directory text, title text,"
                 " time_created integer, time_updated integer, time_archived integer)");
            exec("create table message (id text primary key, session_id text, time_created integer, data text)");
            exec("create table part (id text primary key, message_id text, session_id text, time_created integer,"
                 " data text)");
            exec("create table todo (session_id text, content text, status text, position integer)");
        }
        if (schema & v2) {
            exec("create table session_v2 (id text primary key, parent_id text, directory text, title text,"
                 " time_created integer, time_updated integer, time_archived integer, time_busy integer,"
                 " time_idle integer)");
            exec("create table session_message (id integer primary key, session_id text, seq integer, type text,"
                 " time_created integer, data text)");
        }
    }
    OpenCodeTestDatabase(const OpenCodeTestDatabase&) = delete;
    OpenCodeTestDatabase& operator=(const OpenCodeTestDatabase&) = delete;
    ~OpenCodeTestDatabase() { sqlite3_close(m_db); }

    static Param ms(double seconds) { return std::round(seconds * 1000); }

    void exec(const std::string& sql) const
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error(sql + ": " + text);
        }
    }

    void run(const std::string& sql, const std::vector<Param>& params) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(m_db));
        int index = 1;
        for (const auto& param : params) {
            if (const auto* number = std::get_if<double>(&param))
                sqlite3_bind_double(statement, index, *number);
            else if (const auto* text = std::get_if<std::string>(&param))
                sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(statement, index);
            ++index;
        }
        const int code = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(m_db));
    }

    void sessionV1(const Session& s) const
    {
        run("insert into session values (?, ?, ?, ?, ?, ?, ?)",
            {s.id, optional(s.parent), s.directory, s.title, ms(s.created ? s.created : s.updated), ms(s.updated),
             s.archived ? ms(*s.archived) : Param(nullptr)});
    }

    void sessionV2(const Session& s) const
    {
        run("insert into session_v2 values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {s.id, optional(s.parent), s.directory, s.title, ms(s.created ? s.created : s.updated), ms(s.updated),
             s.archived ? ms(*s.archived) : Param(nullptr), ms(s.busy), ms(s.idle)});
    }

    // Older schema: a message and a part of it, each with its JSON data.
    void messageV1(const std::string& session, const std::string& id, double at, const std::string& data) const
    {
        run("insert into message values (?, ?, ?, ?)", {id, session, ms(at), data});
    }
    void partV1(const std::string& session, const std::string& message, double at, const std::string& data) const
    {
        run("insert into part (id, message_id, session_id, time_created, data) values (?, ?, ?, ?, ?)",
            {message + "/" + std::to_string(++m_parts), message, session, ms(at), data});
    }
    void todo(const std::string& session, const std::string& content, const std::string& status, double position) const
    {
        run("insert into todo values (?, ?, ?, ?)", {session, content, status, position});
    }

    // Newer schema: one message with its items inside its JSON data.
    void messageV2(const std::string& session, double seq, const std::string& type, double at,
                   const std::string& data) const
    {
        run("insert into session_message (session_id, seq, type, time_created, data) values (?, ?, ?, ?, ?)",
            {session, seq, type, ms(at), data});
    }

    [[nodiscard]] sqlite3* handle() const { return m_db; }

private:
    static Param optional(const std::optional<std::string>& text)
    {
        return text ? Param(*text) : Param(nullptr);
    }

    sqlite3* m_db = nullptr;
    mutable int m_parts = 0;
};

} // namespace qv::test
