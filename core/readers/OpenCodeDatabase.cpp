#include "core/readers/OpenCodeDatabase.h"

#include "core/sys/ALog.h"

namespace qv {

OpenCodeDatabase::OpenCodeDatabase(const std::string& path)
    : m_database(sqlite::Database::openReadOnly(path, busyTimeoutMs))
{
}

std::vector<sqlite::Row> OpenCodeDatabase::rows(std::string_view sql, const std::vector<sqlite::Value>& params)
{
    std::optional<sqlite::Statement> statement;
    try {
        statement.emplace(m_database, sql);
    } catch (const sqlite::Error& error) {
        // Reading the schema can meet OpenCode's lock too; that is no fault of the query.
        if (error.isBusy())
            m_interrupted = true;
        else
            ALog::readers.error("OpenCode: query failed: {}", error.what());
        return {};
    }
    for (size_t i = 0; i < params.size(); ++i)
        statement->bind(static_cast<int>(i) + 1, params[i]);
    std::vector<sqlite::Row> result;
    try {
        while (statement->step())
            result.push_back(statement->row());
    } catch (const sqlite::Error& error) {
        if (error.isBusy())
            m_interrupted = true;
    }
    return result;
}

std::optional<json::Json> jsonObject(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    auto document = json::parse(text);
    if (!document || !document->is_object())
        return std::nullopt;
    return document;
}

} // namespace qv
