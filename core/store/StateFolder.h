#pragma once

#include <string>

namespace qv::Background {

// The per-user state folder shared by the application and the hook program:
// ~/.quorvalent. Computing it creates nothing.
[[nodiscard]] std::string dir(const std::string& home);

// A file directly in the state folder.
[[nodiscard]] std::string file(const std::string& home, const std::string& name);

// Creates the state folder, readable by its owner only: it holds prompts,
// paths and commands. Throws std::system_error on failure.
void makeDir(const std::string& home);

} // namespace qv::Background
