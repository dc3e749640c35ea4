#include "hook/TranscriptPeek.h"

#include "core/text/ToolText.h"
#include "core/text/Unicode.h"
#include "hook/TranscriptWindow.h"

#include <algorithm>
#include <system_error>

namespace qv {

using json::Json;

namespace {

bool contains(std::string_view line, std::string_view piece)
{
    return line.find(piece) != std::string_view::npos;
}

bool mayHoldTitle(std::string_view line)
{
    return contains(line, "\"agent-name\"") || contains(line, "\"custom-title\"") || contains(line, "\"summary\"");
}

// The first of "agentName", "customTitle", "summary" that the record has
// decides; it must hold a string.
std::optional<std::string> titleOf(const Json& record)
{
    for (const char* key : {"agentName", "customTitle", "summary"}) {
        const auto it = record.find(key);
        if (it != record.end())
            return it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
    }
    return std::nullopt;
}

// The narration of the record's last text element; earlier ones are not tried.
std::optional<std::string> narrationOf(const Json& record)
{
    const Json* message = json::member(record, "message");
    const Json* content = message ? json::member(*message, "content") : nullptr;
    if (!content || !content->is_array())
        return std::nullopt;
    if (!std::all_of(content->begin(), content->end(), [](const Json& part) { return part.is_object(); }))
        return std::nullopt;
    for (auto part = content->rbegin(); part != content->rend(); ++part) {
        if (json::stringAt(*part, "type") != "text")
            continue;
        const auto text = json::stringAt(*part, "text");
        return text ? ToolText::narration(*text) : std::nullopt;
    }
    return std::nullopt;
}

void inspect(std::string_view line, TranscriptFindings& found)
{
    const bool wantNarration = !found.narration && contains(line, "\"assistant\"");
    const bool wantTitle = !found.title && mayHoldTitle(line);
    if (!wantNarration && !wantTitle)
        return;
    const auto record = json::parse(line);
    if (!record || !record->is_object())
        return;
    const std::string type = json::stringAt(*record, "type").value_or("");
    if (!found.title && (type == "agent-name" || type == "custom-title" || type == "summary"))
        found.title = titleOf(*record);
    if (!found.narration && type == "assistant")
        found.narration = narrationOf(*record);
}

} // namespace

TranscriptFindings findInTranscript(std::string_view window)
{
    TranscriptFindings found;
    visitNewestFirst(window, [&](std::string_view line) {
        inspect(line, found);
        return !(found.title && found.narration);
    });
    return found;
}

TranscriptFindings readTranscript(const std::optional<std::string>& path)
{
    if (!path)
        return {};
    std::string window;
    try {
        window = readTranscriptWindow(*path);
    } catch (const std::system_error&) {
        return {};
    }
    if (window.empty() || !unicode::isValidUtf8(window))
        return {};
    return findInTranscript(window);
}

void addStep(Json& record, const std::string& text, const std::string& symbol, double now)
{
    if (text.empty())
        return;
    Json steps = Json::array();
    if (const Json* old = json::member(record, "steps");
        old && old->is_array() && std::all_of(old->begin(), old->end(), [](const Json& s) { return s.is_object(); }))
        steps = *old;
    if (!steps.empty() && json::stringAt(steps.front(), "text") == text) {
        steps.front()["at"] = now;
    } else {
        steps.insert(steps.begin(), Json{{"text", text}, {"symbol", symbol}, {"at", now}});
    }
    if (steps.size() > maxSteps)
        steps.erase(steps.begin() + maxSteps, steps.end());
    record["steps"] = std::move(steps);
}

} // namespace qv
