#pragma once

#include "core/sys/Files.h"

#include <optional>
#include <string>

namespace qv {

// An exclusive flock on a lock file, created 0600 when missing and left in
// place; released and closed when the object goes.
class FileLock {
public:
    // Waits as long as another process holds the lock. Nothing when the file
    // cannot be opened or is not a regular file; a failed flock still yields
    // the open file, unlocked.
    [[nodiscard]] static std::optional<FileLock> acquire(const std::string& path);
    // Nothing when the file cannot be opened or another process holds the lock.
    [[nodiscard]] static std::optional<FileLock> tryAcquire(const std::string& path);

    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;
    ~FileLock();

private:
    explicit FileLock(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd;
};

} // namespace qv
