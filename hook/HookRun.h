#pragma once

#include "core/sys/ProcessFacts.h"
#include "hook/KeepAwake.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct HookPaths {
    std::string home;
    std::string dir;            // the state folder
    std::string statePath;      // state.json
    std::string lockPath;       // .lock, held around the update of state.json
    std::string screenSaverPath; // the cached screen-saver answer

    [[nodiscard]] static HookPaths forHome(const std::string& home);
};

// One run of the hook program: folds the event in `input` into state.json
// under the state lock, naming on the session's record the agent that ran
// the hook, then manages keep-awake. Input that is not an event changes and
// creates nothing. Never throws; every failure is silent.
void runHook(std::string_view input, const HookPaths& paths, double now, AwakeSystem& awake,
             const std::optional<ProcessStamp>& agent);

} // namespace qv
