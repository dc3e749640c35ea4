#pragma once

#include "app/model/Recap.h"

// How long the recap card takes to appear and go, and how long it stays.
namespace qv::RecapTiming {

inline constexpr double fadeIn = 0.2;
inline constexpr double fadeOut = 0.15;
// A session that waits for the user keeps the card up longer.
inline constexpr double stay = 20;
inline constexpr double stayWhileWaiting = 45;

// Seconds from showing the card until it closes by itself.
[[nodiscard]] inline double stayFor(const Recap& recap)
{
    return recap.waiting.empty() ? stay : stayWhileWaiting;
}

} // namespace qv::RecapTiming
