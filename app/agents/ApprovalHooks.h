#pragma once

#include "app/agents/HookFailure.h"
#include "core/model/JsonFields.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Puts the hook program (and the keep-awake helper it starts from its own
// folder) in place, and registers it with Claude Code under seven hook events
// or takes the registration out again, leaving the rest of the user's settings
// as they were. Every call reads the files anew; errors are thrown, and their
// what() is the text the user sees.
class ApprovalHooks {
public:
    using Failure = HookFailure;
    using Transform = std::function<std::optional<json::Json>(const std::optional<json::Json>&)>;

    struct Paths {
        std::string home;
        std::string stateFolder;    // ~/.quorvalent
        std::string settingsPath;   // ~/.claude/settings.json
        std::string programsFolder; // where this copy of the application keeps its programs

        [[nodiscard]] static Paths forHome(const std::string& home, const std::string& programsFolder);
        [[nodiscard]] std::string binFolder() const;
        [[nodiscard]] std::string installedHook() const;
    };

    explicit ApprovalHooks(Paths paths) : m_paths(std::move(paths)) {}

    // Whether the settings hold a group of ours under each of the seven events;
    // false for a missing or unreadable file.
    [[nodiscard]] bool isEnabled() const;

    // Copies quorvalent-awake and then quorvalent-hook from the programs folder
    // to ~/.quorvalent/bin when their bytes differ from the installed ones.
    // Without a program to copy, one already installed is kept; with none at
    // all it fails with missingHook.
    void installHook() const;

    [[nodiscard]] Transform enable() const;
    [[nodiscard]] Transform disable() const;

    // Applies the transform to the settings file, written only while the file
    // is still the version the transform was given; another save meanwhile
    // starts it over, at most three attempts (busySettings after that). A
    // transform that gives nothing, or the settings as they were, writes
    // nothing. Settings holding a number that would be written back as other
    // text are never written (inexactNumber).
    void update(const Transform& transform) const;

    [[nodiscard]] const Paths& paths() const { return m_paths; }

private:
    void installProgram(std::string_view name) const;

    Paths m_paths;
};

} // namespace qv
