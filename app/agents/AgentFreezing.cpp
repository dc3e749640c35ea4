// The cgroup v2 freezer's way of pausing and resuming an agent's tree.
#include "app/agents/AgentControl.h"

#include "app/agents/ProcessTree.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace qv {

namespace {

// Our cgroups are named for the root they pause: "quorvalent-paused-1234".
constexpr std::string_view pausedPrefix = "quorvalent-paused-";

// How long a freeze or a thaw may take to settle: the kernel parks each task
// at its next return to user space, mostly within milliseconds.
constexpr std::chrono::milliseconds settleBound{1000};

// Passes over the tree while processes move: one forked before its parent
// moved stays behind in the old cgroup and is taken in the next pass; one
// forked after it is born in ours.
constexpr int movePasses = 10;

bool isPausedCgroup(const std::string& cgroup)
{
    return lastPathComponent(cgroup).starts_with(pausedPrefix);
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

std::optional<AgentControl::Signalled> AgentControl::freeze(int32_t pid)
{
    if (!m_cgroups) {
        fallBack(m_whyNoCgroups);
        return std::nullopt;
    }
    const std::optional<std::string> from = m_cgroups->cgroupOf(pid);
    if (!from) {
        fallBack(fmt::format("the cgroup of process {} cannot be read", pid));
        return std::nullopt;
    }
    const std::string ours =
        isPausedCgroup(*from) ? *from : childCgroup(*from, fmt::format("{}{}", pausedPrefix, pid));
    try {
        m_cgroups->create(ours);
    } catch (const std::exception& error) {
        fallBack(error.what());
        return std::nullopt;
    }
    std::set<int32_t> tree;
    const size_t inside = moveTreeInto(pid, ours, tree);
    if (m_cgroups->cgroupOf(pid) != ours) {
        const std::string why = fmt::format("process {} cannot be moved into {}: {}", pid, ours, m_lastMoveError);
        moveOut(ours, pid);
        fallBack(why);
        return std::nullopt;
    }
    try {
        m_cgroups->setFrozen(ours, true);
    } catch (const std::exception& error) {
        const std::string why = error.what();
        moveOut(ours, pid);
        fallBack(why);
        return std::nullopt;
    }
    if (!waitUntil([&] { return m_cgroups->isFrozen(ours); }, settleBound))
        ALog::control.error("Pause: {} is not frozen yet", ours);
    keepOnlyTree(pid, ours);
    return Signalled{tree.size(), tree.size() - inside};
}

// The processes leave the frozen cgroup one by one, each thawing as it
// arrives where it came from: nothing is left to fork inside ours meanwhile.
std::optional<AgentControl::Signalled> AgentControl::thaw(int32_t pid, const ProcTable& table)
{
    if (!m_cgroups)
        return std::nullopt;
    const std::optional<std::string> ours = m_cgroups->cgroupOf(pid);
    // A tree stopped by signals, by us or by anyone, is continued by them.
    if (!ours || !isPausedCgroup(*ours))
        return std::nullopt;
    const size_t processes = processTree(pid, table).size();
    if (moveOut(*ours, pid))
        return Signalled{processes, 0};
    // What could not leave must not stay frozen.
    try {
        m_cgroups->setFrozen(*ours, false);
    } catch (const std::exception& error) {
        ALog::control.error("Resume: {}", error.what());
        return Signalled{processes, processes};
    }
    return Signalled{processes, 0};
}

// The machine's processes as far as moving them goes: ids, parents, start
// times and users. A process between two programs is there too, which the
// full table leaves out until its command line settles.
ProcTable AgentControl::bareTable() const
{
    ProcTable rows;
    for (const int32_t pid : m_procFs.pids()) {
        const auto stat = m_procFs.stat(pid);
        const auto uids = m_procFs.uids(pid);
        if (stat && uids)
            rows.push_back(Proc{pid, stat->ppid, "S", "", stat->startTime, uids->real});
    }
    return rows;
}

// Moves the processes of the tree that are ours to move into `cgroup` until
// a pass finds the tree as the one before and moves none; `within` is the
// tree as last read. Gives how many of its processes are in the cgroup then.
size_t AgentControl::moveTreeInto(int32_t pid, const std::string& cgroup, std::set<int32_t>& within)
{
    size_t inside = 0;
    within.clear();
    for (int pass = 0; pass < movePasses; ++pass) {
        const ProcTable fresh = bareTable();
        const std::vector<int32_t> ids = processTree(pid, fresh);
        const std::set<int32_t> tree(ids.begin(), ids.end());
        bool moved = false;
        bool failed = false;
        inside = 0;
        for (const int32_t id : ids) {
            const Proc* proc = findProc(fresh, id);
            const std::optional<std::string> at = proc ? m_cgroups->cgroupOf(id) : std::nullopt;
            if (at == cgroup) {
                ++inside;
                continue;
            }
            if (!at)
                continue;
            m_lastMoveError.clear();
            if (moveHeld(*proc, cgroup)) {
                m_origins[{id, proc->startTime}] = *at;
                ++inside;
                moved = true;
            }
            // A process in the middle of a fork or an exec may refuse the
            // move for a moment; one that is not ours to move always does.
            failed = failed || !m_lastMoveError.empty();
        }
        const bool settled = !moved && !failed && tree == within;
        within = tree;
        if (settled)
            break;
    }
    return inside;
}

// Whatever came into the cgroup without being of the tree goes back out, a
// process whose id we wrote just as it went to another one. Looked at once
// the tree is frozen: then it forks no more, and one listing shows it whole.
void AgentControl::keepOnlyTree(int32_t pid, const std::string& cgroup)
{
    const std::vector<int32_t> ids = processTree(pid, bareTable());
    const std::set<int32_t> tree(ids.begin(), ids.end());
    for (const int32_t member : m_cgroups->members(cgroup)) {
        if (tree.contains(member))
            continue;
        try {
            m_cgroups->move(member, parentCgroup(cgroup));
        } catch (const std::exception& error) {
            ALog::control.error("Pause: {}", error.what());
        }
    }
}

bool AgentControl::moveHeld(const Proc& proc, const std::string& cgroup)
{
    return withHeld(proc, [&](HeldProcess& held) {
        try {
            m_cgroups->move(proc.pid, cgroup);
        } catch (const std::exception& error) {
            m_lastMoveError = error.what();
            return false;
        }
        // Still alive after the move: the id we wrote was the held process's.
        if (held.alive())
            return true;
        m_lastMoveError = fmt::format("process {} ended as it moved", proc.pid);
        return false;
    });
}

// Every process of the cgroup back where it came from, the root last, as
// the agent finds its children running when it goes on; then the cgroup
// removed. Whether it could be.
bool AgentControl::moveOut(const std::string& cgroup, int32_t root)
{
    const std::string parent = parentCgroup(cgroup);
    // A fork that the freeze caught half done ends once its parent thaws,
    // in the cgroup where it began: the cgroup is empty only when nothing
    // populates it any more.
    (void)waitUntil(
        [&] {
            std::vector<int32_t> members = m_cgroups->members(cgroup);
            std::stable_partition(members.begin(), members.end(), [root](int32_t member) { return member != root; });
            for (const int32_t member : members)
                moveBack(member, parent);
            return !m_cgroups->isPopulated(cgroup);
        },
        settleBound);
    try {
        m_cgroups->remove(cgroup);
        return true;
    } catch (const std::exception& error) {
        ALog::control.error("Resume: {}", error.what());
        return false;
    }
}

void AgentControl::moveBack(int32_t pid, const std::string& parent)
{
    const auto stat = m_procFs.stat(pid);
    const auto origin = stat ? m_origins.find({pid, stat->startTime}) : m_origins.end();
    const std::string to = origin != m_origins.end() && m_cgroups->exists(origin->second) ? origin->second : parent;
    if (origin != m_origins.end())
        m_origins.erase(origin);
    try {
        m_cgroups->move(pid, to);
    } catch (const std::exception& error) {
        // One that ended meanwhile has nowhere to go.
        if (m_procFs.stat(pid))
            ALog::control.error("Resume: {}", error.what());
    }
}

void AgentControl::fallBack(const std::string& why)
{
    if (why.empty() || !m_toldFallbacks.insert(why).second)
        return;
    ALog::control.info("Pausing agents with stop signals, which a shell sees and answers by taking its terminal "
                       "back: {}",
                       why);
}

} // namespace qv
