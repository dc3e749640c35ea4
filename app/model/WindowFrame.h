#pragma once

#include <QList>
#include <QRect>

#include <optional>
#include <string>

namespace qv {

class UserDefaults;

// A window's frame kept in the user-defaults file under the window's
// autosave name, as {"x", "y", "width", "height"} in the desktop's pixels.
namespace WindowFrame {

// The saved frame; nothing when none is saved or the entry is damaged.
[[nodiscard]] std::optional<QRect> saved(const UserDefaults& defaults, const std::string& name);
void save(UserDefaults& defaults, const std::string& name, const QRect& frame);
// Whether the frame lies whole on one of the screens: a frame saved on a
// screen that is gone, or larger now, is not restored.
[[nodiscard]] bool fits(const QRect& frame, const QList<QRect>& screens);

} // namespace WindowFrame
} // namespace qv
