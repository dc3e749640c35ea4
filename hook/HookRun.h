#pragma once

#include "hook/KeepAwake.h"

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
// under the state lock, then manages keep-awake. Input that is not an event
// changes and creates nothing. Never throws; every failure is silent.
void runHook(std::string_view input, const HookPaths& paths, double now, AwakeSystem& awake);

} // namespace qv
