#pragma once

namespace qv {

// The application's icon among its resources: the recap card's, and the
// tray's where the desktop's icon theme has none of ours.
inline constexpr const char* appIconPath = ":/qt/qml/Quorvalent/App/resources/quorvalent.svg";

} // namespace qv
