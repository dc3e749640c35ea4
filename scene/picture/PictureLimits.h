#pragma once

#include <cstdint>

// What decoding one picture may cost. Shared by the application and the
// picture helper that decodes for it.
namespace qv::PictureLimits {

// The most pixels a picture may declare: the 200-megapixel photo of a phone
// or a camera is taken, a few hundred bytes that claim a gigapixel are not.
inline constexpr int64_t maxPixels = 250'000'000;
// The most memory one decode may hold: what the decoder keeps while it works
// and the picture it gives. The helper's address space is capped at this much
// beyond what its program takes before it decodes.
inline constexpr int64_t maxDecodeBytes = int64_t(1) << 30;
// The most processor time one decode may take, in seconds: several times
// what the largest picture taken needs on a slow machine.
inline constexpr int maxDecodeSeconds = 20;
// Reading the headers alone takes far less; the check of a chosen picture
// waits for it.
inline constexpr int maxHeaderSeconds = 2;

} // namespace qv::PictureLimits
