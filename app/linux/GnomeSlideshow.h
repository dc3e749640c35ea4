#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The picture a GNOME slideshow document (a dynamic wallpaper) shows at local
// time `now`: the slides repeat from the document's start time, and during a
// transition the slide it comes from is shown. Nothing when the document
// names no picture; its first picture when the times cannot be read.
// `utcOffset` is the local zone's offset in seconds at `now`.
[[nodiscard]] std::optional<std::string> slideshowPicture(std::string_view xml, double now, double utcOffset);

} // namespace qv
