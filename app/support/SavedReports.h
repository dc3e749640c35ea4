#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::crash {

// ~/.quorvalent/diagnostics
[[nodiscard]] std::string reportsFolder(const std::string& home);

// The reports' file names (those with the extension "json"), newest first;
// none when the folder cannot be listed.
[[nodiscard]] std::vector<std::string> savedReports(const std::string& folder);

struct ReportCounts {
    int64_t crashes = 0;
    int64_t hangs = 0;

    bool operator==(const ReportCounts&) const = default;
};

// The counts a report's name carries ("...-crashes1-hangs0.json"); zero for
// a name without them.
[[nodiscard]] ReportCounts countsInName(std::string_view name);

// What the reports saved since the last call hold. A crash report is written
// by the process that crashes, which can no longer log; the next run tells of
// it. A marker in the folder (".seen", the newest name told of) keeps each
// report from being told twice.
[[nodiscard]] ReportCounts takeUnseenReports(const std::string& folder);

// Records that the reports up to this name were told of already, as the
// run that saves a hang report does.
void markSeen(const std::string& folder, const std::string& name);

} // namespace qv::crash
