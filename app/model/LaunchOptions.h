#pragma once

#include <string>
#include <vector>

namespace qv {

// The application's command-line switches.
struct LaunchOptions {
    bool demo = false;       // play the demo scripts instead of reading the agents
    bool noWindow = false;   // do not open the settings window at start
    bool showRecap = false;  // show a demo recap shortly after start
    bool preview = false;    // open the preview window at start
    bool startScreenSaver = false; // start the desktop's screen saver, and open no window for it

    bool operator==(const LaunchOptions&) const = default;

    // The switches as arguments again, to hand a command to a running copy.
    [[nodiscard]] std::vector<std::string> arguments() const;
    [[nodiscard]] static LaunchOptions fromArguments(const std::vector<std::string>& arguments);
};

} // namespace qv
