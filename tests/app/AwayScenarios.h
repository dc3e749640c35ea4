#pragma once

#include "tests/app/AppHarness.h"

#include <functional>
#include <string>
#include <vector>

namespace qv::test {

// What the desktop reports, and what the test does between reports.
enum class AwayAct {
    saverStarts,
    saverStops,
    locks,
    unlocks,
    sleeps,
    wakes,
    wait,      // the clock moves on by `seconds`
    graceEnds, // the model's pending delayed work runs
};

// One act and the model's state after it.
struct AwayStep {
    AwayAct act;
    double seconds = 0;
    bool away = false;
    bool locked = false;
    size_t recaps = 0;
};

struct AwayScenario {
    std::string name;
    std::vector<AwayStep> steps;
};

// Comings and goings of a user while a session waits for them, so that every
// return after more than a minute has something to tell.
[[nodiscard]] const std::vector<AwayScenario>& awayScenarios();

// The harness's feed gets the waiting session "w"; then the steps run, each
// desktop report through `report`, and the state is checked after each.
void runAwayScenario(const AwayScenario& scenario, AppHarness& app, const std::function<void(AwayAct)>& report);

} // namespace qv::test
