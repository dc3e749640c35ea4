#include "core/readers/CodexLog.h"

#include "core/readers/CodexUsage.h"
#include "core/sys/Files.h"
#include "core/text/ToolText.h"

#include <fcntl.h>

namespace qv::codex {

namespace {

constexpr size_t headWindow = 262'144;   // 256 KiB
constexpr int64_t tailWindow = 4'194'304; // 4 MiB
constexpr double idleAfter = 900;

struct Head {
    std::string id;
    std::string cwd;
};

// The session meta record at the top of the log: its id and working folder.
Head readHead(int fd, const std::string& path, std::string fallbackID, simdjson::dom::parser& parser)
{
    Head head{std::move(fallbackID), {}};
    PaddedBytes bytes(headWindow);
    try {
        bytes.setSize(readAt(fd, bytes.data(), headWindow, 0, path));
    } catch (const std::system_error&) {
        return head;
    }
    std::string_view text = bytes.view();
    text.remove_prefix(std::min(text.find_first_not_of('\n'), text.size()));
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    const auto record = parseObjectLine(parser, firstLine);
    const auto payload = record ? jsonv::objectAt(*record, "payload") : std::nullopt;
    if (!payload)
        return head;
    if (const auto id = jsonv::textAt(*payload, "id"))
        head.id = *id;
    if (const auto cwd = jsonv::textAt(*payload, "cwd"))
        head.cwd = *cwd;
    return head;
}

// The last 4 MiB of the log split into lines; a first line that the window cut
// is dropped. Nothing when no byte could be read.
std::optional<JsonLines> readTail(int fd, int64_t size, const std::string& path)
{
    const int64_t offset = size > tailWindow ? size - tailWindow : 0;
    JsonLines tail{PaddedBytes(static_cast<size_t>(size - offset)), {}};
    tail.bytes.setSize(readAt(fd, tail.bytes.data(), tail.bytes.capacity(), offset, path));
    if (tail.bytes.view().empty())
        return std::nullopt;
    tail.lines = splitLines(tail.bytes.view());
    if (size > tailWindow && !tail.lines.empty())
        tail.lines.erase(tail.lines.begin());
    return tail;
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string titleOf(const std::string& id, const TailWalk& walk, const Titles& titles)
{
    const auto named = titles.find(id);
    if (named != titles.end() && !named->second.empty())
        return ToolText::clip(named->second, ToolText::titleLimit);
    if (walk.promptText) {
        const std::string_view prompt = *walk.promptText;
        return ToolText::clip(prompt.substr(0, prompt.find('\n')), ToolText::titleLimit);
    }
    return ToolText::clip("Codex thread", ToolText::titleLimit);
}

// The last sixteen lines of the last messages, oldest first.

ParsedLog buildLog(Head head, TailWalk walk, std::optional<TokenUsage> usage, double stamp, const Titles& titles)
{
    ParsedLog log;
    log.stamp = stamp;
    log.finished = walk.lastTaskEvent == TaskEvent::complete;
    log.aborted = walk.lastTaskEvent == TaskEvent::aborted;
    log.action = walk.eventAction ? walk.eventAction : walk.callAction; // a finished item wins

    AgentSession& session = log.session;
    session.title = titleOf(head.id, walk, titles);
    session.id = std::move(head.id);
    session.agent = "Codex";
    session.project = head.cwd.empty() ? "codex" : lastPathComponent(head.cwd);
    session.cwd = std::move(head.cwd);
    session.updatedAt = std::max(stamp, walk.newestTime.value_or(0));
    session.startedAt = walk.oldestTime.value_or(session.updatedAt);
    session.turnStartedAt = walk.turnStart.value_or(session.startedAt);
    session.toolCount = walk.toolCount;
    session.files = std::move(walk.files);
    session.stream = streamOf(walk.messages);
    session.usage = std::move(usage);
    return log;
}

} // namespace

std::string sessionIdFromFileName(std::string_view fileName)
{
    const size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        fileName = fileName.substr(0, dot);
    size_t start = fileName.size();
    for (int pieces = 0; pieces < 5; ++pieces) {
        const size_t dash = start == 0 ? std::string_view::npos : fileName.rfind('-', start - 1);
        if (dash == std::string_view::npos)
            return std::string(fileName);
        start = dash;
    }
    return std::string(fileName.substr(start + 1));
}

std::optional<ParsedLog> parseLog(const std::string& path, double stamp, const Titles& titles, double startOfToday,
                                  simdjson::dom::parser& parser)
{
    std::optional<JsonLines> tail;
    Head head;
    try {
        const RegularFile file = openRegularFile(path);
        head = readHead(file.fd.get(), path, sessionIdFromFileName(fileNameOf(path)), parser);
        tail = readTail(file.fd.get(), static_cast<int64_t>(file.size), path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (!tail)
        return std::nullopt;

    std::optional<TokenUsage> usage = usageToday(*tail, startOfToday, parser);
    TailWalk walk = walkTail(tail->lines, parser);
    if (walk.empty())
        return std::nullopt;
    return buildLog(std::move(head), std::move(walk), std::move(usage), stamp, titles);
}

AgentSession judged(const ParsedLog& log, double now)
{
    AgentSession session = log.session;
    if (log.finished) {
        session.status = AgentStatus::done;
        session.actionVerb = "Finished";
        session.actionSymbol = "checkmark";
    } else if (log.aborted || now - log.stamp > idleAfter) {
        // An interrupted turn has nothing more coming, however fresh its file.
        session.status = AgentStatus::idle;
        session.actionSymbol = "sparkle";
    } else if (log.action) {
        session.status = AgentStatus::working;
        session.actionVerb = log.action->verb;
        session.actionObject = log.action->object;
        session.actionSymbol = log.action->symbol;
    } else {
        session.status = AgentStatus::working;
        session.actionVerb = "Thinking";
        session.actionSymbol = "sparkle";
    }
    return session;
}

} // namespace qv::codex
