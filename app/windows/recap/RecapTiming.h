#pragma once

#include "app/model/Recap.h"

// How long the recap card takes to appear and go, and how long it stays.
namespace qv::RecapTiming {

inline constexpr double fadeIn = 0.2;
inline constexpr double fadeOut = 0.15;
// A session that waits for the user keeps the card up longer.
inline constexpr double stay = 20;
inline constexpr double stayWhileWaiting = 45;

// How long the application may be without the focus before the card takes
// it that the user turned to another application. Handing the focus from one
// window of ours to another, the card included, leaves a moment with none:
// Wayland compositors such as GNOME's take tens of milliseconds over it. Qt's
// own X11 platform waits as long before it reports such a moment.
inline constexpr double focusSettles = 0.4;

// Seconds from showing the card until it closes by itself.
[[nodiscard]] inline double stayFor(const Recap& recap)
{
    return recap.waiting.empty() ? stay : stayWhileWaiting;
}

} // namespace qv::RecapTiming
