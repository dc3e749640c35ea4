#pragma once

#include "core/readers/OpenCodeReader.h"
#include "core/sys/ALog.h"
#include "tests/core/OpenCodeTestDatabase.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace qv::test {

// Lines of the readers' log so far that start with `prefix`.
inline size_t readerLogLines(std::string_view prefix)
{
    const auto entries = ALog::recent();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const ALog::Entry& entry) {
        return entry.category == "readers" && entry.message.starts_with(prefix);
    }));
}

// A home folder with an OpenCode database at its usual place, a reader over
// it and a clock set to `now`.
class OpenCodeFixture : public ::testing::Test {
protected:
    static constexpr double now = 1'700'000'000;

    OpenCodeFixture()
        : path(OpenCodeReader::defaultPath(home.path())), clock(now), reader(path, clock)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    }

    OpenCodeTestDatabase& database(OpenCodeTestDatabase::Schema schema = OpenCodeTestDatabase::both, bool wal = true)
    {
        if (!db)
            db = std::make_unique<OpenCodeTestDatabase>(path, schema, wal);
        return *db;
    }

    std::optional<AgentSession> scanFor(const std::string& id)
    {
        const auto sessions = reader.scan();
        const auto it = std::find_if(sessions.begin(), sessions.end(), [&](const AgentSession& s) { return s.id == id; });
        if (it == sessions.end())
            return std::nullopt;
        return *it;
    }

    static std::vector<std::string> ids(const std::vector<AgentSession>& sessions)
    {
        std::vector<std::string> result;
        for (const auto& session : sessions)
            result.push_back(session.id);
        return result;
    }

    TempDir home;
    std::string path;
    ManualClock clock;
    OpenCodeReader reader;
    std::unique_ptr<OpenCodeTestDatabase> db;
};

} // namespace qv::test
