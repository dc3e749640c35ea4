#pragma once

#include <QImage>

namespace qv {

// A soft blur of the picture, close to a Gaussian of the radius (in pixels):
// three box passes over a copy shrunk so that the radius spans a few pixels,
// then scaled back smoothly. Costs about the same at any radius; meant for
// the wallpaper's glass and shade copies, made once per picture and size.
[[nodiscard]] QImage blurred(const QImage& source, double radius);

// How blurred() works a radius: on a copy shrunk so that one working texel
// spans `shrink` pixels, three box passes of half-width `reach` texels. The
// glass over a playing video blurs its patches the same way on the GPU.
struct BlurSteps {
    double shrink = 1;
    int reach = 1;
};
[[nodiscard]] BlurSteps blurSteps(double radius);

// What blurred() does to a picture of `size` for a radius: the size of the
// copy it blurs and the boxes' half-width; no reach when it leaves the
// picture as it is. Radii of one form blur a picture alike, pixel for pixel.
struct BlurForm {
    QSize working;
    int reach = 0;

    bool operator==(const BlurForm&) const = default;
};
[[nodiscard]] BlurForm blurForm(QSize size, double radius);

// Box-blurs in place with the given half-width, `passes` times each way.
void boxBlur(QImage& image, int halfWidth, int passes = 3);

} // namespace qv
