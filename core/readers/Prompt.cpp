#include "core/readers/Prompt.h"

#include "core/text/Unicode.h"

#include <array>

namespace qv::transcript {

namespace {

constexpr std::string_view reminderOpen = "<system-reminder>";
constexpr std::string_view reminderClose = "</system-reminder>";

// Texts the agent itself puts in the user's place.
constexpr std::array<std::string_view, 7> injectedPrefixes{
    "<task-notification", "<command-",           "<local-command",           "<bash-",
    "<side-sessions-event", "<ci-monitor-event", "<user-prompt-submit-hook",
};

// A prompt title keeps up to this many characters; a longer one is cut one
// shorter and ends in an ellipsis.
constexpr size_t titleKeep = 60;

} // namespace

std::optional<std::string> promptText(std::string_view text)
{
    text = unicode::trimWhiteSpace(text);
    while (text.starts_with(reminderOpen)) {
        const size_t close = text.find(reminderClose);
        if (close == std::string_view::npos)
            break;
        text = unicode::trimWhiteSpace(text.substr(close + reminderClose.size()));
    }
    if (text.empty())
        return std::nullopt;
    for (std::string_view prefix : injectedPrefixes) {
        if (text.starts_with(prefix))
            return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::string> promptTitle(std::string_view text)
{
    const auto prompt = promptText(text);
    if (!prompt)
        return std::nullopt;
    const std::string_view firstLine = unicode::trimBlanks(std::string_view(*prompt).substr(0, prompt->find('\n')));
    if (unicode::characterCount(firstLine) <= titleKeep)
        return std::string(firstLine);
    return std::string(unicode::firstCharacters(firstLine, titleKeep - 1)) + "…";
}

} // namespace qv::transcript
