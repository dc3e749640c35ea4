#include "hook/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>

namespace qv {

namespace {

std::optional<UniqueFd> openLockFile(const std::string& path)
{
    try {
        return openFile(path, O_RDWR | O_CREAT | O_NOCTTY, 0600);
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
