#include "core/store/AtomicWrite.h"

#include "core/sys/Files.h"

#include <cerrno>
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

// Removes the temporary file unless the rename took it.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : m_path(temporaryPattern(target))
    {
        const int fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        if (fd < 0)
            throwSystemError(errno, "cannot create a temporary file for", target);
        m_fd = UniqueFd(fd);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!m_kept)
            ::unlink(m_path.c_str());
    }

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] UniqueFd& fd() { return m_fd; }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    UniqueFd m_fd;
    bool m_kept = false;
};

} // namespace

void writeFileAtomically(const std::string& path, std::string_view bytes, AtomicWriteOptions options,
                         std::optional<FileOwner> owner)
{
    TemporaryFile temporary(path);
    // The owner first: changing it clears set-id bits that the mode may carry.
    if (owner && ::fchown(temporary.fd().get(), owner->user, owner->group) != 0)
        throwSystemError(errno, "cannot set the owner of", temporary.path());
    if (::fchmod(temporary.fd().get(), options.mode) != 0)
        throwSystemError(errno, "cannot set the mode of", temporary.path());
    writeAll(temporary.fd().get(), bytes, temporary.path());
    if (options.sync && ::fsync(temporary.fd().get()) != 0)
        throwSystemError(errno, "cannot flush", temporary.path());
    try {
        temporary.fd().close();
    } catch (const std::system_error& error) {
        throwSystemError(error.code().value(), "cannot close", temporary.path());
    }
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        throwSystemError(errno, "cannot replace", path);
    temporary.keep();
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
