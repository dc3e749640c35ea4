#include "app/support/DiagnosticsReport.h"

#include "app/model/AppModel.h"
#include "app/support/ReportFiles.h"
#include "app/support/ReportPrivacy.h"
#include "app/support/ReportSettings.h"
#include "app/support/SavedReports.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace qv::Diagnostics {

namespace {

using Lines = std::vector<std::string>;

constexpr std::array readerNames = {"Claude", "Codex", "OpenCode"};
constexpr size_t logLines = 40;
constexpr size_t crashNamesShown = 3;

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

std::tm timeFields(double seconds, bool local)
{
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm fields{};
    if (local)
        localtime_r(&whole, &fields);
    else
        gmtime_r(&whole, &fields);
    return fields;
}

void add(Lines& lines, Lines more)
{
    lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

Lines header(const ReportSources& sources, double now)
{
    const SystemDescription& system = sources.system;
    const BuildInfo& build = sources.build;
    std::vector<std::string> services;
    for (const auto& [name, answered] : system.busServices)
        services.push_back(name + (answered ? " answered" : " no answer"));
    return {
        fmt::format("Quorvalent diagnostics · {:%Y-%m-%dT%H:%M:%SZ}", timeFields(now, false)),
        fmt::format("App: {} {}", build.versionLabel(), build.configuration.empty() ? "?" : build.configuration),
        fmt::format("Linux: {} · kernel {} · {}", system.distribution, system.kernel, system.machine),
        fmt::format("Desktop: {}", system.desktop),
        fmt::format("Bus services: {}", fmt::join(services, ", ")),
        fmt::format("App path: {}", system.appPath),
    };
}

std::string readerLine(const AgentFeed& feed)
{
    std::vector<std::string> pairs;
    const std::vector<int64_t>& counts = feed.readerCounts();
    for (size_t i = 0; i < readerNames.size() && i < counts.size(); ++i)
        pairs.push_back(fmt::format("{} {}", readerNames[i], counts[i]));
    return fmt::format("Readers (last scan): {}", fmt::join(pairs, ", "));
}

std::string allSessionsLine(const AgentFeed& feed)
{
    std::vector<std::string> counts;
    for (const AgentStatus status : {AgentStatus::working, AgentStatus::waiting, AgentStatus::paused,
                                     AgentStatus::done, AgentStatus::idle}) {
        const auto count = std::count_if(feed.all().begin(), feed.all().end(),
                                         [status](const AgentSession& s) { return s.status == status; });
        counts.push_back(fmt::format("{} {}", statusWord(status), count));
    }
    return fmt::format("All sessions: {} — {}", feed.all().size(), fmt::join(counts, ", "));
}

std::string onScreenLine(const AgentFeed& feed)
{
    std::vector<std::string> shown;
    for (const AgentSession& session : feed.sessions())
        shown.push_back(fmt::format("{} {}", session.agent, statusWord(session.status)));
    return "On screen: " + (shown.empty() ? std::string("none") : fmt::format("{}", fmt::join(shown, ", ")));
}

std::string usageLine(const AppModel& model)
{
    const TokenUsage& today = model.todayUsage();
    std::string line = fmt::format("Usage today: {} tokens", TokenUsage::tokens(today.totalTokens()));
    if (const auto cost = today.costText())
        line += ", " + *cost;
    const auto reporting = std::count_if(model.feed().all().begin(), model.feed().all().end(),
                                         [](const AgentSession& s) { return s.usage.has_value(); });
    return line + fmt::format(", {} sessions report usage", reporting);
}

Lines feedLines(const AppModel& model)
{
    const AgentFeed& feed = model.feed();
    return {
        readerLine(feed),
        fmt::format("Hook sessions: {} · approval hook {}", feed.hookSessions().size(), onOff(model.approvalAlerts())),
        allSessionsLine(feed),
        onScreenLine(feed),
        fmt::format("Processes found: {} · paused {} · asking {} · long command {}", model.pids().size(),
                    feed.pausedIDs().size(), feed.askingIDs().size(), feed.runningIDs().size()),
        usageLine(model),
    };
}

Lines settingsLines(const AppModel& model, double now)
{
    const BackgroundFile& b = model.background();
    Lines lines{
        fmt::format("Settings: layout {}, glass {}, background {}, depth {}, own clock {}",
                    rawValue(b.layout.value_or(SaverLayout::classic)), rawValue(b.glass.value_or(GlassLevel::clear)),
                    rawValue(b.mode), onOff(b.depth.value_or(true)), onOff(b.ownClock.value_or(false))),
        fmt::format("          lock-screen controls {}, recap {}, password room {}, fingerprint {}",
                    onOff(model.lockScreenControls()), onOff(model.recapOnReturn()), rawValue(model.passwordRoom()),
                    model.touchIDUsable() ? "usable" : "not usable"),
    };
    if (const UserDefaults* defaults = model.environment().defaults)
        add(lines, settingsFileLines(*defaults, now));
    else
        lines.emplace_back("Settings file: none in this run");
    return lines;
}

// Texts that must not leave the machine: what the sessions hold, and what
// the settings hold that is not shown.
std::vector<std::string> hiddenTexts(const AppModel& model)
{
    std::vector<std::string> texts = privateTexts(model.feed());
    if (const UserDefaults* defaults = model.environment().defaults) {
        std::vector<std::string> settings = settingsPrivateTexts(*defaults);
        texts.insert(texts.end(), std::make_move_iterator(settings.begin()), std::make_move_iterator(settings.end()));
    }
    return texts;
}

Lines crashLines(const std::string& home)
{
    const std::vector<std::string> names = crash::savedReports(crash::reportsFolder(home));
    Lines lines{fmt::format("Crash reports saved: {}", names.size())};
    for (size_t i = 0; i < names.size() && i < crashNamesShown; ++i)
        lines.push_back("  " + names[i]);
    return lines;
}

Lines logSection(const std::vector<ALog::Entry>& entries)
{
    Lines lines{"Recent log (this app, last hour):"};
    for (const std::string& line : recentLog(entries))
        lines.push_back("  " + line);
    if (lines.size() == 1)
        lines.emplace_back("  (nothing logged)");
    return lines;
}

} // namespace

std::vector<std::string> recentLog(const std::vector<ALog::Entry>& entries)
{
    std::vector<std::string> lines;
    for (const ALog::Entry& entry : entries) {
        // Debug lines come with every tick and would crowd out the rest.
        if (entry.level == ALog::Level::debug)
            continue;
        lines.push_back(
            fmt::format("{:%H:%M:%S} [{}] {}", timeFields(entry.at, true), entry.category, entry.message));
    }
    if (lines.size() > logLines)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(logLines));
    return lines;
}

std::string report(const AppModel& model, const ReportSources& sources)
{
    const std::string& home = model.environment().home;
    const double now = model.environment().clock->now();
    Lines lines = header(sources, now);
    lines.emplace_back();
    add(lines, feedLines(model));
    lines.emplace_back();
    add(lines, settingsLines(model, now));
    lines.emplace_back();
    lines.emplace_back("Files:");
    add(lines, fileLines(home, now));
    add(lines, stateFolderLines(home, now));
    lines.emplace_back();
    add(lines, crashLines(home));
    lines.emplace_back();
    add(lines, logSection(sources.log));
    return withoutPrivateTexts(fmt::format("{}", fmt::join(lines, "\n")), home, hiddenTexts(model));
}

} // namespace qv::Diagnostics
