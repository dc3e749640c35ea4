#include "core/readers/CodexWalk.h"

#include "core/readers/CodexCommand.h"
#include "core/sys/IsoTime.h"

#include <algorithm>

namespace qv::codex {

namespace {

// Longer lines (a huge tool output) are skipped rather than parsed.
constexpr size_t walkLineLimit = 200'000;
constexpr size_t messageLimit = 8;

// Only these two record types carry anything the walk uses; a line holding
// neither value (turn contexts, compaction summaries) is skipped unparsed.
constexpr std::string_view responseItemValue = "\"response_item\"";
constexpr std::string_view eventValue = "\"event_msg\"";

// Codex writes texts of its own as user messages: the environment and other
// blocks in markup, and the project's instructions under a heading that names
// the instructions file. Neither is what the user asked.
constexpr std::string_view projectInstructionsHeading = "# AGENTS.md instructions for ";

bool isUserPrompt(std::string_view text)
{
    return !text.empty() && !text.starts_with('<') && !text.starts_with(projectInstructionsHeading);
}

std::string spacedName(std::string_view name)
{
    std::string spaced(name);
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    return spaced;
}

Action extensionToolAction(std::string_view name)
{
    return Action{"Using", spacedName(name), "puzzlepiece.extension"};
}

Action toolCallAction(std::string_view name)
{
    if (name == "exec" || name == "js" || name == "shell" || name == "exec_command")
        return Action{"Running", "commands", "terminal"};
    return extensionToolAction(name);
}

// The "text" values of a message's content list, joined by a blank line; empty
// when the content is missing or holds anything but objects.
std::string messageText(jsonv::Element payload)
{
    const auto content = jsonv::objectsAt(payload, "content");
    if (!content)
        return {};
    std::string joined;
    bool first = true;
    for (const jsonv::Element part : *content) {
        if (const auto text = jsonv::textAt(part, "text")) {
            if (!first)
                joined += "\n\n";
            joined += *text;
            first = false;
        }
    }
    return joined;
}

class Walker {
public:
    explicit Walker(TailWalk& walk) : m_walk(walk) {}

    [[nodiscard]] bool done() const
    {
        return m_walk.turnStart && m_walk.messages.size() == messageLimit && m_walk.eventAction;
    }

    void take(jsonv::Element record, jsonv::Element payload)
    {
        const auto type = jsonv::textAt(record, "type");
        if (type != "response_item" && type != "event_msg")
            return;
        const auto stamp = jsonv::textAt(record, "timestamp");
        const std::optional<double> at = stamp ? parseInternetDateTime(*stamp) : std::nullopt;
        if (at) {
            if (!m_walk.newestTime)
                m_walk.newestTime = at;
            m_walk.oldestTime = at;
        }
        if (type == "response_item")
            takeResponseItem(payload, at);
        else
            takeEvent(payload, at);
    }

private:
    [[nodiscard]] bool insideTurn() const { return !m_walk.turnStart; }

    void addMessage(std::string text, std::optional<double> at)
    {
        if (m_walk.messages.size() >= messageLimit || !at || m_walk.seenTexts.contains(text))
            return;
        m_walk.seenTexts.insert(text);
        m_walk.messages.push_back(Message{std::move(text), *at});
    }

    void takeResponseItem(jsonv::Element payload, std::optional<double> at)
    {
        const auto kind = jsonv::textAt(payload, "type");
        if (kind == "message") {
            std::string text = messageText(payload);
            const auto role = jsonv::textAt(payload, "role");
            if (role == "assistant" && !text.empty())
                addMessage(std::move(text), at);
            else if (role == "user" && isUserPrompt(text))
                m_walk.promptText = std::move(text); // the oldest prompt read wins
        } else if (kind == "function_call" || kind == "custom_tool_call") {
            if (!m_walk.callAction)
                m_walk.callAction = toolCallAction(jsonv::textAt(payload, "name").value_or("tool"));
        }
    }

    void takeEvent(jsonv::Element payload, std::optional<double> at)
    {
        const auto kind = jsonv::textAt(payload, "type");
        if (kind == "task_complete") {
            if (!m_walk.lastTaskEvent)
                m_walk.lastTaskEvent = TaskEvent::complete;
        } else if (kind == "turn_aborted") {
            if (!m_walk.lastTaskEvent)
                m_walk.lastTaskEvent = TaskEvent::aborted;
        } else if (kind == "task_started") {
            if (!m_walk.lastTaskEvent)
                m_walk.lastTaskEvent = TaskEvent::started;
            if (!m_walk.turnStart)
                m_walk.turnStart = at; // a start without a time leaves the turn open
        } else if (kind == "item_completed") {
            const auto item = jsonv::objectAt(payload, "item");
            const auto itemType = item ? jsonv::textAt(*item, "type") : std::nullopt;
            if (itemType)
                takeItem(*item, *itemType, at);
        }
    }

    void takeItem(jsonv::Element item, std::string_view type, std::optional<double> at)
    {
        if (type == "AgentMessage") {
            const auto content = jsonv::objectAt(item, "content");
            if (const auto text = content ? jsonv::textAt(*content, "text") : std::nullopt)
                addMessage(std::string(*text), at);
        } else if (type == "UserMessage") {
            const auto content = jsonv::objectAt(item, "content");
            if (const auto text = content ? jsonv::textAt(*content, "text") : std::nullopt)
                m_walk.promptText = std::string(*text);
        } else if (type == "CommandExecution") {
            if (!m_walk.eventAction)
                m_walk.eventAction = describeCommand(item);
            countTool();
        } else if (type == "FileChange") {
            takeFileChange(item);
        } else if (type == "McpToolCall") {
            if (!m_walk.eventAction)
                m_walk.eventAction = extensionToolAction(jsonv::textAt(item, "tool").value_or("tool"));
            countTool();
        }
    }

    void takeFileChange(jsonv::Element item)
    {
        std::vector<std::string> paths;
        const auto changes = jsonv::member(item, "changes");
        simdjson::dom::object fields;
        if (changes && changes->get_object().get(fields) == simdjson::SUCCESS) {
            for (const auto field : fields)
                paths.emplace_back(field.key);
        }
        std::sort(paths.begin(), paths.end());
        if (!m_walk.eventAction)
            m_walk.eventAction = Action{"Editing", ToolText::base(paths.empty() ? "" : paths.front()), "pencil"};
        if (!insideTurn())
            return;
        ++m_walk.toolCount;
        for (std::string& path : paths) {
            if (std::find(m_walk.files.begin(), m_walk.files.end(), path) == m_walk.files.end())
                m_walk.files.push_back(std::move(path));
        }
    }

    void countTool()
    {
        if (insideTurn())
            ++m_walk.toolCount;
    }

    TailWalk& m_walk;
};

} // namespace

TailWalk walkTail(const std::vector<std::string_view>& lines, simdjson::dom::parser& parser)
{
    TailWalk walk;
    Walker walker(walk);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->size() > walkLineLimit)
            continue;
        if (walker.done())
            break;
        if (!containsBytes(*line, responseItemValue) && !containsBytes(*line, eventValue))
            continue;
        const auto record = parseObjectLine(parser, *line);
        const auto payload = record ? jsonv::objectAt(*record, "payload") : std::nullopt;
        if (payload)
            walker.take(*record, *payload);
    }
    return walk;
}

} // namespace qv::codex
