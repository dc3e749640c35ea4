#include "core/sys/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>

namespace qv {

namespace {

// A FIFO or a device in the lock's place is refused like a file that cannot
// be opened, so that it can never hold the hook up.
std::optional<UniqueFd> openLockFile(const std::string& path)
{
    try {
        return openRegularFile(path, O_RDWR | O_CREAT, 0600).fd;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

int lockFile(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

std::optional<FileLock> FileLock::acquire(const std::string& path)
{
    auto fd = openLockFile(path);
    if (!fd)
        return std::nullopt;
    lockFile(fd->get(), LOCK_EX);
    return FileLock(std::move(*fd));
}

std::optional<FileLock> FileLock::tryAcquire(const std::string& path)
{
    auto fd = openLockFile(path);
    if (!fd || lockFile(fd->get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return FileLock(std::move(*fd));
}

FileLock::~FileLock()
{
    if (m_fd)
        ::flock(m_fd.get(), LOCK_UN);
}

} // namespace qv
