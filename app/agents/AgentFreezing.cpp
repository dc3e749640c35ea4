// The cgroup v2 freezer's way of pausing and resuming an agent's tree.
#include "app/agents/AgentControl.h"

#include "app/agents/WaitUntil.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace qv {

namespace {

// How long a freeze or a thaw may take to settle: the kernel parks each task
// at its next return to user space, mostly within milliseconds.
constexpr std::chrono::milliseconds settleBound{1000};

// Passes over the tree while processes move: one forked before its parent
// moved stays behind in the old cgroup and is taken in the next pass; one
// forked after it is born in ours, frozen.
constexpr int movePasses = 10;

// The same cause fails the same way for every agent: told once.
std::string causeOf(std::string_view step, const std::exception& error)
{
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    return fmt::format("{}:{}", step, system ? system->code().value() : 0);
}

} // namespace

// The cgroup is empty and frozen before the tree moves in: each process
// freezes as it arrives, and none runs in ours meanwhile.
std::optional<AgentControl::Signalled> AgentControl::freeze(int32_t pid, const ProcTable& table)
{
    if (!m_cgroups) {
        fallBack("no hierarchy", m_whyNoCgroups);
        return std::nullopt;
    }
    const std::optional<std::string> from = m_cgroups->cgroupOf(pid);
    if (!from) {
        fallBack("unreadable", fmt::format("the cgroup of process {} cannot be read", pid));
        return std::nullopt;
    }
    // Frozen with no record of it, a tree could be thawed by no later run.
    const size_t processes = m_requests.reach(pid, table).size();
    if (!m_ourCgroups.hasRoomFor(PausedCgroups::nameFor(outsideOurs(pid), pid), processes)) {
        fallBack("record", fmt::format("a tree of {} processes is more than the record of paused cgroups keeps",
                                       processes));
        return std::nullopt;
    }
    const std::optional<std::string> ours = cgroupFor(pid, *from);
    if (!ours)
        return std::nullopt;
    try {
        m_cgroups->setFrozen(*ours, true);
    } catch (const std::exception& error) {
        thawCgroup(*ours);
        fallBack(causeOf("freeze", error), error.what());
        return std::nullopt;
    }
    const std::set<int32_t> tree = moveTreeInto(pid, *ours, table);
    if (m_cgroups->cgroupOf(pid) != ours) {
        const std::string why = fmt::format("process {} cannot be moved into {}: {}", pid, *ours, m_lastMoveError);
        thawCgroup(*ours);
        fallBack("move", why);
        return std::nullopt;
    }
    if (!waitUntil([&] { return m_cgroups->isFrozen(*ours); }, settleBound))
        ALog::control.error("Pause: {} is not frozen yet", *ours);
    keepOnlyTree(pid, *ours, tree);
    const std::vector<int32_t> listed = m_cgroups->members(*ours);
    const std::set<int32_t> members(listed.begin(), listed.end());
    const auto inside = std::count_if(tree.begin(), tree.end(), [&](int32_t id) { return members.contains(id); });
    return Signalled{tree.size(), tree.size() - static_cast<size_t>(inside)};
}

// Only a cgroup this application made is ever frozen or moved into: the
// root's own from an earlier pause, or one made now. A cgroup of that name
// made by anyone else is left as it is, and the tree gets signals.
std::optional<std::string> AgentControl::cgroupFor(int32_t pid, const std::string& from)
{
    const ProcessKey root = rootKey(pid);
    if (const PausedCgroups::Entry* entry = m_ourCgroups.find(from); entry && entry->root == root && isOurs(from))
        return from;
    const std::string name = PausedCgroups::nameFor(outsideOurs(pid), pid);
    try {
        bool made = m_cgroups->create(name);
        // Ours, for a process that had the id before: let go of it first.
        if (!made && m_ourCgroups.find(name) && isOurs(name)) {
            thawCgroup(name);
            made = m_cgroups->create(name);
        }
        if (!made) {
            ALog::control.info("Pause: {} was there already and this application did not make it; nothing in it "
                               "is frozen or moved",
                               name);
            fallBack("taken", fmt::format("{} was there already", name));
            return std::nullopt;
        }
    } catch (const std::exception& error) {
        fallBack(causeOf("create", error), error.what());
        return std::nullopt;
    }
    const std::optional<uint64_t> id = m_cgroups->folderId(name);
    if (!id) {
        try {
            m_cgroups->remove(name);
        } catch (const std::exception& error) {
            ALog::control.error("Pause: {}", error.what());
        }
        fallBack("owner", fmt::format("{} is not owned by this user", name));
        return std::nullopt;
    }
    m_ourCgroups.add({name, *id, root, {}});
    return name;
}

