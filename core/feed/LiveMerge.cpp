#include "core/feed/AgentFeed.h"

#include "core/store/StateFile.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace qv {

namespace {

// Limits of the expiry rule, in seconds since the last update.
constexpr double workingStaleAfter = 600;
constexpr double idleDropAfter = 7200;
constexpr double waitingDropAfter = 21600;
constexpr double doneDropAfter = 43200;

// Scan schedule, in seconds since the previous full scan.
constexpr double dirtyScanInterval = 1.5;
constexpr double unwatchedScanInterval = 2;
constexpr double recentEventWindow = 20;
constexpr double afterEventScanInterval = 30;
constexpr double workingScanInterval = 2;
constexpr double quietScanInterval = 30;

// A hook's "waiting" wins against a reader's record up to this much older;
// its "working" clears a reader's inferred wait up to this much older.
constexpr double hookWaitingTolerance = 1;
constexpr double hookWorkingTolerance = 2;

} // namespace

std::vector<AgentSession> AgentFeed::liveSessions()
{
    refreshHookRecords();
    refreshReaders();

    std::map<std::string, AgentSession> merged;
    for (const auto& list : m_readerResults) {
        for (const AgentSession& session : list)
            merged[session.id] = session;
    }
    for (const AgentSession& hook : m_hookSessions) {
        auto found = merged.find(hook.id);
        if (found == merged.end()) {
            merged.emplace(hook.id, hook);
            continue;
        }
        AgentSession& reader = found->second;
        if (hook.status == AgentStatus::waiting && hook.updatedAt >= reader.updatedAt - hookWaitingTolerance) {
            reader.status = AgentStatus::waiting;
            reader.attention = hook.attention;
        } else if (reader.status == AgentStatus::waiting && !reader.attentionCertain &&
                   hook.status == AgentStatus::working && hook.updatedAt >= reader.updatedAt - hookWorkingTolerance) {
            reader.status = AgentStatus::working;
            reader.attention.clear();
        }
    }

    std::set<std::string> reported;
    for (const auto& [id, session] : merged)
        reported.insert(id);

    for (const auto& [id, session] : m_retained) {
        if (merged.contains(id) || m_endedIDs.contains(id))
            continue;
        const bool mayLive = !m_aliveIDs || m_aliveIDs->contains(id) || m_pausedIDs.contains(id) ||
                             session.status == AgentStatus::done || session.status == AgentStatus::idle;
        AgentSession kept = session;
        if (!mayLive)
            kept.status = AgentStatus::idle; // its agent process is gone
        merged.emplace(id, std::move(kept));
    }
    for (const auto& [id, at] : m_endedIDs)
        merged.erase(id);

    std::vector<AgentSession> kept = expired(merged, reported, now());

    m_retained.clear();
    for (const AgentSession& session : kept)
        m_retained.emplace(session.id, session);
    if (reported.size() < m_retained.size()) {
        ALog::feed.debug("Feed: {} reported, {} retained", reported.size(), m_retained.size() - reported.size());
    }
    return kept;
}

void AgentFeed::refreshHookRecords()
{
    const std::string path = Background::file(home(), "state.json");
    const auto stamp = fileStamp(path);
    if (!stamp) {
        assign(m_hookSessions, {}, FeedField::hookSessions);
        return;
    }
    if (stamp == m_lastStamp)
        return;
    // Taken before the read: a file that fails is not tried again until it changes.
    m_lastStamp = stamp;
    std::optional<AgentStateFile> file;
    try {
        file = decodeStateFile(readWholeFile(path), now());
    } catch (const std::exception&) {
    }
    if (!file) {
        ALog::feed.error("Couldn't decode the hook state file");
        return;
    }
    assign(m_hookSessions, std::move(file->sessions), FeedField::hookSessions);
    m_endedIDs = std::move(file->ended);
}

bool AgentFeed::scanDue() const
{
    const double elapsed = now() - m_lastScan;
    const auto interval = [&] {
        if (m_readersDirty)
            return dirtyScanInterval;
        if (!m_watcher)
            return unwatchedScanInterval;
        if (now() - m_lastFileEvent < recentEventWindow)
            return afterEventScanInterval;
        const bool working = std::any_of(m_sessions.begin(), m_sessions.end(),
                                         [](const AgentSession& s) { return s.status == AgentStatus::working; });
        return working ? workingScanInterval : quietScanInterval;
    }();
    return elapsed >= interval;
}

void AgentFeed::refreshReaders()
{
    if (scanDue() || m_readerResults.size() != m_env.readers.size()) {
        scanReaders();
        return;
    }
    for (size_t i = 0; i < m_env.readers.size(); ++i) {
        if (auto sessions = m_env.readers[i]->current())
            m_readerResults[i] = std::move(*sessions);
    }
}

void AgentFeed::scanReaders()
{
    m_readerResults.clear();
    for (const auto& reader : m_env.readers)
        m_readerResults.push_back(reader->scan());
    m_readersDirty = false;
    m_lastScan = now();

    std::vector<int64_t> counts;
    std::vector<std::string_view> names;
    for (size_t i = 0; i < m_readerResults.size(); ++i) {
        counts.push_back(static_cast<int64_t>(m_readerResults[i].size()));
        names.push_back(m_env.readers[i]->name());
    }
    if (counts != m_readerCounts) {
        assign(m_readerCounts, counts, FeedField::readerCounts);
        ALog::readers.info("Sessions per reader ({}): [{}]", fmt::join(names, ", "), fmt::join(counts, ", "));
    }
}

std::vector<AgentSession> AgentFeed::expired(std::map<std::string, AgentSession>& merged,
                                             const std::set<std::string>& reported, double now) const
{
    std::vector<AgentSession> kept;
    kept.reserve(merged.size());
    for (auto& [id, session] : merged) {
        if (auto result = expiryOf(std::move(session), reported, now))
            kept.push_back(std::move(*result));
    }
    return kept;
}

std::optional<AgentSession> AgentFeed::expiryOf(AgentSession s, const std::set<std::string>& reported, double now) const
{
    const double age = now - s.updatedAt;
    const bool alive = m_aliveIDs && m_aliveIDs->contains(s.id);
    const bool isProtected = alive || m_pausedIDs.contains(s.id);
    switch (s.status) {
    case AgentStatus::working:
        if (age > workingStaleAfter && !m_runningIDs.contains(s.id)) {
            if (age > idleDropAfter && !isProtected)
                return std::nullopt;
            s.status = AgentStatus::idle;
        }
        return s;
    case AgentStatus::waiting:
        if (isProtected)
            return s;
        if (!m_aliveIDs)
            return age > waitingDropAfter ? std::nullopt : std::optional(s);
        return reported.contains(s.id) ? std::optional(s) : std::nullopt;
    case AgentStatus::paused:
        return s;
    case AgentStatus::done:
        return age > doneDropAfter ? std::nullopt : std::optional(s);
    case AgentStatus::idle:
        return age > idleDropAfter && !isProtected ? std::nullopt : std::optional(s);
    }
    return s;
}

} // namespace qv
