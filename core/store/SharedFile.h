#pragma once

#include "core/store/AtomicWrite.h"
#include "core/sys/Files.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A file that people and other programs write too, with no lock they would
// honour: an editor saves by renaming a new file over it, or by truncating
// it and writing it again in place, at any moment. A change is made from one
// version read whole, and lands only while the file still is that version.

struct FileVersion {
    std::optional<std::string> bytes; // nothing: there is no file
    std::optional<FileStamp> stamp;

    bool operator==(const FileVersion&) const = default;
};

// How a file is written again so that it stays what it was: its mode and
// owner, or the defaults for a file that does not exist yet.
struct FileKeeping {
    AtomicWriteOptions options;
    std::optional<FileOwner> owner;
};
[[nodiscard]] FileKeeping keepingOf(const std::string& path);

// The file as it is now, read through one descriptor. Throws std::system_error
// as readWholeFile does for every failure but a missing file.
[[nodiscard]] FileVersion readVersion(const std::string& path);

// Puts the bytes in place of the file at `path` (no link: the caller resolves
// those) while it is still `base`: false, with the file left as it is, when it
// no longer is, and the caller starts over from a new read. The new file is
// written and flushed first; then nobody may open the file for writing (a
// read lease) while it is read a last time and swapped with the new one, and
// what the swap took out must be the version read, else it is put back. Where
// the file system cannot swap, the last read comes right before a plain
// rename, and a save landing between the two is lost; where it gives no lease
// to the file's owner, so is a save in place that began before the swap and
// ends after it. Throws std::system_error when the new file cannot be written
// or put in place.
[[nodiscard]] bool replaceVersion(const std::string& path, const FileVersion& base, std::string_view bytes,
                                  AtomicWriteOptions options = {}, std::optional<FileOwner> owner = std::nullopt);

// Whether someone has the file open for writing, as an editor saving in place
// has until its last byte is out. False also where that cannot be told: the
// file system gives no lease, or gives it to the file's owner alone.
[[nodiscard]] bool beingWritten(const std::string& path);

enum class AsideOutcome { moved, changed, nameTaken };

// Renames what stands at `path` to `aside` while the file is still `base`: a
// link is moved itself, never what it leads to. `base` without bytes is a
// file that could not be read, known by its stamp alone. `changed`, with
// nothing moved, when the file is no longer that version or someone opens
// it for writing meanwhile (their save then lands at its place); `nameTaken`
// when something is already called `aside`. Throws std::system_error when
// the rename fails otherwise.
[[nodiscard]] AsideOutcome moveVersionAside(const std::string& path, const FileVersion& base,
                                            const std::string& aside);

} // namespace qv
