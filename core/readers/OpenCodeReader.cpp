#include "core/readers/OpenCodeReader.h"

#include "core/readers/OpenCodeDatabase.h"
#include "core/readers/OpenCodeSessions.h"
#include "core/sys/ALog.h"

#include <algorithm>
#include <exception>
#include <set>

namespace qv {

namespace {

constexpr std::string_view tablesQuery = "select name from sqlite_master where type = 'table'";

constexpr std::string_view v1ListQuery = "select id, directory, title, time_created, time_updated from session\n"
                                         "where parent_id is null and time_archived is null and time_updated > ?\n"
                                         "order by time_updated desc limit 8";

constexpr std::string_view v2ListQuery =
    "select id, directory, title, time_created, time_updated, time_busy, time_idle from session_v2\n"
    "where parent_id is null and time_archived is null and time_updated > ?\n"
    "order by time_updated desc limit 8";

using TableNames = std::set<std::string, std::less<>>;

TableNames tableNames(OpenCodeDatabase& database)
{
    TableNames names;
    for (const auto& row : database.rows(tablesQuery))
        names.insert(OpenCode::cell(row, 0).asText());
    return names;
}

bool hasAll(const TableNames& names, std::initializer_list<std::string_view> wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](std::string_view name) { return names.contains(name); });
}

} // namespace

OpenCodeReader::OpenCodeReader(std::string databasePath, const Clock& clock)
    : m_path(std::move(databasePath)), m_clock(clock)
{
}

std::string OpenCodeReader::defaultPath(const std::string& home)
{
    return joinPath(home, ".local/share/opencode/opencode.db");
}

std::string_view OpenCodeReader::name() const
{
    return OpenCode::agentName;
}

std::vector<AgentSession> OpenCodeReader::scan()
{
    const auto stamp = takeStamp();
    if (!stamp)
        return {};
    if (stamp == m_lastStamp)
        return aged(m_lastResult);
    auto result = queryPass(*stamp);
    if (!result)
        return aged(m_lastResult);
    m_lastStamp = stamp;
    m_lastResult = std::move(*result);
    return m_lastResult;
}

std::optional<OpenCodeReader::Stamp> OpenCodeReader::takeStamp() const
{
    Stamp stamp{fileStamp(m_path), fileStamp(m_path + "-wal"), m_clock.startOfLocalDay(m_clock.now())};
    if (!stamp.database && !stamp.wal)
        return std::nullopt;
    return stamp;
}

std::optional<std::vector<AgentSession>> OpenCodeReader::queryPass(const Stamp& stamp)
{
    try {
        OpenCodeDatabase database(m_path);
        auto sessions = listSessions(database);
        // A pass that met OpenCode's lock saw part of the data; the next scan
        // tries again instead of keeping it.
        if (database.interrupted())
            return std::nullopt;
        return sessions;
    } catch (const sqlite::Error& error) {
        logOnce(stamp, fmt::format("OpenCode: couldn't open its database (sqlite {})", error.code()));
    } catch (const std::exception& error) {
        logOnce(stamp, fmt::format("OpenCode: couldn't read its database: {}", error.what()));
    }
    return std::nullopt;
}

std::vector<AgentSession> OpenCodeReader::listSessions(OpenCodeDatabase& database) const
{
    const double now = m_clock.now();
    const auto cutoff = sqlite::Value::number((now - horizon) * 1000);
    const auto tables = tableNames(database);
    const double todayStart = m_clock.startOfLocalDay(now);
    std::map<std::string, AgentSession> found;
    if (hasAll(tables, {"session", "message", "part"})) {
        for (const auto& row : database.rows(v1ListQuery, {cutoff})) {
            if (row.empty() || !row[0].isText())
                continue;
            found.insert_or_assign(row[0].asText(),
                                   OpenCode::sessionV1(database, row[0].asText(), row, now, todayStart));
        }
    }
    if (hasAll(tables, {"session_v2", "session_message"})) {
        for (const auto& row : database.rows(v2ListQuery, {cutoff})) {
            if (row.empty() || !row[0].isText())
                continue;
            if (auto session = OpenCode::sessionV2(database, row[0].asText(), row, now, todayStart))
                found.insert_or_assign(row[0].asText(), std::move(*session));
        }
    }
    std::vector<AgentSession> sessions;
    for (auto& entry : found)
        sessions.push_back(std::move(entry.second));
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const AgentSession& a, const AgentSession& b) { return a.updatedAt > b.updatedAt; });
    if (sessions.size() > sessionLimit)
        sessions.resize(sessionLimit);
    return sessions;
}

std::vector<AgentSession> OpenCodeReader::aged(std::vector<AgentSession> sessions) const
{
    const double now = m_clock.now();
    for (auto& session : sessions) {
        if (session.status == AgentStatus::working && now - session.updatedAt > OpenCode::idleAfter)
            session.status = AgentStatus::idle;
    }
    return sessions;
}

void OpenCodeReader::logOnce(const Stamp& stamp, const std::string& message)
{
    // A failed pass is retried on every scan; one line per change of the files is enough.
    if (m_loggedFailure == stamp)
        return;
    m_loggedFailure = stamp;
    ALog::readers.error(message);
}

} // namespace qv
