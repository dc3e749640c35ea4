#include "scene/logic/QueueList.h"

#include "core/feed/AgentFeed.h"
#include "core/model/WholeNumber.h"
#include "scene/logic/Format.h"
#include "scene/logic/SessionLines.h"
#include "scene/logic/StatusTint.h"

#include <algorithm>
#include <fmt/format.h>

namespace qv {

namespace {

constexpr std::string_view separator = " · ";

// "1 needs you", "3 need you"
std::string needYou(size_t waiting)
{
    return fmt::format("{} need{} you", waiting, waiting == 1 ? "s" : "");
}

} // namespace

Rgba QueueRow::subtitleColor() const
{
    if (status == AgentStatus::waiting)
        return StatusTint::amber;
    return Rgba::white(QueueList::rowSubtitleOpacity);
}

QueueList QueueList::of(const AgentFeed& feed, const AgentSession& session, double now, double s)
{
    return QueueList{
        .sessions = feed.sessions(),
        .finishedCount = feed.finished().size(),
        .session = session,
        .now = now,
        .s = s,
    };
}

std::vector<AgentSession> QueueList::upNext() const
{
    const auto focused = std::find_if(sessions.begin(), sessions.end(),
                                      [&](const AgentSession& x) { return x.id == session.id; });
    std::vector<AgentSession> next;
    if (focused == sessions.end()) {
        std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(next),
                     [&](const AgentSession& x) { return x.id != session.id; });
        return next;
    }
    next.reserve(sessions.size() - 1);
    next.insert(next.end(), focused + 1, sessions.end());
    next.insert(next.end(), sessions.begin(), focused);
    return next;
}

std::string QueueList::subtitle(const std::vector<AgentSession>& upNext) const
{
    if (upNext.empty())
        return session.title;
    std::string text = fmt::format("{} agents", upNext.size() + 1);
    const auto waiting = static_cast<size_t>(std::count_if(
        sessions.begin(), sessions.end(), [](const AgentSession& x) { return x.status == AgentStatus::waiting; }));
    if (waiting > 0)
        text.append(separator).append(needYou(waiting));
    if (finishedCount > 0)
        text.append(separator).append(fmt::format("{} finished while you were away", finishedCount));
    return text;
}

QueueList::Header QueueList::header(const std::vector<AgentSession>& upNext)
{
    return upNext.empty() ? Header::recentSteps : Header::playingNext;
}

std::vector<QueueRow> QueueList::rows(const std::vector<AgentSession>& upNext) const
{
    std::vector<QueueRow> list;
    if (!upNext.empty()) {
        for (size_t i = 0; i < std::min(upNext.size(), maxRows); ++i)
            list.push_back(sessionRow(upNext[i], i));
        return list;
    }
    for (size_t i = 0; i < std::min(session.steps.size(), maxRows); ++i)
        list.push_back(stepRow(session.steps[i], i));
    return list;
}

bool QueueList::showsNothingElse(const std::vector<AgentSession>& upNext) const
{
    return upNext.empty() && session.steps.empty();
}

std::string_view QueueList::rowSymbol(AgentStatus status)
{
    switch (status) {
    case AgentStatus::working: return "waveform";
    case AgentStatus::waiting: return "hand.raised.fill";
    case AgentStatus::paused: return "pause.fill";
    case AgentStatus::done: return "checkmark.circle.fill";
    case AgentStatus::idle: return "moon.fill";
    }
    return "moon.fill";
}

Rgba QueueList::rowSymbolColor(AgentStatus status)
{
    if (status == AgentStatus::working)
        return Rgba::white(workingSymbolOpacity);
    return StatusTint::color(status);
}

QueueRow QueueList::sessionRow(const AgentSession& x, size_t position) const
{
    return QueueRow{
        .id = x.id,
        .art = Artwork{.seed = x.project, .symbol = x.actionSymbol, .s = s, .agent = x.agent},
        .title = x.title,
        .subtitle = x.agent + std::string(separator) + x.project + std::string(separator) + statusLine(x),
        .status = x.status,
        .trailingSymbol = std::string(rowSymbol(x.status)),
        .trailingColor = rowSymbolColor(x.status),
        .divider = position >= 1,
        .dividerLeadingPadding = sessionDividerPadding * s,
    };
}

QueueRow QueueList::stepRow(const AgentStep& t, size_t position) const
{
    QueueRow row;
    row.id = t.id();
    row.title = t.text;
    row.subtitle = Format::ago(truncatedInt64(now - t.at));
    row.divider = position >= 1;
    return row;
}

} // namespace qv
