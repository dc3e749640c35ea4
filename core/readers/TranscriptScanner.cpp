#include "core/readers/TranscriptScanner.h"

namespace qv {

using transcript::Tail;

namespace {

constexpr std::string_view transcriptExtension = ".jsonl";

// The file name without ".jsonl", or nothing for names of any other kind.
std::optional<std::string_view> transcriptStem(std::string_view name)
{
    if (name.size() <= transcriptExtension.size() || !name.ends_with(transcriptExtension))
        return std::nullopt;
    return name.substr(0, name.size() - transcriptExtension.size());
}

} // namespace

TranscriptScanner::TranscriptScanner(std::string projectsFolder, const Clock& clock, uint64_t window)
    : m_projects(std::move(projectsFolder)), m_clock(clock), m_reader(window, clock)
{
}

std::string TranscriptScanner::projectsFolderIn(std::string_view home)
{
    return joinPath(home, ".claude/projects");
}

std::vector<AgentSession> TranscriptScanner::scan()
{
    const auto projects = folderEntries(m_projects);
    if (!projects) {
        m_tails.clear();
        return {};
    }
    const double cutoff = m_clock.now() - m_horizon;
    std::map<std::string, Tail> seen;
    for (const std::string& project : *projects)
        scanProject(joinPath(m_projects, project), project, cutoff, seen);
    // Files that disappeared, aged past the horizon or lost their extension are forgotten.
    m_tails = std::move(seen);
    return sessions();
}

void TranscriptScanner::scanProject(const std::string& folder, std::string_view projectDir, double cutoff,
                                    std::map<std::string, Tail>& seen)
{
    const auto files = folderEntries(folder);
    if (!files)
        return;
    for (const std::string& name : *files) {
        const auto stem = transcriptStem(name);
        if (!stem)
            continue;
        const std::string path = joinPath(folder, name);
        const auto stamp = fileStamp(path);
        if (!stamp || stamp->modifiedSeconds() <= cutoff)
            continue;
        auto known = m_tails.find(path);
        Tail& tail = known != m_tails.end() ? seen.emplace(path, std::move(known->second)).first->second
                                            : seen[path];
        scanFile(path, *stamp, projectDir, *stem, tail);
    }
}

void TranscriptScanner::scanFile(const std::string& path, const FileStamp& stamp, std::string_view projectDir,
                                 std::string_view fallbackID, Tail& tail)
{
    if (tail.stamp == stamp)
        return;
    // A file put in the place of another is read from its start.
    if (tail.stamp && tail.stamp->inode != stamp.inode)
        tail.restart();
    // Taken before reading, so that a file that fails is not tried again until it changes.
    tail.stamp = stamp;
    try {
        if (!m_reader.read(path, tail))
            return;
        tail.parsed = transcript::summarize(tail.lines, stamp.modifiedSeconds(), projectDir, fallbackID,
                                            m_reader.decoder());
    } catch (const std::exception&) {
        // A file the reader cannot make sense of keeps its last summary.
        return;
    }
    tail.usageDay.reset();
}

void TranscriptScanner::refreshUsage(Tail& tail, double todayStart)
{
    if (!tail.parsed || tail.usageDay == todayStart)
        return;
    tail.parsed->base.usage = tail.usage.usageToday(todayStart);
    tail.usageDay = todayStart;
}

std::vector<AgentSession> TranscriptScanner::sessions()
{
    const double now = m_clock.now();
    const double todayStart = m_clock.startOfLocalDay(now);
    std::vector<AgentSession> result;
    for (auto& [path, tail] : m_tails) {
        refreshUsage(tail, todayStart);
        if (tail.parsed)
            result.push_back(tail.parsed->session(now));
    }
    return result;
}

std::optional<std::vector<AgentSession>> TranscriptScanner::current()
{
    return sessions();
}

} // namespace qv
