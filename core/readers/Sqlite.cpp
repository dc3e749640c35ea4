#include "core/readers/Sqlite.h"

#include <cstring>
#include <fmt/format.h>
#include <sqlite3.h>

namespace qv::sqlite {

const std::string& Value::asText() const
{
    static const std::string empty;
    const auto* text = std::get_if<std::string>(&m_cell);
    return text ? *text : empty;
}

double Value::asNumber() const
{
    const auto* number = std::get_if<double>(&m_cell);
    return number ? *number : 0;
}

bool Error::isBusy() const
{
    const int primary = m_code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_PROTOCOL;
}

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

} // namespace

std::string readOnlyUri(std::string_view path)
{
    // An absolute path gets an empty authority, so a path that itself starts
    // with "//" is never read as a host name.
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte))
            uri += c;
        else
            uri += fmt::format("%{:02X}", byte);
    }
    uri += "?mode=ro";
    return uri;
}

Database Database::openReadOnly(const std::string& path, int busyTimeoutMs)
{
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(readOnlyUri(path).c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Database database(handle);
    if (code != SQLITE_OK || !handle)
        throw Error(code, fmt::format("cannot open {}: {}", path, sqlite3_errstr(code)));
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    return database;
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        sqlite3_close(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Database::~Database()
{
    // Every statement is finalized before its database goes, so this closes.
    sqlite3_close(m_handle);
}

std::string Database::errorMessage() const
{
    return m_handle ? sqlite3_errmsg(m_handle) : "out of memory";
}

Statement::Statement(const Database& database, std::string_view sql) : m_database(database)
{
    const int code = sqlite3_prepare_v2(database.handle(), sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (code != SQLITE_OK || !m_statement) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw Error(code, database.errorMessage());
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void Statement::bind(int index, const Value& value)
{
    if (value.isText())
        sqlite3_bind_text(m_statement, index, value.asText().c_str(), -1, SQLITE_TRANSIENT);
    else if (value.isNumber())
        sqlite3_bind_double(m_statement, index, value.asNumber());
    else
        sqlite3_bind_null(m_statement, index);
}

bool Statement::step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw Error(code, m_database.errorMessage());
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

Value Statement::column(int index) const
{
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return Value::number(sqlite3_column_double(m_statement, index));
    case SQLITE_TEXT: {
        // A text cell ends at its first NUL, as C strings do: whatever another
        // program stored after one is not part of the text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
        if (!text)
            return Value::null();
        const auto bytes = static_cast<size_t>(sqlite3_column_bytes(m_statement, index));
        return Value::text(std::string(text, ::strnlen(text, bytes)));
    }
    default:
        return Value::null();
    }
}

Row Statement::row() const
{
    Row cells;
    const int count = columnCount();
    cells.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        cells.push_back(column(i));
    return cells;
}

} // namespace qv::sqlite
