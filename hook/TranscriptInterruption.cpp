#include "hook/TranscriptInterruption.h"

#include "core/model/JsonFields.h"
#include "core/sys/IsoTime.h"
#include "core/text/InterruptionNotice.h"
#include "hook/TranscriptWindow.h"

#include <algorithm>
#include <system_error>

namespace qv {

using json::Json;

namespace {

// Every user and assistant record names its type, so a line without either
// word is none and is not parsed.
bool mayBeTurnRecord(std::string_view line)
{
    return line.find("\"user\"") != std::string_view::npos || line.find("\"assistant\"") != std::string_view::npos;
}

// A side chain is a subagent's conversation, not the session's own turn.
bool isTurnRecord(const Json& record)
{
    const auto type = json::stringAt(record, "type");
    return (type == "user" || type == "assistant") && json::boolAt(record, "isSidechain") != true;
}

// The notice stands as a text block; a prompt typed as plain text is the
// user's own words, whatever they say.
bool isNotice(const Json& record)
{
    const Json* message = json::member(record, "message");
    const Json* content = message ? json::member(*message, "content") : nullptr;
    if (json::stringAt(record, "type") != "user" || !content || !content->is_array())
        return false;
    return std::any_of(content->begin(), content->end(), [](const Json& block) {
        const auto text = json::stringAt(block, "text");
        return json::stringAt(block, "type") == "text" && text && isInterruptionNotice(*text);
    });
}

} // namespace

std::optional<double> interruptionIn(std::string_view window)
{
    std::optional<double> at;
    visitNewestFirst(window, [&](std::string_view line) {
        if (!mayBeTurnRecord(line))
            return true;
        const auto record = json::parse(line);
        if (!record || !isTurnRecord(*record))
            return true;
        const auto stamp = json::stringAt(*record, "timestamp");
        if (isNotice(*record) && stamp)
            at = parseInternetDateTime(*stamp);
        return false;
    });
    return at;
}

std::optional<double> interruptedAt(const std::string& transcriptPath)
{
    try {
        return interruptionIn(readTranscriptWindow(transcriptPath));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

} // namespace qv
