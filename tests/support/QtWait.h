#pragma once

#include <functional>

namespace qv::test {

// Runs Qt's event loop until `done` holds or the time is up; whether it holds.
bool runUntil(const std::function<bool()>& done, int milliseconds = 10000);

// As runUntil, but asks `done` only every `step` milliseconds: for questions
// that cost the asked something, as a media player's position does.
bool runUntilAskingEvery(int step, const std::function<bool()>& done, int milliseconds = 15000);

} // namespace qv::test
