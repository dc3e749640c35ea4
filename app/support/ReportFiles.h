#pragma once

#include <string>
#include <vector>

namespace qv::Diagnostics {

// The report's lines on the files the system depends on, each with its state
// (see fileState): the hook's state and control files, the installed hook,
// the agents' folders and database, Claude Code's settings with the hook's
// registration in them, and the screen-saver plug-in, which Linux has none of.
// `now` is seconds since 1970.
[[nodiscard]] std::vector<std::string> fileLines(const std::string& home, double now);

// The state folder and every item directly in it, by name, each with its
// size, mode and age.
[[nodiscard]] std::vector<std::string> stateFolderLines(const std::string& home, double now);

// The names of OpenCode's session tables in the database, sorted and joined
// by ", "; "n/a" without a file, "can't open" or "can't read" when SQLite
// fails.
[[nodiscard]] std::string openCodeSchema(const std::string& path);

// How many of the hook events in Claude Code's settings run the installed
// hook: "registered for 7 of 7 events", "not registered", or why it cannot
// be told.
[[nodiscard]] std::string hookRegistration(const std::string& home);

} // namespace qv::Diagnostics
