#pragma once

// The timing curves of the scene's short transitions, as fractions of the
// way from the old value to the new one.
namespace qv::Easing {

// The ease-in-out curve, cubic Bézier (0.42, 0) (0.58, 1): 0 at 0, 1 at 1,
// slow at both ends. x is clamped to [0, 1].
[[nodiscard]] double easeInOut(double x);

// A spring released at rest from 0 towards 1, `seconds` after its release:
// `response` is its period in seconds and `damping` its damping fraction
// (1 is critically damped, below 1 overshoots a little). 0 before the
// release.
[[nodiscard]] double spring(double seconds, double response, double damping);

} // namespace qv::Easing
