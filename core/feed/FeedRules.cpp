#include "core/feed/FeedRules.h"

#include <algorithm>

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

int displayPriority(AgentStatus status)
{
    switch (status) {
    case AgentStatus::waiting: return 0;
    case AgentStatus::working:
    case AgentStatus::paused: return 1;
    case AgentStatus::done: return 2;
    case AgentStatus::idle: return 3;
    }
    return 3;
}

// The session as it reads once its agent is gone: nothing going on.
AgentSession endedForm(AgentSession session)
{
    session.status = AgentStatus::idle;
    session.actionVerb.clear();
    session.actionObject.clear();
    session.actionSymbol = "sparkle";
    session.attention.clear();
    session.attentionCertain = false;
    session.pendingBashSince.reset();
    session.pendingBashText.clear();
    return session;
}

// The reader read the turn's end (a finish, or the user's interruption, after
// which no hook runs) in a record no older than the hook's last word.
bool turnEndedSince(const AgentSession& reader, const AgentSession& hook)
{
    const bool ended = reader.status == AgentStatus::done || reader.status == AgentStatus::idle;
    return ended && reader.endedAt && *reader.endedAt >= hook.updatedAt;
}

bool isProtected(const std::string& id, const ProcessKnowledge& known)
{
    return (known.alive && known.alive->contains(id)) || known.paused.contains(id);
}

} // namespace

AgentSession withOverrides(AgentSession session, const ProcessKnowledge& known)
{
    if (session.status != AgentStatus::done && known.paused.contains(session.id)) {
        session.status = AgentStatus::paused;
        return session;
    }
    if (const auto question = known.asking.find(session.id);
        question != known.asking.end() &&
        (session.status == AgentStatus::working || session.status == AgentStatus::idle)) {
        session.status = AgentStatus::waiting;
        session.attention = question->second;
        session.actionSymbol = "hand.raised";
        return session;
    }
    if (!known.running.contains(session.id))
        return session;
    // A waiting session whose command runs had it approved: the agent tells
    // nothing more until the command ends, so its last word stays the prompt.
    const bool ownAction = session.status == AgentStatus::waiting &&
                           !(session.actionVerb.empty() && session.actionObject.empty());
    if (session.status == AgentStatus::idle || session.status == AgentStatus::waiting) {
        session.status = AgentStatus::working;
        session.attention.clear();
        if (!ownAction) {
            session.actionVerb = "Running";
            session.actionObject = "a long command";
        }
        session.actionSymbol = "terminal";
    }
    return session;
}

void sortForDisplay(std::vector<AgentSession>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const AgentSession& a, const AgentSession& b) {
        const int pa = displayPriority(a.status);
        const int pb = displayPriority(b.status);
        if (pa != pb)
            return pa < pb;
        return a.startedAt < b.startedAt;
    });
}

AgentSession withHookOverlay(AgentSession reader, const AgentSession& hook)
{
    if (hook.status == AgentStatus::waiting && hook.updatedAt >= reader.updatedAt - hookWaitingTolerance &&
        !turnEndedSince(reader, hook)) {
        reader.status = AgentStatus::waiting;
        reader.attention = hook.attention;
    } else if (reader.status == AgentStatus::waiting && !reader.attentionCertain &&
               hook.status == AgentStatus::working && hook.updatedAt >= reader.updatedAt - hookWorkingTolerance) {
        reader.status = AgentStatus::working;
        reader.attention.clear();
    }
    return reader;
}

AgentSession retainedForm(AgentSession session, const ProcessKnowledge& known)
{
    const bool mayStillRun = !known.alive || known.alive->contains(session.id) || known.paused.contains(session.id) ||
                             session.status == AgentStatus::done || session.status == AgentStatus::idle;
    if (!mayStillRun)
        session.status = AgentStatus::idle; // its agent process is gone
    return session;
}

AgentSession withAgentEnd(AgentSession session, const ProcessKnowledge& known)
{
    // A killed agent leaves its records as they were, waiting or working.
    if (known.dead.contains(session.id) &&
        (session.status == AgentStatus::working || session.status == AgentStatus::waiting))
        return endedForm(std::move(session));
    return session;
}

std::optional<AgentSession> afterExpiry(AgentSession s, double now, const ProcessKnowledge& known, bool reported)
{
    s = withAgentEnd(std::move(s), known);
    const double age = now - s.updatedAt;
    const bool held = isProtected(s.id, known);
    switch (s.status) {
    case AgentStatus::working:
        if (age > workingStaleAfter && !known.running.contains(s.id)) {
            if (age > idleDropAfter && !held)
                return std::nullopt;
            s.status = AgentStatus::idle;
        }
        return s;
    case AgentStatus::waiting:
        if (held)
            return s;
        if (!known.alive)
            return age > waitingDropAfter ? std::nullopt : std::optional(std::move(s));
        return reported ? std::optional(std::move(s)) : std::nullopt;
    case AgentStatus::paused:
        return s;
    case AgentStatus::done:
        return age > doneDropAfter ? std::nullopt : std::optional(std::move(s));
    case AgentStatus::idle:
        return age > idleDropAfter && !held ? std::nullopt : std::optional(std::move(s));
    }
    return s;
}

bool scanIsDue(const ScanSchedule& schedule)
{
    const double interval = [&] {
        if (schedule.readersDirty)
            return dirtyScanInterval;
        if (!schedule.hasWatcher)
            return unwatchedScanInterval;
        if (schedule.sinceLastFileEvent < recentEventWindow)
            return afterEventScanInterval;
        return schedule.someSessionWorking ? workingScanInterval : quietScanInterval;
    }();
    return schedule.sinceLastScan >= interval;
}

} // namespace qv