// The cgroup the process would be in had nothing of ours paused it: where an
// agent's pause above it took it from.
std::string AgentControl::outsideOurs(int32_t pid)
{
    const std::string at = m_cgroups->cgroupOf(pid).value_or("/");
    const PausedCgroups::Entry* entry = m_ourCgroups.find(at);
    if (!entry || !isOurs(at))
        return at;
    const auto stat = m_procFs.stat(pid);
    const auto origin = stat ? entry->origins.find({pid, stat->startTime}) : entry->origins.end();
    return origin != entry->origins.end() ? origin->second : parentCgroup(at);
}

bool AgentControl::isOurs(const std::string& cgroup) const
{
    const PausedCgroups::Entry* entry = m_ourCgroups.find(cgroup);
    return m_cgroups && entry && m_cgroups->folderId(cgroup) == entry->folderId;
}

// Cgroups of an earlier run that have gone since, or were made again by
// someone else, are ours no more.
void AgentControl::forgetGoneCgroups()
{
    if (!m_cgroups)
        return;
    const std::vector<PausedCgroups::Entry> entries = m_ourCgroups.entries();
    for (const PausedCgroups::Entry& entry : entries)
        forgetUnlessOurs(entry);
}

// A record whose cgroup has gone is simply done with. One whose cgroup is
// there in another folder than the one recorded (made again by someone else,
// or a record written by hand with the inode of someone's cgroup) is refused
// aloud, since it may be an attempt to have that cgroup thawed or removed.
bool AgentControl::forgetUnlessOurs(const PausedCgroups::Entry& entry)
{
    if (isOurs(entry.cgroup))
        return false;
    if (m_cgroups && m_cgroups->exists(entry.cgroup))
        ALog::control.error("Refusing the record of {} in {}: that cgroup is not the one a pause made (its folder "
                            "is another, or not this user's); nothing in it is moved, thawed or removed",
                            entry.cgroup, PausedCgroups::fileName);
    m_ourCgroups.remove(entry.cgroup);
    return true;
}

// A resume moves the processes it reaches out of whichever cgroup of ours
// holds them, each thawing as it arrives where it came from; the root's own
// cgroup goes with whatever is left in it.
std::optional<AgentControl::Signalled> AgentControl::thaw(int32_t pid, const ProcTable& table)
{
    if (!m_cgroups)
        return std::nullopt;
    const ProcessKey root = rootKey(pid);
    const PausedCgroups::Entry* own = m_ourCgroups.ofRoot(root);
    const std::optional<std::string> ownCgroup =
        own && isOurs(own->cgroup) ? std::optional(own->cgroup) : std::nullopt;
    // A frozen tree forks no more: the caller's table shows it whole.
    const std::vector<int32_t> reached = m_requests.reach(pid, table);
    std::vector<int32_t> leaving;
    for (const int32_t id : reached)
        if (const auto at = m_cgroups->cgroupOf(id); at && isOurs(*at))
            leaving.push_back(id);
    // A tree stopped by signals, by us or by anyone, is continued by them.
    if (!ownCgroup && leaving.empty())
        return std::nullopt;
    moveBack(leaving, true, pid);
    if (ownCgroup && !emptyAndRemove(*ownCgroup, pid))
        return Signalled{reached.size(), reached.size()};
    return Signalled{reached.size(), 0};
}

void AgentControl::thawCgroup(const std::string& cgroup)
{
    const PausedCgroups::Entry* entry = m_ourCgroups.find(cgroup);
    (void)emptyAndRemove(cgroup, entry ? entry->root.pid : 0);
}

// The machine's processes as far as moving them goes: ids, parents, start
// times, users and, for telling Codex's daemon, command lines. A process
// between two programs is there too, which the full table leaves out until
// its command line settles.
ProcTable AgentControl::bareTable() const
{
    ProcTable rows;
    for (const int32_t pid : m_procFs.pids()) {
        auto stat = m_procFs.stat(pid);
        if (!stat || hasEnded(*stat))
            continue;
        const auto cached = m_known.find(pid);
        if (cached != m_known.end() && cached->second.isSame(*stat)) {
            rows.push_back(Proc{pid, stat->ppid, "S", cached->second.args, stat->startTime, cached->second.uid});
        } else if (const auto uids = m_procFs.uids(pid)) {
            rows.push_back(Proc{pid, stat->ppid, "S", m_procFs.commandLine(pid).value_or(""), stat->startTime,
                                uids->real});
        }
    }
    return rows;
}

