#include "core/store/StateFolder.h"
#include "core/store/Wallpaper.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::Background {

namespace {

constexpr std::string_view copyPrefix = "wallpaper-";

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names of the earlier copies, taken before the new one exists.
std::vector<std::string> earlierCopies(int folder)
{
    std::vector<std::string> names;
    const int listing = ::dup(folder);
    if (listing < 0)
        return names;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing));
    if (!dir) {
        ::close(listing);
        return names;
    }
    ::rewinddir(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(copyPrefix))
            names.emplace_back(name);
    }
    return names;
}

void copyContents(int from, int to, const std::string& source, const std::string& target)
{
    char buffer[65536];
    for (int64_t offset = 0;;) {
        const size_t n = readAt(from, buffer, sizeof buffer, offset, source);
        if (n == 0)
            break;
        writeAll(to, std::string_view(buffer, n), target);
        offset += static_cast<int64_t>(n);
    }
    if (::fsync(to) != 0)
        throwSystemError(errno, "cannot flush", target);
}

// Never replaces an existing entry and never writes through a link of that name.
void copyInto(int folder, const std::string& name, const std::string& source, const std::string& target)
{
    UniqueFd from = openRegularFile(source).fd;
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throwSystemError(errno, "cannot create", target);
    UniqueFd to(fd);
    try {
        copyContents(from.get(), to.get(), source, target);
        to.close();
    } catch (...) {
        ::unlinkat(folder, name.c_str(), 0);
        throw;
    }
}

} // namespace

std::optional<std::string> importImage(const std::string& home, const Clock& clock, const std::string& source)
{
    try {
        makeDir(home);
    } catch (const std::exception&) {
        // Opening the folder below fails too, and says why.
    }
    const std::string stateFolder = dir(home);
    try {
        UniqueFd folder = openFile(stateFolder, O_RDONLY | O_DIRECTORY);
        const std::vector<std::string> older = earlierCopies(folder.get());
        const std::string extension(pathExtension(source).value_or("img"));
        const auto seconds = static_cast<int64_t>(std::trunc(clock.now()));
        const std::string name = fmt::format("{}{}.{}", copyPrefix, seconds, extension);
        const std::string target = joinPath(stateFolder, name);
        copyInto(folder.get(), name, source, target);
        // unlink removes a link itself, never what it points to, and fails on
        // a folder: nothing outside these entries can be lost.
        for (const std::string& old : older)
            ::unlinkat(folder.get(), old.c_str(), 0);
        return target;
    } catch (const std::exception& error) {
        ALog::app.error("Couldn't import the wallpaper: {}", error.what());
        return std::nullopt;
    }
}

} // namespace qv::Background
