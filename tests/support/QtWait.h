#pragma once

#include <functional>

namespace qv::test {

// Runs Qt's event loop until `done` holds or the time is up; whether it holds.
bool runUntil(const std::function<bool()>& done, int milliseconds = 10000);

} // namespace qv::test
