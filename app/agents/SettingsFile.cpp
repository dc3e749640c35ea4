#include "app/agents/SettingsFile.h"

#include "app/agents/HookFailure.h"
#include "core/sys/Files.h"

#include <stdexcept>
#include <system_error>

namespace qv {

namespace {

// Encoding and comparing recurse once per level; a file nested deeper than
// anyone writes by hand could exhaust the stack.
constexpr int deepestNesting = 512;

struct NestedTooDeeply {};

bool isBlank(const std::string& bytes)
{
    return bytes.find_first_not_of(" \t\n\r") == std::string::npos;
}

// A safety copy of the settings as they are now, written before the file is
// read a last time and put in place once the settings are. Losing it must not
// stop the edit the user asked for.
void copyAside(std::optional<PreparedFile>& copy, const std::string& path, const std::string& bytes,
               const AtomicWriteOptions& options, const std::optional<FileOwner>& owner)
{
    try {
        copy.emplace(path, bytes, options, owner);
    } catch (const std::exception&) {
    }
}

void place(std::optional<PreparedFile>& copy, bool once)
{
    if (!copy)
        return;
    try {
        if (once)
            (void)copy->placeIfAbsent();
        else
            copy->replace();
    } catch (const std::exception&) {
    }
}

} // namespace

FileVersion SettingsFile::read() const
{
    return readVersion(m_path);
}

bool SettingsFile::write(const json::Json& settings, const FileVersion& base) const
{
    std::string bytes;
    try {
        bytes = encodeSettings(settings);
    } catch (const json::Json::exception& error) {
        throw std::runtime_error("cannot encode " + m_path + ": " + error.what());
    }
    makeFolders(parentFolder(m_path));
    const std::string target = linkTarget(m_path);
    const auto [options, owner] = keepingOf(target);
    std::optional<PreparedFile> original;
    std::optional<PreparedFile> backup;
    if (base.bytes) {
        const AtomicWriteOptions copies{.sync = true, .mode = static_cast<mode_t>(options.mode & 0666)};
        if (!pathExists(m_path + ".quorvalent-original"))
            copyAside(original, m_path + ".quorvalent-original", *base.bytes, copies, owner);
        copyAside(backup, m_path + ".quorvalent-backup", *base.bytes, copies, owner);
    }
    if (!replaceVersion(target, base, bytes, options, owner))
        return false;
    place(original, true);
    place(backup, false);
    return true;
}

std::optional<json::Json> parseSettings(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return std::nullopt;
    if (isBlank(*bytes))
        return json::Json::object();
    const auto limitDepth = [](int depth, json::Json::parse_event_t, json::Json&) {
        if (depth > deepestNesting)
            throw NestedTooDeeply{};
        return true;
    };
    json::Json settings;
    try {
        settings = json::Json::parse(*bytes, limitDepth, false);
    } catch (const NestedTooDeeply&) {
        throw HookError(HookFailure::unreadableSettings);
    }
    if (!settings.is_object())
        throw HookError(HookFailure::unreadableSettings);
    return settings;
}

std::string encodeSettings(const json::Json& settings)
{
    return settings.dump(2, ' ', false, json::Json::error_handler_t::strict) + "\n";
}

} // namespace qv
