// The OpenCode reader over a database whose rows come from arbitrary bytes,
// one row a line:
//
//     <table> TAB <value> TAB <value> ...
//
// The values fill the table's columns in order; missing ones are null and
// extra ones are dropped. A value "\N" is null, "@<seconds>" the time that many
// seconds from now in OpenCode's milliseconds, one that reads wholly as a
// number is that number, and any other is text, NULs and all. Rows that break
// a key are left out. Both of OpenCode's schemas are there, so the cells, the
// JSON inside them and the numbers reach every query of the reader.

#include "core/readers/OpenCodeReader.h"
#include "fuzz/FuzzInput.h"
#include "tests/core/OpenCodeTestDatabase.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

using namespace qv;
using test::OpenCodeTestDatabase;

constexpr double now = 1'700'000'000;

const std::map<std::string_view, size_t, std::less<>> columnCounts = {
    {"session", 7}, {"message", 4}, {"part", 5}, {"todo", 4}, {"session_v2", 9}, {"session_message", 6},
};

std::optional<double> wholeNumber(std::string_view text)
{
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

OpenCodeTestDatabase::Param cellValue(std::string_view text)
{
    if (text == "\\N")
        return nullptr;
    if (text.starts_with('@')) {
        if (const auto seconds = wholeNumber(text.substr(1)))
            return OpenCodeTestDatabase::ms(now + *seconds);
    }
    if (const auto number = wholeNumber(text))
        return *number;
    return std::string(text);
}

std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> result;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        result.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return result;
        start = tab + 1;
    }
}

void insertRow(const OpenCodeTestDatabase& database, std::string_view line)
{
    const auto values = fields(line);
    const auto table = columnCounts.find(values.front());
    if (table == columnCounts.end())
        return;
    std::vector<OpenCodeTestDatabase::Param> params(table->second, nullptr);
    for (size_t i = 1; i < values.size() && i <= params.size(); ++i)
        params[i - 1] = cellValue(values[i]);
    std::string sql = "insert into " + std::string(table->first) + " values (?";
    for (size_t i = 1; i < params.size(); ++i)
        sql += ", ?";
    try {
        database.run(sql + ")", params);
    } catch (const std::runtime_error&) {
        // A row that breaks a key is not in OpenCode's database either.
    }
}

void removeDatabase(const std::string& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path + suffix, ignored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const test::TempDir home;
    static const test::ManualClock clock(now);
    const std::string path = OpenCodeReader::defaultPath(home.path());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    removeDatabase(path);
    // OpenCode keeps its connection open while the reader reads.
    const OpenCodeTestDatabase database(path, OpenCodeTestDatabase::both, false);
    std::string_view rows = fuzz::asText(data, size);
    for (size_t start = 0; start < rows.size();) {
        const size_t end = std::min(rows.find('\n', start), rows.size());
        insertRow(database, rows.substr(start, end - start));
        start = end + 1;
    }
    OpenCodeReader reader(path, clock);
    (void)reader.scan();
    return 0;
}
