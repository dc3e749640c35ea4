#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qv {

struct AtomicWriteOptions {
    // The hook's state file is rebuilt by the next event, so it may skip the
    // flush to disk; every other document is flushed before it replaces the old.
    bool sync = true;
    mode_t mode = 0600;
};

// Another program's file keeps its owner and group when we replace it.
struct FileOwner {
    uid_t user = 0;
    gid_t group = 0;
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
