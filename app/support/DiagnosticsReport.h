#pragma once

#include "app/support/BuildInfo.h"
#include "app/support/SystemDescription.h"
#include "core/sys/ALog.h"

#include <string>
#include <vector>

namespace qv {

class AppModel;

namespace Diagnostics {

// What the report tells besides the model: this copy, this machine and the
// application's log of the last hour, oldest first.
struct ReportSources {
    BuildInfo build;
    SystemDescription system;
    std::vector<ALog::Entry> log;
};

// The plain-text report a user pastes into a support message: the version
// and the machine, what the feed sees, the settings, the files the system
// depends on, the saved crash and hang reports and the recent log. Lines
// joined by "\n", none after the last. Reads only; the home folder shows as
// "~" and no text of a session appears (see ReportPrivacy.h).
[[nodiscard]] std::string report(const AppModel& model, const ReportSources& sources);

// The log's info and error lines as "14:02:11 [app] Launched 1.4", in local
// time, the newest 40.
[[nodiscard]] std::vector<std::string> recentLog(const std::vector<ALog::Entry>& entries);

} // namespace Diagnostics
} // namespace qv
