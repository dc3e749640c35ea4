#pragma once

#include <functional>
#include <string>

namespace qv {

// The keep-awake step runs on nearly every event while agents work, so the
// bus is asked at most this often; the answer is kept with its time.
inline constexpr double screenSaverRecheck = 5;
// A desktop that does not answer within this is taken as having no saver.
inline constexpr unsigned screenSaverTimeoutMs = 250;

// The answer stored in cachePath when it is younger than screenSaverRecheck;
// otherwise ask() is called and its answer stored. The cache is a hint that
// the next ask rebuilds, so it is written without a flush to disk.
[[nodiscard]] bool cachedScreenSaverActive(const std::string& cachePath, double now, const std::function<bool()>& ask);

// org.freedesktop.ScreenSaver.GetActive on the session bus; false without a
// bus, without a screen saver, or without libsystemd. The library is loaded
// only here, so hook runs that do not ask never pay for loading it.
[[nodiscard]] bool askScreenSaverActive();

} // namespace qv
