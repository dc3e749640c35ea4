#include "hook/KeepAwake.h"

#include "core/store/AtomicWrite.h"
#include "core/sys/FileLock.h"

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

void writeRecord(const std::string& path, const AwakeRecord& record)
{
    try {
        writeFileAtomically(path, formatAwakeRecord(record));
    } catch (const std::system_error&) {
        // The next active run starts a fresh helper; this one ends by itself.
    }
}

} // namespace

bool keepAwakeWanted(const Json& sessions)
{
    for (const Json& record : sessions) {
        const auto status = json::stringAt(record, "status");
        if (status == "working" || status == "waiting")
            return true;
    }
    return false;
}

AwakeDecision decideKeepAwake(bool active, const AwakeRecord& record, bool ours, double now,
                              const std::function<std::string()>& wantedFlags)
{
    if (!active)
        return {true, std::nullopt};
    std::string wanted = wantedFlags();
    if (ours && record.flags == wanted && now - record.startedAt < helperRenewAfter)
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

    const AwakeDecision decision = decideKeepAwake(keepAwakeWanted(sessions), record, helper.has_value(), now,
                                                   [&] { return system.screenSaverActive() ? "di" : "i"; });
    if (decision.stop) {
        if (helper)
            system.terminate(*helper);
        std::remove(recordPath.c_str());
    }
    if (decision.start) {
        if (const auto pid = system.startHelper(*decision.start))
            writeRecord(recordPath, AwakeRecord{*pid, now, *decision.start});
    }
    return true;
}

} // namespace qv
