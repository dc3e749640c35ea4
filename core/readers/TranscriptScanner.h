#pragma once

#include "core/feed/AgentReader.h"
#include "core/readers/TranscriptTail.h"
#include "core/sys/Clock.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qv {

// The session reader for Claude Code: one transcript of JSON lines per
// session under <projects>/<project folder>/<session id>.jsonl. It reads each
// byte of a transcript at most once, keeps the newest `window` bytes of its
// complete lines, and turns the transcripts changed within the horizon into
// sessions. Main thread only.
class TranscriptScanner final : public AgentReader {
public:
    // Files not modified within this time are ignored and forgotten.
    static constexpr double defaultHorizon = 1800;
    // How much of a file's newest complete lines is kept.
    static constexpr uint64_t defaultWindow = 0x600000;

    TranscriptScanner(std::string projectsFolder, const Clock& clock, uint64_t window = defaultWindow);

    // <home>/.claude/projects
    [[nodiscard]] static std::string projectsFolderIn(std::string_view home);

    [[nodiscard]] std::string_view name() const override { return "Claude"; }
    [[nodiscard]] std::vector<AgentSession> scan() override;
    [[nodiscard]] std::optional<std::vector<AgentSession>> current() override;

    [[nodiscard]] uint64_t bytesRead() const { return m_reader.bytesRead(); }
    // The reading state of every transcript seen in the last scan, by path.
    [[nodiscard]] const std::map<std::string, transcript::Tail>& tails() const { return m_tails; }

private:
    void scanProject(const std::string& folder, std::string_view projectDir, double cutoff,
                     std::map<std::string, transcript::Tail>& seen);
    void scanFile(const std::string& path, const FileStamp& stamp, std::string_view projectDir,
                  std::string_view fallbackID, transcript::Tail& tail);
    [[nodiscard]] std::vector<AgentSession> sessions();
    // The session's usage, counted again when the local day has turned since it last was.
    void refreshUsage(transcript::Tail& tail, double todayStart);

    std::string m_projects;
    const Clock& m_clock;
    double m_horizon = defaultHorizon;
    std::map<std::string, transcript::Tail> m_tails;
    transcript::TailReader m_reader;
};

} // namespace qv
