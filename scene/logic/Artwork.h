#pragma once

#include "scene/logic/AgentIcon.h"
#include "scene/logic/Rgba.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The square cover of a queue row: the agent's picture when there is one,
// else a tile whose colours come from a seed text (the project's name), so
// a project keeps its colour from redraw to redraw and from run to run.
struct Artwork {
    std::string seed;                 // the session's project
    std::string symbol;               // the session's action symbol, drawn on the tile
    double s = 1;                     // the scene scale
    std::optional<std::string> agent; // whose picture replaces the tile

    // Base lengths, times s.
    static constexpr double side = 50;
    static constexpr double pictureCornerRadius = 11;
    static constexpr double tileCornerRadius = 9;
    static constexpr double symbolSize = 20;
    // The picture's border: white, a hairline that s does not scale.
    static constexpr double borderOpacity = 0.14;
    static constexpr double borderWidth = 1;
    static constexpr double symbolOpacity = 0.92;
    // The tile's gradient, top-leading to bottom-trailing: a light tint of the
    // seed's hue to a darker, more saturated neighbour hue.
    static constexpr double firstSaturation = 0.55;
    static constexpr double firstBrightness = 0.8;
    static constexpr double secondSaturation = 0.7;
    static constexpr double secondBrightness = 0.45;
    static constexpr double hueStep = 0.08;

    // 7, then times 31 plus each Unicode scalar value of the seed, wrapping
    // in 32 bits. Ill-formed bytes count as U+FFFD.
    [[nodiscard]] static uint32_t hash(std::string_view seed);
    // (hash mod 360) / 360: one of 360 hues in [0, 1).
    [[nodiscard]] static double hue(std::string_view seed);
    // The fractional part of hue + 0.08.
    [[nodiscard]] static double secondHue(double hue);
    // The two evenly spaced stops of the tile of a hue.
    [[nodiscard]] static std::array<GradientStop, 2> gradient(double hue);

    // The agent's picture, which replaces the tile; nothing shows the tile.
    [[nodiscard]] std::optional<AgentIcon::Picture> picture(AgentIcon& icons) const;
    [[nodiscard]] std::array<GradientStop, 2> gradient() const { return gradient(hue(seed)); }
};

} // namespace qv
