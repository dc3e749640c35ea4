#include "core/sys/FolderHandle.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string checked(std::string_view name, const std::string& folder)
{
    if (!isSingleName(name))
        throw std::invalid_argument("not a name of an entry of " + folder + ": " + std::string(name));
    return std::string(name);
}

UniqueFd openAt(int folder, const std::string& name, int flags, mode_t mode, const std::string& pathForErrors)
{
    int fd;
    do {
        fd = ::openat(folder, name.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throwSystemError(errno, "cannot open", pathForErrors);
    return UniqueFd(fd);
}

UniqueFd duplicate(int fd, const std::string& pathForErrors)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        throwSystemError(errno, "cannot use", pathForErrors);
    return UniqueFd(copy);
}

std::string randomSuffix()
{
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    std::string suffix(12, ' ');
    for (char& c : suffix)
        c = letters[pick(generator)];
    return suffix;
}

} // namespace

bool isSingleName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

FolderHandle::FolderHandle(std::string path)
    : m_path(std::move(path)), m_fd(openFile(m_path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW))
{
}

std::string FolderHandle::pathOf(std::string_view name) const
{
    return joinPath(m_path, name);
}

FolderHandle FolderHandle::child(std::string_view name) const
{
    const std::string text = checked(name, m_path);
    return FolderHandle(pathOf(text), openAt(m_fd.get(), text, folderFlags, 0, pathOf(text)));
}

FolderHandle::Kind FolderHandle::kind(std::string_view name) const
{
    const std::string text = checked(name, m_path);
    struct stat info {};
    if (::fstatat(m_fd.get(), text.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return Kind::missing;
        throwSystemError(errno, "cannot examine", pathOf(text));
    }
    if (S_ISREG(info.st_mode))
        return Kind::file;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::other;
}

std::vector<std::string> FolderHandle::names() const
{
    UniqueFd listing = duplicate(m_fd.get(), m_path);
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing.get()));
    if (!dir)
        throwSystemError(errno, "cannot list", m_path);
    (void)listing.release(); // the listing owns it now
    // The copy shares its position with the handle: start from the top.
    ::rewinddir(dir.get());
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    if (errno != 0)
        throwSystemError(errno, "cannot list", m_path);
    return names;
}

void FolderHandle::remove(std::string_view name) const
{
    const std::string text = checked(name, m_path);
    const Kind what = kind(text);
    if (what == Kind::missing)
        return;
    if (what == Kind::folder) {
        // Opened without following links: a link swapped in after the look
        // above fails to open instead of leading elsewhere.
        const FolderHandle inside = child(text);
        for (const std::string& entry : inside.names())
            inside.remove(entry);
    }
    if (::unlinkat(m_fd.get(), text.c_str(), what == Kind::folder ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
        throwSystemError(errno, "cannot remove", pathOf(text));
}

void FolderHandle::rename(std::string_view from, std::string_view to) const
{
    const std::string source = checked(from, m_path);
    const std::string target = checked(to, m_path);
    if (::renameat(m_fd.get(), source.c_str(), m_fd.get(), target.c_str()) != 0)
        throwSystemError(errno, "cannot move " + pathOf(source) + " to", pathOf(target));
}

FolderHandle::TemporaryFile FolderHandle::temporaryFile(std::string_view prefix) const
{
    UniqueFd folder = duplicate(m_fd.get(), m_path);
    for (int attempt = 0;; ++attempt) {
        const std::string name = checked(std::string(prefix) + randomSuffix(), m_path);
        const int fd = ::openat(m_fd.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return TemporaryFile(std::move(folder), name, pathOf(name), UniqueFd(fd));
        if ((errno != EEXIST && errno != EINTR) || attempt == 100)
            throwSystemError(errno, "cannot create a file in", m_path);
    }
}

FolderHandle::TemporaryFile::TemporaryFile(UniqueFd folder, std::string name, std::string path, UniqueFd fd)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_path(std::move(path)), m_fd(std::move(fd))
{
}

FolderHandle::TemporaryFile::~TemporaryFile()
{
    if (m_folder)
        ::unlinkat(m_folder.get(), m_name.c_str(), 0);
}

void FolderHandle::TemporaryFile::write(std::string_view bytes) const
{
    writeAll(m_fd.get(), bytes, m_path);
}

void FolderHandle::TemporaryFile::finish()
{
    if (::fsync(m_fd.get()) != 0)
        throwSystemError(errno, "cannot flush", m_path);
    m_fd.close();
}

void FolderHandle::TemporaryFile::moveTo(std::string_view name)
{
    const std::string target = checked(name, m_path);
    if (::renameat(m_folder.get(), m_name.c_str(), m_folder.get(), target.c_str()) != 0)
        throwSystemError(errno, "cannot move " + m_path + " to", target);
    m_folder = UniqueFd();
}

} // namespace qv
