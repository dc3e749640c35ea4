#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv::Depth {

// What the depth cache holds for one wallpaper file.
struct Entry {
    double sourceStamp = 0;            // the file's stamp() when the entry was made
    std::optional<std::string> cutout; // the subject with a transparent background
    std::optional<std::string> video;  // the layered video, for video wallpapers

    bool operator==(const Entry&) const = default;
};

// depth/index.json: wallpaper paths, as the wallpaper resolution gives them,
// to their entries.
using Index = std::map<std::string, Entry>;

[[nodiscard]] std::string encode(const Index& index);
// Nothing when the document is not an object of entries.
[[nodiscard]] std::optional<Index> decode(std::string_view bytes);

// The depth folder in the state folder under `home`.
[[nodiscard]] std::string folder(const std::string& home);

// The stored index, or an empty one when it is missing or damaged.
[[nodiscard]] Index read(const std::string& home);

// Replaces the whole index atomically; failures are logged and otherwise
// ignored.
void write(const std::string& home, const Index& index);

// The file's modification time in seconds since 1970, fraction kept; 0 when
// it cannot be read.
[[nodiscard]] double stamp(const std::string& path);

// The entry for the wallpaper `path` when it was made from the file as it is
// now (its stamp is the file's stamp exactly).
[[nodiscard]] std::optional<Entry> currentEntry(const std::string& home, const std::string& path);

// Records `entry` for the wallpaper `path` in the index as it stands on disk
// now, after a preparation's long work: entries whose wallpaper is gone are
// dropped with their files, and the files of the entry being replaced that
// the new one does not name are removed. The index names its files, but only
// files directly inside the depth folder are ever removed. Records made at
// once by several threads take turns, so that each keeps the others' entries.
void record(const std::string& home, const std::string& path, const Entry& entry);

// The cut-out of the wallpaper `path` when its entry is current and the file
// exists in the depth folder.
[[nodiscard]] std::optional<std::string> cutout(const std::string& home, const std::string& path);

// The layered video of the wallpaper `path` when its entry is current, has a
// cut-out and a video, and the video exists in the depth folder.
[[nodiscard]] std::optional<std::string> layeredVideo(const std::string& home, const std::string& path);

} // namespace qv::Depth
