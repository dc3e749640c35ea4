#include "hook/EventRules.h"

#include "core/model/AsciiText.h"
#include "hook/StateDocument.h"
#include "hook/TranscriptPeek.h"
#include "core/text/ToolText.h"
#include "core/sys/Files.h"
#include "core/text/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qv {

using json::Json;

namespace {

constexpr std::string_view newTitle = "New session";

bool isStringArray(const Json* value)
{
    return value && value->is_array() &&
           std::all_of(value->begin(), value->end(), [](const Json& e) { return e.is_string(); });
}

// The todo list of a planning tool's input as the record stores it.
std::optional<Json> todoObjects(const Json& toolInput)
{
    const auto items = ToolText::todos(toolInput);
    if (!items)
        return std::nullopt;
    Json list = Json::array();
    for (const AgentTodo& item : *items)
        list.push_back(Json{{"title", item.title}, {"status", item.status}});
    return list;
}

void takeTodos(Json& s, const Json& toolInput)
{
    if (auto list = todoObjects(toolInput))
        s["todos"] = std::move(*list);
}

std::string_view firstLine(std::string_view text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string_view beforeBlankLine(std::string_view text)
{
    return text.substr(0, text.find("\n\n"));
}

void sessionStart(Json& s)
{
    if (!s.contains("status"))
        s["status"] = "idle";
}

void userPromptSubmit(Json& s, const HookEvent& event, double now)
{
    const std::string prompt = unicode::validUtf8(event.prompt);
    const std::string_view p = unicode::trimWhiteSpace(prompt);
    if (json::stringAt(s, "title") == newTitle && !p.empty() && !p.starts_with('<'))
        s["title"] = ToolText::clip(firstLine(p), ToolText::titleLimit);
    s["status"] = "working";
    s["turnStartedAt"] = now;
    s["attention"] = "";
    s["actionObject"] = "";
    s["actionVerb"] = "Thinking";
    s["actionSymbol"] = "sparkle";
}

void preToolUse(Json& s, const HookEvent& event)
{
    const ToolText::Description d = ToolText::describe(event.tool, event.toolInput);
    s["status"] = "working";
    s["attention"] = "";
    s["actionVerb"] = d.verb;
    s["actionObject"] = d.object;
    s["actionSymbol"] = d.symbol;
    takeTodos(s, event.toolInput);
}

void noteEditedFile(Json& s, const Json& toolInput)
{
    auto path = toolInput.find("file_path");
    if (path == toolInput.end())
        path = toolInput.find("notebook_path");
    if (path == toolInput.end() || !path->is_string())
        return;
    const Json* old = json::member(s, "files");
    Json files = isStringArray(old) ? *old : Json::array();
    if (std::find(files.begin(), files.end(), *path) == files.end())
        files.push_back(*path);
    s["files"] = std::move(files);
}

void postToolUse(Json& s, const HookEvent& event, double now)
{
    s["status"] = "working";
    const Json* count = json::member(s, "toolCount");
    const int64_t counted = count ? json::asInteger(*count).value_or(0) : 0;
    // A count at the top of the range stays there rather than wrapping negative.
    s["toolCount"] = counted < std::numeric_limits<int64_t>::max() ? counted + 1 : counted;
    if (ToolText::editTools().contains(event.tool))
        noteEditedFile(s, event.toolInput);
    takeTodos(s, event.toolInput);
    const ToolText::Description d = ToolText::describe(event.tool, event.toolInput);
    if (d.verb == "Planning")
        return;
    std::string text = d.verb;
    if (!text.empty() && !d.object.empty())
        text += ' ';
    text += d.object;
    addStep(s, text, d.symbol, now);
}

bool asksNothing(const HookEvent& event)
{
    const std::string lowered = asciiLowercase(event.message);
    return event.notificationType == "idle_prompt" || lowered.find("waiting for your input") != std::string::npos;
}

void notification(Json& s, const HookEvent& event)
{
    if (asksNothing(event)) {
        s["status"] = "done";
        return;
    }
    s["status"] = "waiting";
    s["attention"] = ToolText::clip(event.message.empty() ? "Needs your approval" : event.message, ToolText::titleLimit);
    s["actionSymbol"] = "hand.raised";
}

void stop(Json& s, const HookEvent& event)
{
    s["status"] = "done";
    s["actionVerb"] = "Finished";
    s["actionObject"] = "";
    s["actionSymbol"] = "checkmark";
    const TranscriptFindings found = readTranscript(event.transcriptPath);
    if (found.title && !found.title->empty())
        s["title"] = ToolText::clip(*found.title, ToolText::titleLimit);
    if (!event.lastAssistantMessage.empty())
        s["narration"] = ToolText::clip(beforeBlankLine(event.lastAssistantMessage), ToolText::narrationLimit);
    else if (found.narration)
        s["narration"] = *found.narration;
}

void sessionEnd(Json& root, Json& sessions, const std::string& id, double now)
{
    sessions.erase(id);
    Json ended = StateDocument::prunedEnded(root, now);
    ended[id] = now;
    root["ended"] = std::move(ended);
}

} // namespace

std::string projectName(std::string_view cwd)
{
    return cwd.empty() ? "session" : lastPathComponent(cwd);
}

Json newSessionRecord(const std::string& id, const std::string& cwd, double now)
{
    return Json{
        {"id", id},           {"agent", "Claude"},      {"project", projectName(cwd)},
        {"title", newTitle},  {"status", "idle"},       {"startedAt", now},
        {"turnStartedAt", now}, {"updatedAt", now},     {"toolCount", 0},
        {"files", Json::array()}, {"todos", Json::array()}, {"steps", Json::array()},
    };
}

void foldEvent(Json& root, const HookEvent& event, double now)
{
    Json sessions = StateDocument::takePrunedSessions(root, now);
    const std::string& id = event.sessionId;
    const auto known = sessions.find(id);
    Json s = known != sessions.end() ? std::move(*known) : newSessionRecord(id, event.cwd, now);

    const std::string& name = event.name;
    if (name == "SessionStart")
        sessionStart(s);
    else if (name == "UserPromptSubmit")
        userPromptSubmit(s, event, now);
    else if (name == "PreToolUse")
        preToolUse(s, event);
    else if (name == "PostToolUse")
        postToolUse(s, event, now);
    else if (name == "Notification")
        notification(s, event);
    else if (name == "Stop")
        stop(s, event);
    else if (name == "SessionEnd")
        sessionEnd(root, sessions, id, now);

    if (name != "SessionEnd") {
        s["updatedAt"] = now;
        sessions[id] = std::move(s);
    }
    root["sessions"] = std::move(sessions);
}

} // namespace qv
