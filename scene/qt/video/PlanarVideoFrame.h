#pragma once

#include "media/PlanarFrame.h"

#include <QImage>
#include <QVideoFrame>

#include <optional>

// A video frame's YUV planes as the processor converts them (media/PlanarFrame),
// for the software renderer's route: Qt's own conversion of a frame into a
// picture runs on OpenGL where it can, and without a graphics card that is a
// processor-side driver shading the whole frame for every picture.
namespace qv::PlanarVideoFrame {

// The planes of a mapped frame; nothing for a frame the processor route does
// not take (RGB frames, turned or mirrored ones, bottom-up rows, layouts it
// does not know).
[[nodiscard]] std::optional<PlanarFrame> planes(const QVideoFrame& mapped);

// Rows [top, top + rows) of the frame as Qt's RGB32 picture, or as their
// luminance (Grayscale8); a null image when they cannot be converted.
[[nodiscard]] QImage colour(PlanarConverter& converter, const PlanarFrame& frame, int top, int rows);
[[nodiscard]] QImage luminance(PlanarConverter& converter, const PlanarFrame& frame, int top, int rows);

} // namespace qv::PlanarVideoFrame
