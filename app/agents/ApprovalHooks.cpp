#include "app/agents/ApprovalHooks.h"

#include "app/agents/HookSettings.h"
#include "app/agents/SettingsFile.h"
#include "core/model/ExactNumbers.h"
#include "core/store/AtomicWrite.h"
#include "core/sys/Files.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr int attempts = 3;
constexpr mode_t programMode = 0755;

std::optional<std::string> readProgram(const std::string& path)
{
    try {
        return readWholeFile(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isExecutableFile(const std::string& path)
{
    return isRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// The new copy beside the old, then renamed over it in one step: a hook
// starting meanwhile runs the old program or the new one, never half of one.
void replaceProgram(const std::string& target, const std::string& bytes)
{
    const std::string fresh = target + ".new";
    ::unlink(fresh.c_str());
    try {
        UniqueFd file = openFile(fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0700);
        writeAll(file.get(), bytes, fresh);
        if (::fsync(file.get()) != 0)
            throwSystemError(errno, "cannot flush", fresh);
        if (::fchmod(file.get(), programMode) != 0)
            throwSystemError(errno, "cannot set the mode of", fresh);
        file.close();
        if (::rename(fresh.c_str(), target.c_str()) != 0)
            throwSystemError(errno, "cannot replace", target);
    } catch (...) {
        ::unlink(fresh.c_str());
        throw;
    }
}

} // namespace

ApprovalHooks::Paths ApprovalHooks::Paths::forHome(const std::string& home, const std::string& programsFolder)
{
    return Paths{home, joinPath(home, ".quorvalent"), joinPath(home, ".claude/settings.json"), programsFolder};
}

std::string ApprovalHooks::Paths::binFolder() const
{
    return joinPath(stateFolder, "bin");
}

std::string ApprovalHooks::Paths::installedHook() const
{
    return joinPath(binFolder(), "quorvalent-hook");
}

bool ApprovalHooks::isEnabled() const
{
    try {
        const auto settings = parseSettings(SettingsFile(m_paths.settingsPath).read().bytes);
        return settings && HookSettings::isEnabled(*settings, m_paths.installedHook());
    } catch (const std::exception&) {
        return false;
    }
}

void ApprovalHooks::installHook() const
{
    // The helper first: the hook starts it from its own folder.
    installProgram("quorvalent-awake");
    installProgram("quorvalent-hook");
}

void ApprovalHooks::installProgram(std::string_view name) const
{
    const std::string installed = joinPath(m_paths.binFolder(), name);
    const auto bundled = readProgram(joinPath(m_paths.programsFolder, name));
    if (!bundled) {
        if (isExecutableFile(installed))
            return;
        throw HookError(Failure::missingHook);
    }
    if (readProgram(installed) == bundled)
        return;
    makeFolders(m_paths.stateFolder);
    makeFolders(m_paths.binFolder());
    replaceProgram(installed, *bundled);
}

ApprovalHooks::Transform ApprovalHooks::enable() const
{
    return [program = m_paths.installedHook()](const std::optional<json::Json>& settings) {
        return std::optional(HookSettings::enabled(settings, program));
    };
}

ApprovalHooks::Transform ApprovalHooks::disable() const
{
    return [program = m_paths.installedHook()](const std::optional<json::Json>& settings) {
        return HookSettings::disabled(settings, program);
    };
}

void ApprovalHooks::update(const Transform& transform) const
{
    const SettingsFile file(m_paths.settingsPath);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const FileVersion before = file.read();
        const auto settings = parseSettings(before.bytes);
        const auto result = transform(settings);
        if (!result || result == settings)
            return;
        // Written back, such a number would be other text than the user's.
        if (before.bytes && json::firstInexactNumber(*before.bytes))
            throw HookError(Failure::inexactNumber);
        // Claude Code or the user's editor may write the file at any moment.
        if (file.write(*result, before))
            return;
    }
    throw HookError(Failure::busySettings);
}

} // namespace qv
