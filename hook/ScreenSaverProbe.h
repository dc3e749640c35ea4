#pragma once

#include <functional>
#include <string>

namespace qv {

// The keep-awake step runs on nearly every event while agents work, so the
// bus is asked at most this often; the answer is kept with its time.
inline constexpr double screenSaverRecheck = 5;
// A desktop whose screen savers have not answered within this, all asked
// together and the connection to the bus included, is taken as having none
// running: the agent waits for its hook.
inline constexpr unsigned screenSaverTimeoutMs = 250;

// The answer stored in cachePath when it is younger than screenSaverRecheck;
// otherwise ask() is called and its answer stored. The cache is a hint that
// the next ask rebuilds, so it is written without a flush to disk.
[[nodiscard]] bool cachedScreenSaverActive(const std::string& cachePath, double now, const std::function<bool()>& ask);

// GetActive of the desktop's screen saver on the session bus, its own name
// first (screenSaverServices); false without a bus, without a screen saver
// that answers, or without libsystemd. The screen saver of the desktop that
// XDG_CURRENT_DESKTOP names is started by the bus when it is not running
// (GNOME's quits when GNOME Shell restarts); one that is slower to start than
// the bound answers at the next ask. The library is loaded only here, so hook
// runs that do not ask never pay for loading it.
[[nodiscard]] bool askScreenSaverActive();

} // namespace qv
