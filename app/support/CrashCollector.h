#pragma once

#include "app/model/Services.h"
#include "app/support/CrashReport.h"
#include "app/support/HangWatchdog.h"

#include <memory>
#include <string>

namespace qv {

// Saves crash and hang reports in ~/.quorvalent/diagnostics, the newest 10
// kept: a fatal-signal handler for crashes, a watchdog of the main loop for
// hangs. "Saved diagnostics: N crashes, M hangs" goes to the log for every
// saved hang, and at the next start for the crashes of earlier runs.
class CrashCollector final : public CrashReporting {
public:
    struct Options {
        std::string home;
        std::string version;
        Scheduler* mainLoop = nullptr;
        HangWatchdog::Timing timing;
    };

    explicit CrashCollector(Options options);
    ~CrashCollector() override;

    void subscribe() override;
    // Ends the watching of hangs, before the application's slow teardown.
    void stop();

private:
    void tellUnseen(const std::string& folder);
    void onHang(double stalledFor);

    Options m_options;
    std::string m_folder;
    std::unique_ptr<crash::ReportWriter> m_hangWriter;
    std::unique_ptr<HangWatchdog> m_watchdog;
};

} // namespace qv
