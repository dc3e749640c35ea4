// Runs the live feed once over a home folder and prints what it finds:
//   qv-scan --home DIR
// Every agent path is derived from DIR; the clock and the time zone are the
// process's own. The way to run the core against data from outside the tests.

#include "core/feed/AgentFeed.h"
#include "core/feed/FeedRules.h"
#include "core/model/ModelJson.h"
#include "core/readers/LiveReaders.h"
#include "core/store/UsageLedger.h"
#include "core/sys/Clock.h"
#include "core/sys/EventLoop.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The sum of the sessions' usage for today, totalled as the usage ledger totals its entries.
std::optional<qv::TokenUsage> totalOf(const std::vector<qv::AgentSession>& sessions)
{
    qv::UsageLedger sum;
    for (const qv::AgentSession& session : sessions) {
        if (session.usage)
            sum.sessions.emplace(session.id, qv::UsageLedger::Entry{session.agent, *session.usage});
    }
    if (sum.sessions.empty())
        return std::nullopt;
    return sum.total();
}

int usage()
{
    std::fputs("usage: qv-scan --home DIR\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> home;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc)
            home = argv[++i];
        else
            return usage();
    }
    if (!home)
        return usage();

    qv::SystemClock clock;
    qv::EventLoop loop;
    qv::FeedEnvironment environment;
    environment.clock = &clock;
    environment.scheduler = &loop;
    environment.home = *home;
    environment.readers = qv::liveReaders(*home, clock);
    qv::AgentFeed feed(false, std::move(environment));

    feed.start(); // its first tick scans every reader
    while (feed.lastScan() == qv::distantPast)
        loop.runFor(1.0);
    feed.stop();

    // In the order the feed shows them: waiting first, then working and
    // paused, then done, then idle.
    std::vector<qv::AgentSession> shown = feed.all();
    qv::sortForDisplay(shown);
    nlohmann::json sessions = nlohmann::json::array();
    for (const qv::AgentSession& session : shown)
        sessions.push_back(qv::toJson(session));
    const auto today = totalOf(feed.all());
    const nlohmann::json report = {{"sessions", std::move(sessions)},
                                   {"todayUsage", today ? qv::toJson(*today) : nlohmann::json(nullptr)}};
    std::puts(report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
}
