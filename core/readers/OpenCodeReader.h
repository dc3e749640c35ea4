#pragma once

#include "core/feed/AgentReader.h"
#include "core/sys/Clock.h"
#include "core/sys/Files.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class OpenCodeDatabase;

// The recent top-level sessions of OpenCode, read from its own SQLite
// database. It only reads: the database is opened read-only for one query
// pass at a time and never kept open between scans.
class OpenCodeReader final : public AgentReader {
public:
    // Only sessions updated less than this long ago are listed.
    static constexpr double horizon = 1800;
    // Sessions returned at most, and listed at most per schema.
    static constexpr size_t sessionLimit = 8;

    OpenCodeReader(std::string databasePath, const Clock& clock);

    // home + "/.local/share/opencode/opencode.db"
    [[nodiscard]] static std::string defaultPath(const std::string& home);

    [[nodiscard]] std::string_view name() const override;
    [[nodiscard]] std::vector<AgentSession> scan() override;
    // Nothing cheaper than a scan: an unchanged database costs two file
    // examinations there anyway.
    [[nodiscard]] std::optional<std::vector<AgentSession>> current() override { return std::nullopt; }

private:
    // What must change before the database is queried again: either file, or
    // the local day, since a session's usage counts today only.
    struct Stamp {
        std::optional<FileStamp> database;
        std::optional<FileStamp> wal;
        double dayStart = 0;

        bool operator==(const Stamp&) const = default;
    };

    [[nodiscard]] std::optional<Stamp> takeStamp() const;
    // Nothing when the pass could not open the database or met a lock.
    [[nodiscard]] std::optional<std::vector<AgentSession>> queryPass(const Stamp& stamp);
    [[nodiscard]] std::vector<AgentSession> listSessions(OpenCodeDatabase& database) const;
    [[nodiscard]] std::vector<AgentSession> aged(std::vector<AgentSession> sessions) const;
    void logOnce(const Stamp& stamp, const std::string& message);

    std::string m_path;
    const Clock& m_clock;
    std::optional<Stamp> m_lastStamp;
    std::vector<AgentSession> m_lastResult;
    std::optional<Stamp> m_loggedFailure;
};

} // namespace qv
