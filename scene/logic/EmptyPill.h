#pragma once

// The small glass capsule the classic layout shows in place of the card when
// no session is focused.
namespace qv::EmptyPill {

inline constexpr const char* symbol = "moon.stars.fill";
inline constexpr const char* text = "No agents running";
// Base lengths, multiplied by the scene scale s.
inline constexpr double spacing = 10;
inline constexpr double fontSize = 15;
inline constexpr double horizontalPadding = 20;
inline constexpr double verticalPadding = 14;
// White at this opacity.
inline constexpr double opacity = 0.8;

} // namespace qv::EmptyPill
