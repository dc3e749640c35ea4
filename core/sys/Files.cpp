#include "core/sys/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qv {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void UniqueFd::close()
{
    const int fd = release();
    // On Linux the descriptor is gone even when close fails; never retry it.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "cannot close file");
}

void throwSystemError(int error, std::string_view what, const std::string& path)
{
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path);
}

namespace {

FileStamp stampOf(const struct stat& info)
{
    return FileStamp{static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                     static_cast<int64_t>(info.st_size), static_cast<uint64_t>(info.st_ino)};
}

} // namespace

std::optional<FileStamp> fileStamp(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

FileStamp fileStamp(int fd, const std::string& pathForErrors)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throwSystemError(errno, "cannot examine", pathForErrors);
    return stampOf(info);
}

std::optional<std::vector<std::string>> folderEntries(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

bool pathExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path)
{
    return fileKind(path) == FileKind::regular;
}

std::optional<FileKind> fileKind(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    if (S_ISREG(info.st_mode))
        return FileKind::regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::folder;
    if (S_ISFIFO(info.st_mode))
        return FileKind::fifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return FileKind::device;
    return FileKind::socket;
}

std::string_view describe(FileKind kind)
{
    switch (kind) {
    case FileKind::regular:
        return "a regular file";
    case FileKind::folder:
        return "a folder";
    case FileKind::fifo:
        return "a FIFO";
    case FileKind::device:
        return "a device";
    case FileKind::socket:
        return "a socket";
    }
    return "a file of an unknown kind";
}

bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // A file system without the flag still refuses to link over a name.
    if (result != 0 && errno == EINVAL) {
        result = ::link(from.c_str(), to.c_str());
        if (result == 0)
            ::unlink(from.c_str());
    }
    if (result == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throwSystemError(errno, "cannot rename " + from + " to", to);
}

UniqueFd openFile(const std::string& path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throwSystemError(errno, "cannot open", path);
    return UniqueFd(fd);
}

size_t readAt(int fd, char* buffer, size_t size, int64_t offset, const std::string& pathForErrors)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwSystemError(errno, "cannot read", pathForErrors);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

RegularFile openRegularFile(const std::string& path, int flags, mode_t mode)
{
    UniqueFd fd = openFile(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throwSystemError(errno, "cannot examine", path);
    if (!S_ISREG(info.st_mode))
        throwSystemError(EINVAL, "not a regular file:", path);
    return RegularFile{std::move(fd), static_cast<uint64_t>(info.st_size)};
}

std::string readWholeFile(const std::string& path, uint64_t limit)
{
    return readWholeFile(openRegularFile(path), path, limit);
}

std::string readWholeFile(const RegularFile& file, const std::string& path, uint64_t limit)
{
    if (file.size > limit)
        throwSystemError(EFBIG, "too large to read:", path);
    // One byte past the size shows whether the file grew after it was
    // examined (or, as files under /proc do, gave no size at all).
    std::string bytes(file.size + 1, '\0');
    size_t done = 0;
    for (;;) {
        done += readAt(file.fd.get(), bytes.data() + done, bytes.size() - done, static_cast<int64_t>(done), path);
        if (done < bytes.size())
            break;
        if (done > limit)
            throwSystemError(EFBIG, "too large to read:", path);
        bytes.resize(std::min<uint64_t>(uint64_t{done} * 2, limit + 1));
    }
    bytes.resize(done);
    return bytes;
}

namespace {

std::optional<std::string> readKernelText(const std::string& path, size_t limit, bool record)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    const UniqueFd file(fd);
    // Most of these texts fit in one page, and one read gives them whole.
    std::string text(4096, '\0');
    size_t done = 0;
    for (;;) {
        const ssize_t n = ::read(file.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
        if (done > limit)
            return std::nullopt;
        if (done < text.size() && record)
            break;
        if (done == text.size())
            text.resize(text.size() * 2);
    }
    text.resize(done);
    return text;
}

} // namespace

std::optional<std::string> readKernelFile(const std::string& path, size_t limit)
{
    return readKernelText(path, limit, false);
}

std::optional<std::string> readKernelRecord(const std::string& path)
{
    return readKernelText(path, documentSizeLimit, true);
}

std::optional<std::string> readLink(const std::string& path)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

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

void writeAll(int fd, std::string_view bytes, const std::string& pathForErrors)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwSystemError(errno, "cannot write", pathForErrors);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string lastPathComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

std::string parentFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool isBeneath(std::string_view path, std::string_view folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder.empty() || path.size() <= folder.size() + 1 || !path.starts_with(folder) || path[folder.size()] != '/')
        return false;
    std::string_view rest = path.substr(folder.size() + 1);
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        rest.remove_prefix(slash + 1);
    }
}

std::optional<std::string_view> pathExtension(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return std::nullopt;
    return name.substr(dot + 1);
}

} // namespace qv
