#include "hook/HookRun.h"

#include "core/store/AtomicWrite.h"
#include "core/store/StateFolder.h"
#include "core/sys/FileLock.h"
#include "hook/AwakeAgents.h"
#include "hook/EventRules.h"
#include "hook/StateDocument.h"

#include <exception>

namespace qv {

using json::Json;

namespace {

// The update of state.json, one process at a time; returns the written
// document and the stamp of the file as this run left it.
std::pair<Json, std::optional<FileStamp>> updateState(const HookPaths& paths, const HookEvent& event, double now,
                                                      const std::optional<ProcessStamp>& agent)
{
    const auto lock = FileLock::acquire(paths.lockPath);
    Json root = StateDocument::read(paths.statePath);
    foldEvent(root, event, now);
    noteAgent(root.at("sessions"), event.sessionId, agent, event.transcriptPath);
    try {
        // Rebuilt by the next events, so the rename alone keeps it whole.
        writeFileAtomically(paths.statePath, StateDocument::serialise(root), {.sync = false});
    } catch (const std::exception&) {
        // The old file stays.
    }
    return {std::move(root), fileStamp(paths.statePath)};
}

// A hook that finds .awake-lock held skips keep-awake and relies on the holder,
// which may have decided on an older state. So the holder looks once more
// after letting go of the lock, and decides again on a newer state.
void keepAwake(const HookPaths& paths, const Json& sessions, const std::optional<FileStamp>& written, double now,
               AwakeSystem& awake)
{
    if (!manageKeepAwake(paths.dir, sessions, now, awake))
        return;
    if (fileStamp(paths.statePath) == written)
        return;
    const Json newer = StateDocument::read(paths.statePath);
    manageKeepAwake(paths.dir, StateDocument::sessionsIn(newer), now, awake);
}

} // namespace

HookPaths HookPaths::forHome(const std::string& home)
{
    return HookPaths{home, Background::dir(home), Background::file(home, "state.json"),
                     Background::file(home, ".lock"), Background::file(home, ".screen-saver")};
}

void runHook(std::string_view input, const HookPaths& paths, double now, AwakeSystem& awake,
             const std::optional<ProcessStamp>& agent)
{
    try {
        const auto event = parseHookEvent(input);
        if (!event)
            return;
        try {
            Background::makeDir(paths.home);
        } catch (const std::exception&) {
            // Goes on unlocked; the write fails quietly.
        }
        const auto [root, written] = updateState(paths, *event, now, agent);
        keepAwake(paths, root.at("sessions"), written, now, awake);
    } catch (const std::exception&) {
        // The hook never reports anything; Claude Code must not see a failure.
    }
}

} // namespace qv
