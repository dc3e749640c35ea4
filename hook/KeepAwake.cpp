#include "hook/KeepAwake.h"

#include "core/store/AtomicWrite.h"
#include "core/sys/FileLock.h"
#include "hook/AwakeAgents.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace qv {

using json::Json;

namespace {

AwakeRecord readRecord(const std::string& path)
{
    try {
        return parseAwakeRecord(readWholeFile(path));
    } catch (const std::system_error&) {
        return {};
    }
}

bool writeRecord(const std::string& path, const AwakeRecord& record)
{
    try {
        writeFileAtomically(path, formatAwakeRecord(record));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// The new helper starts before the old one stops, so that a renewal leaves
// no moment without a hold; a helper that fails to start leaves none.
void carryOut(const AwakeDecision& decision, const std::string& recordPath, std::optional<RunningHelper>& helper,
              const std::vector<ProcessStamp>& follows, double now, AwakeSystem& system)
{
    std::optional<RunningHelper> started;
    if (decision.start)
        started = system.startHelper(*decision.start, follows, decision.stop && helper);
    if (decision.stop && helper)
        system.terminate(*helper);
    if (started && writeRecord(recordPath, AwakeRecord{started->pid, now, *decision.start}))
        return;
    // A helper that no record names could not be stopped when the sessions
    // end, and would hold the machine for as long as its agents run.
    if (started)
        system.terminate(*started);
    if (decision.stop)
        std::remove(recordPath.c_str());
}

} // namespace

bool keepAwakeWanted(const Json& sessions)
{
    return std::any_of(sessions.begin(), sessions.end(), worksOrWaits);
}

AwakeDecision decideKeepAwake(bool active, const AwakeRecord& record, bool ours, bool followsWanted, double now,
                              const std::function<std::string()>& wantedFlags)
{
    if (!active)
        return {true, std::nullopt};
    std::string wanted = wantedFlags();
    if (ours && followsWanted && record.flags == wanted && now - record.startedAt < helperRenewAfter)
        return {};
    return {true, std::move(wanted)};
}

bool manageKeepAwake(const std::string& dir, const Json& sessions, double now, AwakeSystem& system)
{
    if (pathExists(joinPath(dir, "no-keep-awake")))
        return false;
    const auto lock = FileLock::tryAcquire(joinPath(dir, ".awake-lock"));
    if (!lock)
        return false;

    const std::string recordPath = joinPath(dir, "caffeinate.pid");
    const AwakeRecord record = readRecord(recordPath);
    std::optional<RunningHelper> helper;
    if (record.pid >= 1)
        helper = system.findHelper(record.pid);

    const bool active = keepAwakeWanted(sessions);
    const auto running = [&](const ProcessStamp& process) { return system.isRunning(process); };
    const std::vector<ProcessStamp> follows = active ? agentsToFollow(sessions, running) : std::vector<ProcessStamp>{};
    const bool followsWanted = helper && stillRunning(helper->follows, running) == follows;
    const AwakeDecision decision = decideKeepAwake(active, record, helper.has_value(), followsWanted, now,
                                                   [&] { return system.screenSaverActive() ? "di" : "i"; });
    carryOut(decision, recordPath, helper, follows, now, system);
    return true;
}

} // namespace qv
