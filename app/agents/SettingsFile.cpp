#include "app/agents/SettingsFile.h"

#include "app/agents/HookFailure.h"
#include "core/store/AtomicWrite.h"
#include "core/sys/Files.h"

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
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

// The file a link of that name leads to (through every link in a row), so
// that the write replaces the target and keeps the link.
std::string linkTarget(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        const auto target = readLink(path);
        if (!target)
            return path;
        path = target->starts_with('/') ? *target : joinPath(parentFolder(path), *target);
    }
    throwSystemError(ELOOP, "cannot follow the links of", path);
}

// A safety copy of the settings as they are now. Losing it must not stop the
// edit the user asked for.
void copyAside(const std::string& path, const std::string& bytes, const AtomicWriteOptions& options,
               const std::optional<FileOwner>& owner)
{
    try {
        writeFileAtomically(path, bytes, options, owner);
    } catch (const std::exception&) {
    }
}

} // namespace

std::optional<std::string> SettingsFile::rawBytes() const
{
    try {
        return readWholeFile(m_path);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::no_such_file_or_directory)
            return std::nullopt;
        throw;
    }
}

void SettingsFile::write(const json::Json& settings, const std::optional<std::string>& currentBytes) const
{
    std::string bytes;
    try {
        bytes = encodeSettings(settings);
    } catch (const json::Json::exception& error) {
        throw std::runtime_error("cannot encode " + m_path + ": " + error.what());
    }
    makeFolders(parentFolder(m_path));
    const std::string target = linkTarget(m_path);
    AtomicWriteOptions options{.sync = true, .mode = 0600};
    std::optional<FileOwner> owner;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        options.mode = info.st_mode & 07777;
        owner = FileOwner{info.st_uid, info.st_gid};
    }
    if (currentBytes) {
        const AtomicWriteOptions copies{.sync = true, .mode = static_cast<mode_t>(options.mode & 0666)};
        if (!pathExists(m_path + ".quorvalent-original"))
            copyAside(m_path + ".quorvalent-original", *currentBytes, copies, owner);
        copyAside(m_path + ".quorvalent-backup", *currentBytes, copies, owner);
    }
    writeFileAtomically(target, bytes, options, owner);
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
