#include "app/agents/CgroupFs.h"

#include "core/model/AsciiText.h"
#include "core/sys/Files.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace qv {

namespace {

// Mount points are written with blanks, tabs, line breaks and backslashes as
// three octal digits after a backslash.
std::string unescaped(std::string_view field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        int value = 0;
        const char* digits = field.data() + i + 1;
        if (field[i] == '\\' && i + 4 <= field.size() &&
            std::from_chars(digits, digits + 3, value, 8).ptr == digits + 3) {
            text += static_cast<char>(value);
            i += 3;
            continue;
        }
        text += field[i];
    }
    return text;
}

bool isCgroup2(const std::string& mount)
{
    struct statfs info {};
    return ::statfs(mount.c_str(), &info) == 0 && info.f_type == CGROUP2_SUPER_MAGIC;
}

void writeText(const std::string& path, std::string_view text)
{
    const UniqueFd fd = openFile(path, O_WRONLY | O_CLOEXEC);
    writeAll(fd.get(), text, path);
}

} // namespace

std::optional<std::string> CgroupFs::unifiedMount(std::string_view mountinfo)
{
    for (const std::string_view line : splitWords(mountinfo, "\n")) {
        const std::vector<std::string_view> fields = splitWords(line, " ");
        // id, parent, device, root, mount point, options, optional fields,
        // "-", file system type, source, super options
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end())
            continue;
        if (*(dash + 1) == "cgroup2")
            return unescaped(fields[4]);
    }
    return std::nullopt;
}

std::variant<CgroupFs, std::string> CgroupFs::find(const std::string& procRoot)
{
    const std::string mountinfo = joinPath(procRoot, "self/mountinfo");
    std::optional<std::string> mount;
    try {
        mount = unifiedMount(readWholeFile(mountinfo));
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    if (!mount)
        return std::string("no cgroup v2 hierarchy is mounted");
    if (!isCgroup2(*mount))
        return fmt::format("{} is no cgroup v2 file system", *mount);
    return CgroupFs(std::move(*mount), procRoot);
}

CgroupFs::CgroupFs(std::string mount, std::string procRoot) : m_mount(std::move(mount)), m_procRoot(std::move(procRoot))
{
}

std::string CgroupFs::path(const std::string& cgroup, std::string_view file) const
{
    std::string folder = cgroup == "/" ? m_mount : m_mount + cgroup;
    return file.empty() ? folder : joinPath(folder, file);
}

std::optional<std::string> CgroupFs::cgroupOf(int32_t pid) const
{
    const std::string text = readKernelRecord(joinPath(m_procRoot, fmt::format("{}/cgroup", pid))).value_or("");
    for (const std::string_view line : splitWords(text, "\n"))
        if (line.starts_with("0::/"))
            return std::string(line.substr(3));
    return std::nullopt;
}

bool CgroupFs::hasEvent(const std::string& cgroup, std::string_view event) const
{
    const std::string events = readKernelRecord(path(cgroup, "cgroup.events")).value_or("");
    for (const std::string_view line : splitWords(events, "\n"))
        if (line == event)
            return true;
    return false;
}

bool CgroupFs::isFrozen(const std::string& cgroup) const
{
    return hasEvent(cgroup, "frozen 1");
}

bool CgroupFs::isPopulated(const std::string& cgroup) const
{
    return hasEvent(cgroup, "populated 1");
}

std::vector<int32_t> CgroupFs::members(const std::string& cgroup) const
{
    std::vector<int32_t> pids;
    const std::string listing = readKernelFile(path(cgroup, "cgroup.procs")).value_or("");
    for (const std::string_view line : splitWords(listing, "\n")) {
        int32_t pid = 0;
        if (std::from_chars(line.data(), line.data() + line.size(), pid).ec == std::errc())
            pids.push_back(pid);
    }
    return pids;
}

bool CgroupFs::exists(const std::string& cgroup) const
{
    return isDirectory(path(cgroup));
}

std::optional<uint64_t> CgroupFs::folderId(const std::string& cgroup) const
{
    struct stat info {};
    if (::stat(path(cgroup).c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return std::nullopt;
    return static_cast<uint64_t>(info.st_ino);
}

bool CgroupFs::create(const std::string& cgroup) const
{
    const std::string folder = path(cgroup);
    if (::mkdir(folder.c_str(), 0755) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throwSystemError(errno, "cannot create the cgroup", folder);
}

void CgroupFs::remove(const std::string& cgroup) const
{
    const std::string folder = path(cgroup);
    if (::rmdir(folder.c_str()) != 0 && errno != ENOENT)
        throwSystemError(errno, "cannot remove the cgroup", folder);
}

void CgroupFs::move(int32_t pid, const std::string& cgroup) const
{
    writeText(path(cgroup, "cgroup.procs"), fmt::format("{}", pid));
}

void CgroupFs::setFrozen(const std::string& cgroup, bool frozen) const
{
    writeText(path(cgroup, "cgroup.freeze"), frozen ? "1" : "0");
}

std::string parentCgroup(const std::string& cgroup)
{
    const size_t slash = cgroup.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : cgroup.substr(0, slash);
}

std::string childCgroup(const std::string& cgroup, std::string_view name)
{
    return cgroup == "/" ? "/" + std::string(name) : cgroup + "/" + std::string(name);
}

} // namespace qv
