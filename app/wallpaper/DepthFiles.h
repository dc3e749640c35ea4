#pragma once

#include <QImage>

#include <functional>
#include <optional>
#include <string>

// What the still and the video preparers share about the files they make in
// the depth folder.
namespace qv::DepthFiles {

// Makes the depth folder, and the state folder around it, private to the
// user, and gives its path. A failure shows when a file is written there.
std::string makeFolder(const std::string& home);

// The first 8 upper-case hexadecimal digits of a newly drawn UUID, for which
// `isFree` holds: every file made gets a new name, so that it never replaces
// one an index entry names. Nothing after a few draws that are all taken.
[[nodiscard]] std::optional<std::string> freshStem(const std::function<bool(const std::string& stem)>& isFree);

// Writes the picture as a PNG file readable by its owner only, whole or not
// at all; false when it cannot.
[[nodiscard]] bool writePng(const QImage& image, const std::string& path);

} // namespace qv::DepthFiles
