#pragma once

#include "core/feed/AgentReader.h"
#include "core/readers/CodexLog.h"
#include "core/sys/Clock.h"
#include "core/sys/Files.h"

#include <map>
#include <optional>
#include <string>

namespace qv {

// The feed's source of Codex sessions: the logs of the last seven local days
// under <root>/sessions/YYYY/MM/DD that changed within the horizon, each parsed
// once per change, titled by the thread names of <root>/session_index.jsonl.
class CodexReader final : public AgentReader {
public:
    // `root` is the Codex folder, as a rule <home>/.codex.
    CodexReader(std::string root, const Clock& clock);

    [[nodiscard]] std::string_view name() const override { return "Codex"; }
    [[nodiscard]] std::vector<AgentSession> scan() override;
    // Nothing cheaper than a scan: the feed keeps the last scan's sessions.
    [[nodiscard]] std::optional<std::vector<AgentSession>> current() override { return std::nullopt; }

    // A log is read only when it changed less than this long ago.
    static constexpr double horizon = 1800;

private:
    struct CacheEntry {
        FileStamp stamp;
        // The local day whose usage the parse counted: a new day parses again.
        double dayStart = 0;
        std::optional<codex::ParsedLog> log;
    };

    void loadTitles();
    [[nodiscard]] std::string dayFolder(const LocalDate& date) const;
    void scanFolder(const std::string& folder, double cutoff, double dayStart, std::map<std::string, CacheEntry>& seen,
                    std::vector<const codex::ParsedLog*>& taken);
    [[nodiscard]] std::optional<codex::ParsedLog> parse(const std::string& path, double stamp, double dayStart);
    [[nodiscard]] AgentSession titled(AgentSession session) const;

    std::string m_root;
    const Clock& m_clock;
    std::map<std::string, CacheEntry> m_cache;
    codex::Titles m_titles;
    std::optional<FileStamp> m_titlesStamp;
    simdjson::dom::parser m_parser; // scratch space reused by every parse
};

} // namespace qv
