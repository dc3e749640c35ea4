#pragma once

// The light band that sweeps across a progress bar while an agent works and
// no progress is known. Its place comes from the clock alone, so every band
// on screen moves in step, whenever it appeared.
namespace qv::Shimmer {

// One sweep, in seconds.
inline constexpr double period = 2.4;
// The band's width and the distance it travels, as fractions of the bar's width.
inline constexpr double bandFraction = 0.3;
inline constexpr double travelFraction = 1.6;
// The band's middle: white at this opacity between two clear ends.
inline constexpr double peakOpacity = 0.85;
// The band is redrawn at most 30 times a second.
inline constexpr int frameIntervalMs = 33;

// How far the sweep has come at `date` (seconds since 1970): from 0 up to,
// not including, 1. Dates before the reference date sweep the same way.
[[nodiscard]] double phase(double date);

// Where the band's leading edge lies in a bar `width` wide at `date`: from
// 0.3 width before the bar's leading edge to 1.3 width beyond it.
[[nodiscard]] double bandOffset(double width, double date);

// How many steps of `interval` seconds from `date` the next one to draw may
// wait for: 1 while the band crosses the bar; past the bar's end, where it
// stays until the next sweep begins, the first step from that beginning on.
// The steps passed over would show no band in any bar, whatever its width.
[[nodiscard]] int stepsToWait(double date, double interval);

} // namespace qv::Shimmer
