#pragma once

#include <string>

namespace qv {

// What this copy of the application is, as the build recorded it.
struct BuildInfo {
    std::string version;       // the project's version, "0.1.0"; empty when unknown
    std::string build;         // the packager's build number; empty when none was given
    std::string configuration; // "RelWithDebInfo", "Debug", ...

    // This program's own.
    [[nodiscard]] static BuildInfo current();

    // "0.1.0 (57)"; an unknown part reads "?".
    [[nodiscard]] std::string versionLabel() const;
};

} // namespace qv
