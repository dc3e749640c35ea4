#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qv {

struct AtomicWriteOptions {
    // The hook's state file is rebuilt by the next event, and the control file
    // by the next publication at most five seconds on, so they may skip the
    // flush to disk; every other document is flushed before it replaces the old.
    bool sync = true;
    mode_t mode = 0600;
};

// Another program's file keeps its owner and group when we replace it.
struct FileOwner {
    uid_t user = 0;
    gid_t group = 0;
};

// A new version of a file, written in full and flushed beside it under a
// hidden name, ready to take the file's place in one step. Whatever lies under
// the hidden name when it goes is removed: the new version when it never took
// the file's place, the old one when it was swapped in for it.
class PreparedFile {
public:
    // Throws std::system_error naming the file and the cause.
    PreparedFile(const std::string& target, std::string_view bytes, AtomicWriteOptions options = {},
                 std::optional<FileOwner> owner = std::nullopt);
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;
    ~PreparedFile();

    [[nodiscard]] const std::string& path() const { return m_path; }

    // Renames the new version over the target.
    void replace();
    // Puts the new version in place only when there is no file there yet:
    // false, and nothing changes, when there is.
    [[nodiscard]] bool placeIfAbsent();
    // Swaps the new version and the file at the target in one step, so that
    // the hidden name then holds what stood there. False, with nothing
    // changed, where the file system cannot swap.
    [[nodiscard]] bool swap();
    // Leaves whatever the hidden name holds where it is.
    void keep() { m_removeHidden = false; }

private:
    std::string m_target;
    std::string m_path;
    bool m_removeHidden = true;
};

// Writes a temporary file in the same folder and renames it over the target,
// so a reader sees the old document or the new one, never a mixture. Throws
// std::system_error naming the file and the cause; the temporary file is
// removed on failure.
void writeFileAtomically(const std::string& path, std::string_view bytes, AtomicWriteOptions options = {},
                         std::optional<FileOwner> owner = std::nullopt);

// Creates the folder and its missing parents; the last one gets the mode.
// Throws std::system_error when the folder cannot be made.
void makeFolders(const std::string& path, mode_t mode = 0700);

} // namespace qv
