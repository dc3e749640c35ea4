#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qv::sqlite {

// One cell of a result row, also used for statement parameters. INTEGER and
// FLOAT cells both read as numbers; BLOB cells read as null; TEXT cells read
// up to their first NUL.
class Value {
public:
    Value() = default;
    static Value text(std::string text) { return Value(Cell(std::move(text))); }
    static Value number(double number) { return Value(Cell(number)); }
    static Value null() { return {}; }

    [[nodiscard]] bool isText() const { return std::holds_alternative<std::string>(m_cell); }
    [[nodiscard]] bool isNumber() const { return std::holds_alternative<double>(m_cell); }
    [[nodiscard]] bool isNull() const { return std::holds_alternative<std::monostate>(m_cell); }

    // The text of a text cell, the empty text for any other.
    [[nodiscard]] const std::string& asText() const;
    // The value of a number cell, 0 for any other.
    [[nodiscard]] double asNumber() const;

    bool operator==(const Value&) const = default;

private:
    using Cell = std::variant<std::monostate, double, std::string>;
    explicit Value(Cell cell) : m_cell(std::move(cell)) {}

    Cell m_cell;
};

using Row = std::vector<Value>;

// A failed SQLite call, with SQLite's result code and message.
class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    [[nodiscard]] int code() const { return m_code; }
    // Another connection holds a lock: the same call can succeed later.
    [[nodiscard]] bool isBusy() const;

private:
    int m_code;
};

// The URI file name that opens `path` read-only. The path is percent-encoded,
// so "?", "#" and "%" in a folder name stay part of the path.
[[nodiscard]] std::string readOnlyUri(std::string_view path);

// One open connection; closed when the object goes.
class Database {
public:
    // Opens an existing database read-only; throws Error when it cannot.
    static Database openReadOnly(const std::string& path, int busyTimeoutMs);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Database& operator=(Database&& other) noexcept;
    ~Database();

    [[nodiscard]] sqlite3* handle() const { return m_handle; }
    [[nodiscard]] std::string errorMessage() const;

private:
    explicit Database(sqlite3* handle) : m_handle(handle) {}

    sqlite3* m_handle = nullptr;
};

// One prepared statement; finalized when the object goes.
class Statement {
public:
    // Throws Error with the database's message when the text does not prepare.
    Statement(const Database& database, std::string_view sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters count from 1. Text is copied by SQLite at once.
    void bind(int index, const Value& value);
    // True while there is a row; false once done; throws Error otherwise.
    bool step();
    [[nodiscard]] int columnCount() const;
    [[nodiscard]] Value column(int index) const;
    [[nodiscard]] Row row() const;

private:
    const Database& m_database;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace qv::sqlite
