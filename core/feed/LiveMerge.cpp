#include "core/feed/AgentFeed.h"

#include "core/feed/FeedRules.h"

#include "core/store/StateFile.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace qv {

std::vector<AgentSession> AgentFeed::liveSessions()
{
    refreshHookRecords();
    refreshReaders();
    std::map<std::string, AgentSession> merged = mergedSources();
    std::set<std::string> reported;
    for (const auto& [id, session] : merged)
        reported.insert(id);
    for (const auto& [id, session] : m_retained) {
        if (!merged.contains(id) && !m_endedIDs.contains(id))
            merged.emplace(id, retainedForm(session, known()));
    }
    for (const auto& [id, at] : m_endedIDs)
        merged.erase(id);
    std::vector<AgentSession> kept = survivors(std::move(merged), reported);
    retain(kept, reported.size());
    return kept;
}

// The readers in reader order (a later reader wins an id), then the hook's
// records, which lend a reader's session their status where they know better.
std::map<std::string, AgentSession> AgentFeed::mergedSources() const
{
    std::map<std::string, AgentSession> merged;
    for (const auto& list : m_readerResults) {
        for (const AgentSession& session : list)
            merged[session.id] = session;
    }
    for (const AgentSession& hook : m_hookSessions) {
        const auto found = merged.find(hook.id);
        if (found == merged.end())
            merged.emplace(hook.id, hook);
        else
            found->second = withHookOverlay(std::move(found->second), hook);
    }
    return merged;
}

std::vector<AgentSession> AgentFeed::survivors(std::map<std::string, AgentSession> merged,
                                               const std::set<std::string>& reported) const
{
    std::vector<AgentSession> kept;
    const double at = now();
    for (auto& [id, session] : merged) {
        if (auto survivor = afterExpiry(std::move(session), at, known(), reported.contains(id)))
            kept.push_back(std::move(*survivor));
    }
    return kept;
}

void AgentFeed::retain(const std::vector<AgentSession>& kept, size_t reportedCount)
{
    m_retained.clear();
    for (const AgentSession& session : kept)
        m_retained.emplace(session.id, session);
    if (reportedCount < m_retained.size())
        ALog::feed.debug("Feed: {} reported, {} retained", reportedCount, m_retained.size() - reportedCount);
}

void AgentFeed::refreshHookRecords()
{
    const std::string path = Background::file(home(), "state.json");
    const auto stamp = fileStamp(path);
    if (!stamp) {
        assign(m_hookSessions, {}, FeedField::hookSessions);
        m_hookAgents.clear();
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
    m_hookAgents = std::move(file->agents);
}

bool AgentFeed::scanDue() const
{
    const double at = now();
    ScanSchedule schedule;
    schedule.readersDirty = m_readersDirty;
    schedule.hasWatcher = m_watcher != nullptr;
    schedule.sinceLastScan = at - m_lastScan;
    schedule.sinceLastFileEvent = at - m_lastFileEvent;
    schedule.someSessionWorking = std::any_of(m_sessions.begin(), m_sessions.end(),
                                              [](const AgentSession& s) { return s.status == AgentStatus::working; });
    return scanIsDue(schedule);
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

} // namespace qv
