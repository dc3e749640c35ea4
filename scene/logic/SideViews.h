#pragma once

// The two small views that only the side layouts use besides their columns.
namespace qv {

// The session title of the side layouts, drawn by the player column and, when
// it goes behind the wallpaper's subject, by the scene at the column's frame.
namespace SideTitle {
// Base lengths, times s.
inline constexpr double size = 30;
inline constexpr double shadowRadius = 6;
inline constexpr double shadowOffsetY = 1;
inline constexpr int maximumLines = 2;
inline constexpr double shadowOpacity = 0.35;
} // namespace SideTitle

// The small time and date in the top trailing corner, with the big clock's
// texts (LockClock::timeText and LockClock::dateText), redrawn every minute.
// It takes no clicks.
namespace CornerClock {
// Base lengths, times s.
inline constexpr double spacing = 10; // between the time and the date, on their first baseline
inline constexpr double timeSize = 19;
inline constexpr double dateSize = 17;
inline constexpr double shadowRadius = 4;
// Opacities of white (black for the shadow).
inline constexpr double dateOpacity = 0.85;
inline constexpr double shadowOpacity = 0.3;
} // namespace CornerClock

} // namespace qv