// Moves the processes the root's pause reaches that are ours to move into
// `cgroup` until a pass finds them as the one before and moves none. Gives
// them as last read.
std::set<int32_t> AgentControl::moveTreeInto(int32_t pid, const std::string& cgroup, const ProcTable& table)
{
    std::set<int32_t> within;
    std::set<int32_t> elsewhere;
    for (int pass = 0; pass < movePasses; ++pass) {
        // The caller's table first, taken just before; then the tree anew.
        const ProcTable fresh = pass == 0 ? table : bareTable();
        const std::vector<int32_t> ids = m_requests.reach(pid, fresh);
        const std::set<int32_t> tree(ids.begin(), ids.end());
        bool moved = false;
        bool failed = false;
        for (const int32_t id : ids) {
            const Proc* proc = findProc(fresh, id);
            const std::optional<std::string> at = proc ? m_cgroups->cgroupOf(id) : std::nullopt;
            if (!at || at == cgroup)
                continue;
            if (originOf(keyOf(*proc), *at) != parentCgroup(cgroup)) {
                elsewhere.insert(id);
                continue;
            }
            m_lastMoveError.clear();
            if (moveHeld(*proc, cgroup)) {
                takeOrigin(keyOf(*proc), *at, *m_ourCgroups.find(cgroup));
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
    m_ourCgroups.save();
    for (const int32_t id : elsewhere)
        ALog::control.info("Pause: process {} runs in a cgroup of its own, outside the agent's; it is left running",
                           id);
    return within;
}

// Where a process in `from` goes back to on resume: where it was before any
// cgroup of ours held it. A pause takes in only the processes whose origin is
// the cgroup it makes its own inside, so that a record says no more than that;
// a process the agent's tree put in a cgroup of its own stays out of it.
std::string AgentControl::originOf(ProcessKey process, const std::string& from) const
{
    const PausedCgroups::Entry* previous = m_ourCgroups.find(from);
    if (!previous || !isOurs(from))
        return from;
    const auto origin = previous->origins.find(process);
    return origin != previous->origins.end() ? origin->second : parentCgroup(from);
}

void AgentControl::takeOrigin(ProcessKey process, const std::string& from, PausedCgroups::Entry& into)
{
    into.origins[process] = originOf(process, from);
    if (PausedCgroups::Entry* previous = m_ourCgroups.find(from); previous && isOurs(from))
        previous->origins.erase(process);
}

// Whatever came into the cgroup without being of the tree as the last pass
// found it goes back out: a process whose parent ended as it moved, or whose
// id we wrote just as it went to another one. A process of the tree forks
// only into the cgroup once it is in, so the last pass showed the tree whole.
void AgentControl::keepOnlyTree(int32_t pid, const std::string& cgroup, const std::set<int32_t>& tree)
{
    std::vector<int32_t> strays;
    for (const int32_t member : m_cgroups->members(cgroup))
        if (!tree.contains(member))
            strays.push_back(member);
    moveBack(strays, false, pid);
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

// Each process back where it came from, the root last when asked, as the
// agent finds its children running when it goes on. Only a process that is
// in a cgroup of ours while it is held is moved: an id read from a cgroup may
// have gone to a process elsewhere meanwhile.
void AgentControl::moveBack(const std::vector<int32_t>& pids, bool rootLast, int32_t root)
{
    std::vector<int32_t> order(pids.rbegin(), pids.rend());
    if (rootLast)
        std::stable_partition(order.begin(), order.end(), [root](int32_t pid) { return pid != root; });
    bool left = false;
    for (const int32_t pid : order) {
        const std::unique_ptr<HeldProcess> held = m_signals->hold(pid);
        const auto stat = held ? m_procFs.stat(pid) : std::nullopt;
        const auto at = stat && !hasEnded(*stat) ? m_cgroups->cgroupOf(pid) : std::nullopt;
        if (!at || !isOurs(*at))
            continue;
        PausedCgroups::Entry& entry = *m_ourCgroups.find(*at);
        const auto origin = entry.origins.find({pid, stat->startTime});
        // One we did not move in (forked inside, or put there by someone
        // else) leaves only when it is our user's.
        if (origin == entry.origins.end()) {
            const auto uids = m_procFs.uids(pid);
            if (!uids || !isOwnUser(*uids))
                continue;
        }
        std::string to = parentCgroup(*at);
        if (origin != entry.origins.end()) {
            if (m_cgroups->exists(origin->second))
                to = origin->second;
            entry.origins.erase(origin);
        }
        left = true;
        try {
            m_cgroups->move(pid, to);
        } catch (const std::exception& error) {
            // One that ended meanwhile has nowhere to go.
            if (held->alive())
                ALog::control.error("Resume: {}", error.what());
        }
    }
    if (left)
        m_ourCgroups.save();
}

// Every process of the cgroup moved back, then the cgroup removed. A fork
// that the freeze caught half done ends once its parent thaws, in the cgroup
// where it began: the cgroup is empty only when nothing populates it any
// more. What cannot leave is thawed where it is. Whether it is gone.
bool AgentControl::emptyAndRemove(const std::string& cgroup, int32_t root)
{
    (void)waitUntil(
        [&] {
            moveBack(m_cgroups->members(cgroup), true, root);
            return !m_cgroups->isPopulated(cgroup);
        },
        settleBound);
    try {
        m_cgroups->remove(cgroup);
        m_ourCgroups.remove(cgroup);
        return true;
    } catch (const std::exception& error) {
        ALog::control.error("Resume: {}", error.what());
    }
    try {
        m_cgroups->setFrozen(cgroup, false);
    } catch (const std::exception& error) {
        ALog::control.error("Resume: {}", error.what());
    }
    return false;
}

} // namespace qv
