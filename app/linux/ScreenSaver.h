#pragma once

namespace qv {

// Starts the desktop's screen saver now; a desktop without one is left alone.
void startScreenSaver();

} // namespace qv
