#pragma once

#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qv {

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd();

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] explicit operator bool() const { return m_fd >= 0; }
    int release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now and reports a failed close, which can mean lost data on write.
    void close();

private:
    int m_fd = -1;
};

// What tells one version of a file from the next: the kernel's coarse
// modification times alone can hide a second write in the same tick.
struct FileStamp {
    int64_t modifiedNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;

    bool operator==(const FileStamp&) const = default;

    [[nodiscard]] double modifiedSeconds() const { return static_cast<double>(modifiedNs) / 1e9; }
};

// Nothing when the path cannot be examined (as a rule, it does not exist).
[[nodiscard]] std::optional<FileStamp> fileStamp(const std::string& path);
// The stamp of an open file. Throws std::system_error naming the path.
[[nodiscard]] FileStamp fileStamp(int fd, const std::string& pathForErrors);

[[nodiscard]] bool pathExists(const std::string& path);

// The names in a folder, hidden ones included ("." and ".." left out), in the
// order the file system gives them; nothing when the folder cannot be listed.
[[nodiscard]] std::optional<std::vector<std::string>> folderEntries(const std::string& path);
[[nodiscard]] bool isDirectory(const std::string& path);
// Whether the path leads, through any links, to a regular file: not a folder,
// a FIFO or a device, whose opening or reading can block for good or never end.
[[nodiscard]] bool isRegularFile(const std::string& path);
// What a path leads to through any links. Only a regular file holds a
// document: a folder, a FIFO or a device is never read or written as one.
enum class FileKind { regular, folder, fifo, device, socket };
// Nothing when the path cannot be examined (as a rule, it does not exist).
[[nodiscard]] std::optional<FileKind> fileKind(const std::string& path);
// "a regular file", "a folder", "a FIFO", "a device", "a socket".
[[nodiscard]] std::string_view describe(FileKind kind);
// Renames `from` to `to` unless something is already called `to`: false
// then, and both stay as they were. Throws std::system_error naming the path
// and the cause for any other failure.
[[nodiscard]] bool renameWithoutReplacing(const std::string& from, const std::string& to);

// Throws std::system_error naming the path and the cause.
[[nodiscard]] UniqueFd openFile(const std::string& path, int flags, mode_t mode = 0);

// What a symbolic link holds; nothing when the path is no link or cannot be read.
[[nodiscard]] std::optional<std::string> readLink(const std::string& path);
// The path a link leads to, through every link in a row; the path itself when
// it is no link. A file written there keeps the user's links to it. Throws
// std::system_error (ELOOP) for links that go round in a circle.
[[nodiscard]] std::string linkTarget(std::string path);

// A file that anyone could have replaced (someone else's record, a document of
// the state folder, a lock file), opened with its size. Opened without
// blocking and refused unless it is a regular file, so that a FIFO or a device
// in its place can neither stall nor flood the reader. Throws
// std::system_error naming the path and the cause.
struct RegularFile {
    UniqueFd fd;
    uint64_t size = 0;
};
[[nodiscard]] RegularFile openRegularFile(const std::string& path, int flags = O_RDONLY, mode_t mode = 0);

// Far above anything a document of ours or a record of the agents holds, yet
// small enough that reading it whole cannot exhaust memory.
inline constexpr uint64_t documentSizeLimit = uint64_t{64} << 20;

// The whole of a regular file, opened as openRegularFile does. Throws
// std::system_error when it cannot be read or holds more than `limit` bytes.
[[nodiscard]] std::string readWholeFile(const std::string& path, uint64_t limit = documentSizeLimit);
[[nodiscard]] std::string readWholeFile(const RegularFile& file, const std::string& path,
                                        uint64_t limit = documentSizeLimit);

// A file the kernel makes up as it is read (/proc, /sys/fs/cgroup): read front
// to back with one growing buffer, since each read at an offset makes the
// whole text anew. Nothing when it cannot be opened or read, as when the
// process it describes has gone, or when it holds more than `limit` bytes.
[[nodiscard]] std::optional<std::string> readKernelFile(const std::string& path, size_t limit = documentSizeLimit);

// One of those files that the kernel makes whole at each read, as a single
// record (a process's stat, status or cgroup, a cgroup's events): a read that
// leaves room in the buffer has given all of it, so no second read looks for
// the end. Not for listings (cgroup.procs, mounts), which come a page at a time.
[[nodiscard]] std::optional<std::string> readKernelRecord(const std::string& path);

// Reads until the buffer is full or the file ends; retries after signals.
size_t readAt(int fd, char* buffer, size_t size, int64_t offset, const std::string& pathForErrors);
void writeAll(int fd, std::string_view bytes, const std::string& pathForErrors);

[[noreturn]] void throwSystemError(int error, std::string_view what, const std::string& path);

// path + "/" + name, without doubling a slash.
[[nodiscard]] std::string joinPath(std::string_view folder, std::string_view name);

// The extension of the path's last component, letter case kept: what follows
// its last dot. Nothing when there is no dot, the only dot starts the name
// (".zshrc") or nothing follows it.
[[nodiscard]] std::optional<std::string_view> pathExtension(std::string_view path);

// The last component of a path, trailing slashes ignored: "app" for
// "/work/app/", "/" for the root, the empty text for the empty path.
[[nodiscard]] std::string lastPathComponent(std::string_view path);

// The folder part of a path: "." when there is none, "/" for the root's entries.
[[nodiscard]] std::string parentFolder(const std::string& path);

// Whether `path` names something below `folder` by its text alone: it starts
// with the folder and a slash, and no component after that is empty, "." or
// "..", so it cannot climb back out.
[[nodiscard]] bool isBeneath(std::string_view path, std::string_view folder);

} // namespace qv
