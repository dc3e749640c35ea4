#include "core/readers/TranscriptSummary.h"

namespace qv::transcript {

namespace {

// Seconds of quiet since the file last changed.
constexpr double injectedDoneAfter = 90;
constexpr double promptIdleAfter = 300;
constexpr double idleAfter = 600;
// An approval wait this short is the tool asking, not a guess from a slow call.
constexpr double certainAskDelay = 2;

void finish(AgentSession& session)
{
    session.status = AgentStatus::done;
    session.actionVerb = "Finished";
    session.actionObject.clear();
    session.actionSymbol = "checkmark";
    session.attention.clear();
}

} // namespace

std::optional<std::pair<std::string, bool>> Parsed::approvalAsk(double now) const
{
    for (auto call = pending.rbegin(); call != pending.rend(); ++call) {
        if (call->ask && now - call->at > call->ask->after)
            return std::pair{call->ask->text, call->ask->after <= certainAskDelay};
    }
    return std::nullopt;
}

AgentSession Parsed::session(double now) const
{
    AgentSession session = base;
    const double quiet = now - stamp;
    const bool endedTurn = lastType == RecordType::assistant && (stop == "end_turn" || stop == "stop_sequence");
    if (endedTurn) {
        finish(session);
        return session;
    }
    // Claude sits at its prompt again: the turn is over, unfinished.
    if (interrupted) {
        session.status = AgentStatus::idle;
        session.attention.clear();
        return session;
    }
    if (const auto ask = approvalAsk(now)) {
        session.status = AgentStatus::waiting;
        session.actionSymbol = "hand.raised";
        session.attention = ask->first;
        session.attentionCertain = ask->second;
        return session;
    }
    if (lastInjected && quiet > injectedDoneAfter) {
        finish(session);
        return session;
    }
    session.attention.clear();
    const bool promptWithoutCall = lastType == RecordType::user && pending.empty();
    if ((promptWithoutCall && quiet > promptIdleAfter) || quiet > idleAfter) {
        session.status = AgentStatus::idle;
    } else {
        session.status = AgentStatus::working;
        const ToolText::Description thinking{"Thinking", "", "sparkle"};
        const ToolText::Description& action = currentTool && !promptWithoutCall ? *currentTool : thinking;
        session.actionVerb = action.verb;
        session.actionObject = action.object;
        session.actionSymbol = action.symbol;
        if (lastType == RecordType::assistant && !session.steps.empty())
            session.steps.erase(session.steps.begin());
    }
    for (auto call = pending.rbegin(); call != pending.rend(); ++call) {
        if (call->name == "Bash" && !call->inBackground) {
            session.pendingBashSince = call->at;
            session.pendingBashText = call->shellAsk;
            break;
        }
    }
    return session;
}

} // namespace qv::transcript
