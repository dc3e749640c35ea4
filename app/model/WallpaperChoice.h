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

// The local file a dialog's answer or a desktop's setting names, given as a
// file URL or a plain absolute path; nothing for anything else.
[[nodiscard]] std::optional<std::string> localPath(const QString& chosen);

// What keeps the file from being taken as a picture, judged from its headers
// alone (the scene decodes it later, off the main thread): nothing when it
// can be taken, else the text shown under the picker. `name` is the name the
// user knows it by.
[[nodiscard]] std::optional<QString> pictureProblem(const std::string& path, const QString& name);

} // namespace qv::WallpaperChoice
