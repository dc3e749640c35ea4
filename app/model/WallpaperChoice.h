#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string>

// What the settings page's file dialog for the user's own wallpaper needs,
// and the test a chosen file passes before it is imported.
namespace qv::WallpaperChoice {

[[nodiscard]] QString title();
// Pictures and videos together first, then pictures alone and videos alone.
[[nodiscard]] QStringList nameFilters();
// The user's pictures folder, else the home folder.
[[nodiscard]] QUrl startFolder();

// The local file a dialog's answer names, given as a file URL or a plain
// absolute path; nothing for anything else.
[[nodiscard]] std::optional<std::string> localPath(const QString& chosen);

// Whether the file decodes as a picture, as far as this machine's image
// formats go.
[[nodiscard]] bool opensAsPicture(const std::string& path);

} // namespace qv::WallpaperChoice
