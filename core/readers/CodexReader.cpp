#include "core/readers/CodexReader.h"

#include "core/readers/JsonLines.h"
#include "core/text/ToolText.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <system_error>

namespace qv {

namespace {

constexpr int dayFolderCount = 7; // today and the six days before

// A log is "<name>.jsonl" whose name holds no "_".
bool isLogName(std::string_view name)
{
    constexpr std::string_view extension = ".jsonl";
    if (name.size() <= extension.size() || !name.ends_with(extension))
        return false;
    const std::string_view base = name.substr(0, name.size() - extension.size());
    return base.find('_') == std::string_view::npos;
}

// The lines of a whole regular file; anything else (a FIFO would block) throws.
JsonLines readLines(const std::string& path)
{
    const RegularFile file = openRegularFile(path);
    JsonLines lines{PaddedBytes(static_cast<size_t>(file.size)), {}};
    lines.bytes.setSize(readAt(file.fd.get(), lines.bytes.data(), lines.bytes.capacity(), 0, path));
    lines.lines = splitLines(lines.bytes.view());
    return lines;
}

} // namespace

CodexReader::CodexReader(std::string root, const Clock& clock) : m_root(std::move(root)), m_clock(clock) {}

std::vector<AgentSession> CodexReader::scan()
{
    const double now = m_clock.now();
    const double cutoff = now - horizon;
    const double dayStart = m_clock.startOfLocalDay(now);
    loadTitles();

    std::map<std::string, CacheEntry> seen;
    std::vector<const codex::ParsedLog*> taken;
    const long long today = daysFromCivil(m_clock.localDate(now));
    for (int offset = 0; offset < dayFolderCount; ++offset)
        scanFolder(dayFolder(civilFromDays(today - offset)), cutoff, dayStart, seen, taken);

    std::vector<AgentSession> sessions;
    sessions.reserve(taken.size());
    for (const codex::ParsedLog* log : taken)
        sessions.push_back(titled(codex::judged(*log, now)));
    // Only the files this scan accepted stay cached; `taken` points into them.
    m_cache = std::move(seen);
    return sessions;
}

std::string CodexReader::dayFolder(const LocalDate& date) const
{
    return joinPath(m_root, fmt::format("sessions/{:04}/{:02}/{:02}", date.year, date.month, date.day));
}

void CodexReader::scanFolder(const std::string& folder, double cutoff, double dayStart,
                             std::map<std::string, CacheEntry>& seen, std::vector<const codex::ParsedLog*>& taken)
{
    for (const std::string& name : folderEntries(folder).value_or(std::vector<std::string>{})) {
        if (!isLogName(name))
            continue;
        const std::string path = joinPath(folder, name);
        const auto stamp = fileStamp(path);
        if (!stamp || stamp->modifiedSeconds() <= cutoff)
            continue;

        auto cached = m_cache.find(path);
        CacheEntry entry;
        if (cached != m_cache.end() && cached->second.stamp == *stamp && cached->second.dayStart == dayStart)
            entry = std::move(cached->second);
        else
            entry = CacheEntry{*stamp, dayStart, parse(path, stamp->modifiedSeconds(), dayStart)};
        const auto [stored, inserted] = seen.insert_or_assign(path, std::move(entry));
        if (stored->second.log)
            taken.push_back(&*stored->second.log);
    }
}

std::optional<codex::ParsedLog> CodexReader::parse(const std::string& path, double stamp, double dayStart)
{
    try {
        return codex::parseLog(path, stamp, m_titles, dayStart, m_parser);
    } catch (const std::exception&) {
        return std::nullopt; // cached as nothing until the file changes
    }
}

AgentSession CodexReader::titled(AgentSession session) const
{
    const auto named = m_titles.find(session.id);
    if (named != m_titles.end() && !named->second.empty())
        session.title = ToolText::clip(named->second, ToolText::titleLimit);
    return session;
}

void CodexReader::loadTitles()
{
    const std::string path = joinPath(m_root, "session_index.jsonl");
    const auto stamp = fileStamp(path);
    if (!stamp || stamp == m_titlesStamp)
        return;
    std::optional<JsonLines> index;
    try {
        index = readLines(path);
    } catch (const std::exception&) {
        return; // the stamp stays old, so the next scan tries again
    }
    m_titlesStamp = stamp;
    codex::Titles titles;
    for (const std::string_view line : index->lines) {
        const auto record = parseObjectLine(m_parser, line);
        const auto id = record ? jsonv::textAt(*record, "id") : std::nullopt;
        const auto name = record ? jsonv::textAt(*record, "thread_name") : std::nullopt;
        if (id && name)
            titles.insert_or_assign(std::string(*id), std::string(*name));
    }
    m_titles = std::move(titles);
}

} // namespace qv
