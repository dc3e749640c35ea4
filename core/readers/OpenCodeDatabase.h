#pragma once

#include "core/model/JsonFields.h"
#include "core/readers/Sqlite.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// OpenCode's database, open read-only for the length of one query pass.
class OpenCodeDatabase {
public:
    // Long enough to ride out one of OpenCode's writes, short enough that
    // neither side waits on the other for long.
    static constexpr int busyTimeoutMs = 200;

    // Throws sqlite::Error when the database cannot be opened.
    explicit OpenCodeDatabase(const std::string& path);

    // Runs one statement, binding the parameters in order from index 1. A
    // statement that does not prepare is logged and gives no rows; one that
    // stops early with an error gives the rows read so far.
    [[nodiscard]] std::vector<sqlite::Row> rows(std::string_view sql, const std::vector<sqlite::Value>& params = {});

    // A statement met a lock held by OpenCode: the pass saw only part of the
    // data and must not stand as the last result.
    [[nodiscard]] bool interrupted() const { return m_interrupted; }

private:
    sqlite::Database m_database;
    bool m_interrupted = false;
};

// The JSON object a text holds; nothing for any other JSON value, for text
// that is not JSON and for the empty text.
[[nodiscard]] std::optional<json::Json> jsonObject(std::string_view text);

} // namespace qv
