#include "app/model/NowPlayingInfo.h"

#include <fmt/format.h>

#include <algorithm>

namespace qv {

namespace {

constexpr std::string_view separator = " \u00B7 ";

bool runs(AgentStatus status)
{
    return status == AgentStatus::working || status == AgentStatus::waiting;
}

std::string artistLine(const AgentSession& session, int64_t index, int64_t count)
{
    std::string artist = fmt::format("{}{}{}", session.agent, separator, session.project);
    if (count >= 2)
        artist += fmt::format("{}{} of {}", separator, index + 1, count);
    return artist;
}

std::string workingLine(const AgentSession& session)
{
    if (session.actionVerb.empty() && session.actionObject.empty())
        return "Working";
    if (session.actionVerb.empty() || session.actionObject.empty())
        return session.actionVerb + session.actionObject;
    return session.actionVerb + " " + session.actionObject;
}

// A done session's tree is let go at the next tick, so a pause would not last.
bool pausable(AgentStatus status)
{
    return status == AgentStatus::working || status == AgentStatus::waiting || status == AgentStatus::idle;
}

double turnElapsed(const AgentSession& session, double now)
{
    const double end = session.status == AgentStatus::done ? session.updatedAt : now;
    return std::max(0.0, end - session.turnStartedAt);
}

} // namespace

std::string actionLine(const AgentSession& session)
{
    switch (session.status) {
    case AgentStatus::working:
        return workingLine(session);
    case AgentStatus::waiting:
        return session.attention.empty() ? "Needs your approval" : session.attention;
    case AgentStatus::paused:
        return "Paused";
    case AgentStatus::done:
        return "Finished";
    case AgentStatus::idle:
        break;
    }
    return "Idle";
}

NowPlayingInfo nowPlayingInfo(const AgentSession& session, int64_t index, int64_t count, bool controllable,
                              double now)
{
    NowPlayingInfo info;
    const std::string action = actionLine(session);
    info.playing = runs(session.status);
    info.album = controllable ? action : fmt::format("{}{}can't be paused from here", action, separator);
    // The album line, suffix and all: a process found or lost changes what is shown.
    info.key = fmt::format("{}|{}|{}|{}|{}/{}", session.id, session.title, info.album, !info.playing, index, count);
    info.sessionId = session.id;
    info.agent = session.agent;
    info.title = session.title;
    info.artist = artistLine(session, index, count);
    info.elapsed = turnElapsed(session, now);
    info.canPause = controllable && pausable(session.status);
    info.canPlay = info.playing || (controllable && session.status == AgentStatus::paused);
    return info;
}

} // namespace qv
