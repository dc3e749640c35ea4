#pragma once

namespace qv {

// An sRGB colour with its opacity, each from 0 to 1.
struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    bool operator==(const Rgba&) const = default;

    [[nodiscard]] static constexpr Rgba white(double opacity = 1) { return {1, 1, 1, opacity}; }
    [[nodiscard]] static constexpr Rgba black(double opacity = 1) { return {0, 0, 0, opacity}; }
    // A fully opaque grey whose three components are `level`.
    [[nodiscard]] static constexpr Rgba grey(double level) { return {level, level, level, 1}; }
    [[nodiscard]] static constexpr Rgba clear() { return {0, 0, 0, 0}; }
};

// A colour at a position from 0 to 1 along a gradient.
struct GradientStop {
    Rgba color;
    double location = 0;

    bool operator==(const GradientStop&) const = default;
};

} // namespace qv
