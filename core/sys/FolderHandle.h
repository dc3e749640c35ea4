#pragma once

#include "core/sys/Files.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A folder opened once and worked on by the names of its entries, so that
// nothing done through it reaches outside: a name is one path component, and
// no symbolic link is followed, neither the folder itself nor any entry.
// Every operation throws std::system_error naming the path and the cause, and
// std::invalid_argument for a name that is not a single component.
class FolderHandle {
public:
    // Refuses a symbolic link and anything that is not a folder.
    explicit FolderHandle(std::string path);

    enum class Kind { missing, file, folder, other }; // other: a link, a pipe, a device, a socket

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] std::string pathOf(std::string_view name) const;

    // What the entry itself is; a link is `other`, whatever it points to.
    [[nodiscard]] Kind kind(std::string_view name) const;
    // Names in the order the file system gives them, "." and ".." left out.
    [[nodiscard]] std::vector<std::string> names() const;

    // Removes a link itself, never what it points to, and a folder with all it
    // holds, descending only into real folders. Nothing when it is missing.
    void remove(std::string_view name) const;
    // Moves an entry over another name, replacing a file or link there.
    void rename(std::string_view from, std::string_view to) const;

    // A file of the folder that is removed when it goes out of scope unless
    // it was moved into place.
    class TemporaryFile {
    public:
        TemporaryFile(const TemporaryFile&) = delete;
        TemporaryFile& operator=(const TemporaryFile&) = delete;
        TemporaryFile(TemporaryFile&& other) noexcept = default;
        TemporaryFile& operator=(TemporaryFile&&) = delete;
        ~TemporaryFile();

        [[nodiscard]] int fd() const { return m_fd.get(); }
        [[nodiscard]] const std::string& path() const { return m_path; }
        void write(std::string_view bytes) const;
        // Flushes and closes the file; it can be read from its path after.
        void finish();
        // Renames it over `name` in its folder; it is no longer removed after.
        void moveTo(std::string_view name);

    private:
        friend class FolderHandle;
        TemporaryFile(UniqueFd folder, std::string name, std::string path, UniqueFd fd);

        UniqueFd m_folder;
        std::string m_name;
        std::string m_path;
        UniqueFd m_fd;
    };

    // A new, empty file whose name starts with `prefix` and no other entry has.
    [[nodiscard]] TemporaryFile temporaryFile(std::string_view prefix) const;

private:
    FolderHandle(std::string path, UniqueFd fd) : m_path(std::move(path)), m_fd(std::move(fd)) {}
    [[nodiscard]] FolderHandle child(std::string_view name) const;

    std::string m_path;
    UniqueFd m_fd;
};

// Whether the text names one entry of a folder: not empty, not "." or "..",
// without a slash or a NUL.
[[nodiscard]] bool isSingleName(std::string_view name);

} // namespace qv
