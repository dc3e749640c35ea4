#include "app/windows/recap/RecapCard.h"

#include "core/model/WholeNumber.h"
#include "scene/logic/Format.h"

#include <algorithm>
#include <fmt/format.h>

namespace qv {

namespace {

constexpr const char* heading = "While you were away";
constexpr const char* waitingSymbol = "hand.raised.circle.fill";
constexpr const char* finishedSymbol = "checkmark.circle.fill";
constexpr const char* approvalText = "Needs your approval";
constexpr const char* separator = " \u00b7 ";

std::string rowLine(const AgentSession& session, const std::string& detail)
{
    return session.agent + separator + session.project + separator + detail;
}

RecapRow waitingRow(const AgentSession& session)
{
    const std::string detail = session.attention.empty() ? approvalText : session.attention;
    return {session.id, waitingSymbol, AgentStatus::waiting, session.title, rowLine(session, detail)};
}

// "Finished 5m ago · took 12m": the end is endedAt, else the last update.
RecapRow finishedRow(const AgentSession& session, double now)
{
    const double end = session.endTime();
    const std::string detail = "Finished " + Format::ago(truncatedInt64(now - end)) + separator + "took " +
                               Format::duration(end - session.turnStartedAt);
    return {session.id, finishedSymbol, AgentStatus::done, session.title, rowLine(session, detail)};
}

std::optional<std::string> stillWorking(int64_t working)
{
    if (working < 1)
        return std::nullopt;
    if (working == 1)
        return "1 agent still working";
    return fmt::format("{} agents still working", working);
}

} // namespace

RecapCard recapCard(const Recap& recap, double now)
{
    RecapCard card;
    card.heading = heading;
    card.awayText = Format::duration(recap.awayFor);
    for (const AgentSession& session : recap.waiting)
        card.rows.push_back(waitingRow(session));
    const size_t shown = std::min(recap.finished.size(), recapFinishedRows);
    for (size_t i = 0; i < shown; ++i)
        card.rows.push_back(finishedRow(recap.finished[i], now));
    if (recap.finished.size() > recapFinishedRows)
        card.moreFinished = fmt::format("and {} more finished", recap.finished.size() - recapFinishedRows);
    card.stillWorking = stillWorking(recap.working);
    return card;
}

} // namespace qv
