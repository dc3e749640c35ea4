#include "core/store/AtomicWrite.h"

#include "core/sys/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qv {

namespace {

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mkostemp pattern of a hidden temporary file beside the target.
std::string temporaryPattern(const std::string& target)
{
    // Appended piece by piece: GCC 12 at -O3 takes `"." + name` for a copy
    // that may overlap itself and warns (-Wrestrict), though it cannot.
    std::string name(".");
    name.append(nameOf(target)).append(".XXXXXX");
    return joinPath(parentFolder(target), name);
}

// How a file system that does not know a flag of renameat2 refuses it.
bool isUntakenFlag(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

UniqueFd createTemporary(std::string& pattern, const std::string& target)
{
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throwSystemError(errno, "cannot create a temporary file for", target);
    return UniqueFd(fd);
}

void fill(UniqueFd fd, const std::string& path, std::string_view bytes, AtomicWriteOptions options,
          const std::optional<FileOwner>& owner)
{
    // The owner first: changing it clears set-id bits that the mode may carry.
    if (owner && ::fchown(fd.get(), owner->user, owner->group) != 0)
        throwSystemError(errno, "cannot set the owner of", path);
    if (::fchmod(fd.get(), options.mode) != 0)
        throwSystemError(errno, "cannot set the mode of", path);
    writeAll(fd.get(), bytes, path);
    if (options.sync && ::fsync(fd.get()) != 0)
        throwSystemError(errno, "cannot flush", path);
    try {
        fd.close();
    } catch (const std::system_error& error) {
        throwSystemError(error.code().value(), "cannot close", path);
    }
}

} // namespace

PreparedFile::PreparedFile(const std::string& target, std::string_view bytes, AtomicWriteOptions options,
                           std::optional<FileOwner> owner)
    : m_target(target), m_path(temporaryPattern(target))
{
    UniqueFd fd = createTemporary(m_path, target);
    try {
        fill(std::move(fd), m_path, bytes, options, owner);
    } catch (...) {
        ::unlink(m_path.c_str());
        throw;
    }
}

PreparedFile::~PreparedFile()
{
    if (m_removeHidden)
        ::unlink(m_path.c_str());
}

void PreparedFile::replace()
{
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        throwSystemError(errno, "cannot replace", m_target);
    m_removeHidden = false;
}

bool PreparedFile::placeIfAbsent()
{
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) == 0) {
        m_removeHidden = false;
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (!isUntakenFlag(errno))
        throwSystemError(errno, "cannot create", m_target);
    if (pathExists(m_target))
        return false;
    replace();
    return true;
}

bool PreparedFile::swap()
{
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (!isUntakenFlag(errno))
        throwSystemError(errno, "cannot replace", m_target);
    return false;
}

void writeFileAtomically(const std::string& path, std::string_view bytes, AtomicWriteOptions options,
                         std::optional<FileOwner> owner)
{
    PreparedFile(path, bytes, options, owner).replace();
}

void makeFolders(const std::string& path, mode_t mode)
{
    if (isDirectory(path))
        return;
    const std::string parent = parentFolder(path);
    if (parent != path && !parent.empty())
        makeFolders(parent, 0755);
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        throwSystemError(errno, "cannot create folder", path);
    if (!isDirectory(path))
        throwSystemError(ENOTDIR, "cannot create folder", path);
}

} // namespace qv
