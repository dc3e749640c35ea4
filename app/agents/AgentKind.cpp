#include "app/agents/AgentKind.h"

#include "core/model/AsciiText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qv {

namespace {

// The program and its first argument: a script run by an interpreter
// ("node /usr/lib/…/claude") names itself second.
std::vector<std::string_view> firstTwoTokens(std::string_view commandLine)
{
    return splitWords(commandLine, " ", 2);
}

bool runs(const std::vector<std::string_view>& tokens, std::string_view name)
{
    for (const std::string_view token : tokens) {
        if (token == name)
            return true;
        if (token.ends_with(name)) {
            const std::string_view before = token.substr(0, token.size() - name.size());
            if (before.ends_with('/') || before.ends_with("/."))
                return true;
        }
    }
    return false;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isUuid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isLowerHex(text[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string_view> agentKind(std::string_view commandLine)
{
    const std::vector<std::string_view> tokens = firstTwoTokens(commandLine);
    if (runs(tokens, "claude")) {
        if (contains(commandLine, " -p ") || contains(commandLine, " --print"))
            return std::nullopt;
        return "Claude";
    }
    // Checked after Claude, so that Claude inside an application bundle counts.
    if (!tokens.empty() && contains(tokens.front(), ".app/"))
        return std::nullopt;
    if (runs(tokens, "codex")) {
        if (contains(commandLine, " exec ") || contains(commandLine, "app-server"))
            return std::nullopt;
        return "Codex";
    }
    if (runs(tokens, "opencode"))
        return "OpenCode";
    return std::nullopt;
}

bool isCodexServer(std::string_view commandLine)
{
    return runs(firstTwoTokens(commandLine), "codex") && contains(commandLine, " app-server");
}

bool isCodexDaemon(std::string_view commandLine)
{
    return isCodexServer(commandLine) && contains(commandLine, " --managed-daemon");
}

bool runsWithoutCodexDaemon(const std::vector<std::string>& arguments)
{
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    for (auto it = arguments.begin(); it != optionsEnd; ++it) {
        const bool disables = *it == "--disable" && it + 1 != optionsEnd && *(it + 1) == "daemon_auto_start";
        if (*it == "--no-daemon" || *it == "--disable=daemon_auto_start" || disables)
            return true;
    }
    return false;
}

std::optional<std::string> sessionIdIn(std::string_view commandLine)
{
    // Like searching (?:--resume|--session-id|-r)[= ](<uuid>): leftmost match,
    // no word boundaries, so "-r" also ends a longer option.
    constexpr std::array<std::string_view, 3> options = {"--resume", "--session-id", "-r"};
    constexpr size_t uuidLength = 36;
    for (size_t at = 0; at < commandLine.size(); ++at) {
        const std::string_view rest = commandLine.substr(at);
        for (const std::string_view option : options) {
            if (!rest.starts_with(option) || rest.size() < option.size() + 1 + uuidLength)
                continue;
            const char separator = rest[option.size()];
            const std::string_view id = rest.substr(option.size() + 1, uuidLength);
            if ((separator == '=' || separator == ' ') && isUuid(id))
                return std::string(id);
        }
    }
    return std::nullopt;
}

} // namespace qv
