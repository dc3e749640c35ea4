#pragma once

#include <QImage>

namespace qv {

// A soft blur of the picture, close to a Gaussian of the radius (in pixels):
// three box passes over a copy shrunk so that the radius spans a few pixels,
// then scaled back smoothly. Costs about the same at any radius; meant for
// the wallpaper's glass and shade copies, made once per picture and size.
[[nodiscard]] QImage blurred(const QImage& source, double radius);

// Box-blurs in place with the given half-width, `passes` times each way.
void boxBlur(QImage& image, int halfWidth, int passes = 3);

} // namespace qv
