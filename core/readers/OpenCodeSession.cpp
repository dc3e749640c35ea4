#include "core/readers/OpenCodeSessions.h"

#include "core/sys/Files.h"
#include "core/text/Unicode.h"

#include <algorithm>

namespace qv::OpenCode {

namespace {

Action actionFor(AgentStatus status, std::optional<Action> chosen)
{
    switch (status) {
    case AgentStatus::done: return {"Finished", "", "checkmark"};
    case AgentStatus::waiting: return {"", "", "hand.raised"};
    case AgentStatus::working: return chosen.value_or(Action{"Thinking", "", "sparkle"});
    default: return {"", "", "sparkle"};
    }
}

} // namespace

const sqlite::Value& cell(const sqlite::Row& row, size_t index)
{
    static const sqlite::Value null;
    return index < row.size() ? row[index] : null;
}

bool hasWords(std::string_view text)
{
    return !unicode::trimWhiteSpace(unicode::validUtf8(text)).empty();
}

double seconds(const sqlite::Value& value)
{
    return value.asNumber() / 1000;
}

Findings fromListRow(const std::string& id, const sqlite::Row& row)
{
    Findings found;
    found.session.id = id;
    found.session.cwd = cell(row, 1).asText();
    found.session.title = cell(row, 2).asText();
    found.session.status = AgentStatus::working;
    found.session.startedAt = seconds(cell(row, 3));
    found.session.updatedAt = seconds(cell(row, 4));
    return found;
}

AgentSession assemble(Findings findings)
{
    AgentSession session = std::move(findings.session);
    const bool waiting = session.status == AgentStatus::waiting;
    auto action = actionFor(session.status, std::move(findings.action));
    session.agent = agentName;
    session.project = session.cwd.empty() ? "opencode" : lastPathComponent(session.cwd);
    session.title = ToolText::clip(session.title.empty() ? "OpenCode session" : session.title, ToolText::titleLimit);
    session.actionVerb = std::move(action.verb);
    session.actionObject = std::move(action.object);
    session.actionSymbol = std::move(action.symbol);
    if (!waiting)
        session.attention.clear();
    session.attentionCertain = waiting;
    session.stream = streamOf(findings.texts);
    return session;
}

void addEditedFile(std::vector<std::string>& files, const json::Json& input)
{
    const json::Json* path = pathValue(input);
    if (!path || !path->is_string())
        return;
    auto text = path->get<std::string>();
    if (std::find(files.begin(), files.end(), text) == files.end())
        files.push_back(std::move(text));
}

} // namespace qv::OpenCode
