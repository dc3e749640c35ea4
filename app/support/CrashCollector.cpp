#include "app/support/CrashCollector.h"

#include "app/support/CrashHandler.h"
#include "app/support/SavedReports.h"
#include "core/sys/ALog.h"

#include <array>
#include <exception>

namespace qv {

namespace {

// How long the watchdog waits for the stuck main thread to tell its stack.
constexpr double sampleWait = 1.0;

void logSaved(const crash::ReportCounts& counts)
{
    ALog::app.error("Saved diagnostics: {} crashes, {} hangs", counts.crashes, counts.hangs);
}

} // namespace

CrashCollector::CrashCollector(Options options) : m_options(std::move(options)) {}

CrashCollector::~CrashCollector()
{
    stop();
}

void CrashCollector::subscribe()
{
    const std::string folder = crash::reportsFolder(m_options.home);
    try {
        crash::installCrashHandler(folder, m_options.version);
        crash::prepareMainThreadSampling();
        m_hangWriter = std::make_unique<crash::ReportWriter>(folder, m_options.version);
    } catch (const std::exception& error) {
        ALog::app.error("Crash and hang reports cannot be saved: {}", error.what());
        return;
    }
    m_folder = folder;
    tellUnseen(folder);
    m_hangWriter->keepNewest(crash::keptReports);
    if (m_options.mainLoop)
        m_watchdog = std::make_unique<HangWatchdog>(*m_options.mainLoop, m_options.timing,
                                                    [this](double stalledFor) { onHang(stalledFor); });
}

void CrashCollector::stop()
{
    m_watchdog.reset();
}

void CrashCollector::tellUnseen(const std::string& folder)
{
    const crash::ReportCounts unseen = crash::takeUnseenReports(folder);
    if (unseen.crashes + unseen.hangs > 0)
        logSaved(unseen);
}

void CrashCollector::onHang(double stalledFor)
{
    std::array<void*, crash::maxFrames> frames{};
    const int count = crash::sampleMainThread(frames.data(), static_cast<int>(frames.size()), sampleWait);
    if (m_hangWriter->write(crash::ReportFacts{crash::Kind::hang, 0, stalledFor, frames.data(), count}))
        crash::markSeen(m_folder, std::string(m_hangWriter->lastName()));
    logSaved({.crashes = 0, .hangs = 1});
}

} // namespace qv
