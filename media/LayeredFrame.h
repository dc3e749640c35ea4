#pragma once

#include "media/Orientation.h"
#include "media/RgbaFrame.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The layered movie of a video wallpaper: an opaque H.264 video whose frames
// are twice as tall as the picture. Players of the day blend no alpha of a
// video's own, so the subject's alpha travels as a grey picture:
//
//   rows 0 .. H-1    the picture, upright, W x H
//   rows H .. 2H-1   its subject mask as grey: every channel of a pixel holds
//                    the mask's alpha at the same point of the picture
//                    (255 subject, 0 none), so the luminance is the alpha and
//                    the colour is neutral
//
// The cut-out is the picture where the subject is, so a player rebuilds it at
// picture point (u, v) in [0, 1]^2 from the frame's texture as
//
//   rgb   = frame(u, v / 2).rgb
//   alpha = frame(u, 0.5 + v / 2).r
//
// W and H are even: in yuv420p no 2 x 2 block of colour spans the seam.
namespace qv::LayeredFrame {

// Where the halves start in the frame's texture coordinates, and how tall
// each is.
inline constexpr double pictureTop = 0.0;
inline constexpr double matteTop = 0.5;
inline constexpr double halfHeight = 0.5;

// File names in the depth folder; both files of one run share the stem.
inline constexpr std::string_view moviePrefix = "layered-";
inline constexpr std::string_view movieExtension = ".mp4";
inline constexpr std::string_view mattePrefix = "matte-";
inline constexpr std::string_view matteExtension = ".png";

[[nodiscard]] std::string movieName(std::string_view stem);
[[nodiscard]] std::string matteName(std::string_view stem);

// The frame size for a picture of `picture`.
[[nodiscard]] FrameSize frameSize(FrameSize picture);
// The picture size within a frame of `frame`; nothing useful for an odd height.
[[nodiscard]] FrameSize pictureSize(FrameSize frame);

// The packed frame of a picture and its mask (one byte a pixel, rows of the
// picture's width, 0 to 255); the picture's own alpha is dropped, the frame
// opaque. Its time is the picture's.
[[nodiscard]] RgbaFrame pack(const RgbaFrame& picture, std::span<const uint8_t> alpha);

// The cut-out a player draws from a packed frame: the top half's colour with
// the bottom half's red as alpha, unpremultiplied.
[[nodiscard]] RgbaFrame unpack(const RgbaFrame& frame);

} // namespace qv::LayeredFrame
