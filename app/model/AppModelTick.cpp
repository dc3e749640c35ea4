/*
 * Runs the model's periodic work. Each refresh counts itself and the count decides which slower
 * checks are due; a demo feed stops before the ledger, the process scan and the now-playing
 * update. The scan matches sessions to processes, sorts them into paused, asking, running and
 * alive, and hands these sets to the feed together. Its later steps look sessions up in m_pids, so
 * that has to be assigned first.
 */
#include "app/model/AppModel.h"

#include <algorithm>

namespace qv {

namespace {

constexpr double catalogMaxAge = 21600;
// A shell command pending this long without an approval prompt from the hook
// is either waiting for the user or already running.
constexpr double pendingBashGrace = 6;

bool anyLive(const std::vector<AgentSession>& sessions)
{
    return std::any_of(sessions.begin(), sessions.end(), [](const AgentSession& s) { return isLive(s.status); });
}

} // namespace

void AppModel::refresh()
{
    const int64_t n = ++m_refreshCount;
    Q_EMIT refreshCountChanged();
    if (n % 60 == 0)
        applyPasswordRoom();
    if (n % 10 == 0) {
        checkDesktop();
        checkClock();
        checkDepth();
        if (m_env.hooks)
            assign(m_approvalAlerts, m_env.hooks->isEnabled(), &AppModel::approvalAlertsChanged);
    }
    if (n % 600 == 0 && m_env.catalog)
        m_env.catalog->refreshIfNeeded(catalogMaxAge);
    if (m_feed->isDemo())
        return;
    // Due at counts 1, 6 and 11, so it never falls on the same refresh as the checks made at
    // multiples of 10.
    if (n % 5 == 1)
        updateLedger();
    // A paused tree whose session turned done is let go at the next tick.
    const bool live = anyLive(m_feed->all()) || !m_feed->pausedIDs().empty();
    // With nothing live or paused the scan still runs every tenth time, to notice processes that
    // changed meanwhile.
    if (live || n % 10 == 0) {
        scanProcesses();
        // Asked again after the scan, which may have published new session states.
        setKeepAlive(anyLive(m_feed->sessions()));
    } else {
        setKeepAlive(false);
    }
    updateNowPlaying();
}

void AppModel::updateLedger()
{
    if (m_ledger.update(m_feed->all(), UsageLedger::today(*m_env.clock)))
        m_ledger.save(m_env.home);
    assign(m_todayUsage, m_ledger.total(), &AppModel::todayUsageChanged);
}

void AppModel::setKeepAlive(bool keepAlive)
{
    if (m_env.nowPlaying)
        m_env.nowPlaying->setKeepAlive(keepAlive);
}

void AppModel::scanProcesses()
{
    if (!m_env.processes)
        return;
    const std::unique_ptr<ProcessTable> table = m_env.processes->tickTable();
    const std::vector<AgentSession>& all = m_feed->all();
    const double at = now();
    assign(m_pids, table->processes(all, m_feed->hookAgents(), at), &AppModel::pidsChanged);
    m_feed->setDeadIDs(table->deadSessions());

    const std::set<int32_t> released = table->release(rootsShownPaused(all));
    std::set<std::string> paused;
    m_unpausable.clear();
    for (const auto& [id, pid] : m_pids) {
        // A tree released just now is not counted as paused, even if the table still has it as
        // stopped. One that stays paused is not marked unpausable.
        if (table->isStopped(pid) && !released.contains(pid))
            paused.insert(id);
        else if (!table->canPause(pid))
            m_unpausable.insert(id);
    }
    std::map<std::string, std::string> asking;
    std::set<std::string> running;
    // A pending command ends up as running, asking or neither. Pending since 100 and not seen
    // running, it is in neither set at 106, as 6 is not more than the grace, and asks at 107.
    for (const AgentSession& session : all) {
        if (session.status == AgentStatus::done || paused.contains(session.id) || !session.pendingBashSince)
            continue;
        const auto pid = m_pids.find(session.id);
        if (pid == m_pids.end())
            continue;
        // Seen running, the command was approved, whatever the hook last said.
        if (table->isRunningShell(pid->second, *session.pendingBashSince))
            running.insert(session.id);
        else if (at - *session.pendingBashSince > pendingBashGrace)
            asking[session.id] = session.pendingBashText;
    }
    std::set<std::string> alive;
    for (const auto& entry : m_pids)
        alive.insert(entry.first);
    publishProcessState(std::move(paused), std::move(asking), std::move(running), std::move(alive));
}

// A paused session shows as paused unless it is done; a paused tree whose
// session shows otherwise, or none at all, could never be resumed.
std::set<int32_t> AppModel::rootsShownPaused(const std::vector<AgentSession>& all) const
{
    // Should two sessions share a root, it stays in the set while one of them is not done.
    std::set<int32_t> roots;
    for (const AgentSession& session : all)
        if (const auto pid = m_pids.find(session.id); pid != m_pids.end() && session.status != AgentStatus::done)
            roots.insert(pid->second);
    return roots;
}

void AppModel::publishProcessState(std::set<std::string> paused, std::map<std::string, std::string> asking,
                                   std::set<std::string> running, std::set<std::string> alive)
{
    AgentFeed& feed = *m_feed;
    // A scan that finds the same four sets publishes nothing. The comparison has to come before
    // the moves, which give the arguments away.
    if (paused == feed.pausedIDs() && asking == feed.askingIDs() && running == feed.runningIDs() &&
        feed.aliveIDs() == alive)
        return;
    feed.setPausedIDs(std::move(paused));
    feed.setAskingIDs(std::move(asking));
    feed.setRunningIDs(std::move(running));
    feed.setAliveIDs(std::move(alive));
    feed.publish();
}

void AppModel::updateNowPlaying()
{
    if (!m_env.nowPlaying)
        return;
    // Without a focused session the update is still sent, with controllable false.
    const std::optional<AgentSession> focused = m_feed->focused();
    const bool controllable = focused && isControllable(focused->id);
    m_env.nowPlaying->update(focused, m_feed->focusedIndex(), static_cast<int64_t>(m_feed->sessions().size()),
                             controllable);
}

} // namespace qv
