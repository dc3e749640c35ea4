#pragma once

#include "scene/logic/LiquidGlass.h"

#include <optional>
#include <string_view>

// The scene's transitions: what each change of the picture glides with, so
// that every view that draws one takes its timing from here.
namespace qv::SceneMotion {

// An ease-in-out over `seconds`, or a spring whose period is `seconds` and
// whose damping fraction is `damping` (1: no overshoot).
struct Curve {
    enum class Kind { easeInOut, spring };
    Kind kind = Kind::easeInOut;
    double seconds = 0;
    double damping = 1;

    bool operator==(const Curve&) const = default;

    // The way from the old value to the new one, `elapsed` seconds after the
    // change: 0 at the change, 1 once over (a spring may pass 1 on its way).
    [[nodiscard]] double along(double elapsed) const;
    // How long the change runs: a spring until it has come within a
    // thousandth of its target for good.
    [[nodiscard]] double length() const;
};

// The glass surfaces take a new glass level.
inline constexpr Curve glassChange{Curve::Kind::easeInOut, 0.6};
// One layout gives way to another; the side shade comes and goes with it.
inline constexpr Curve layoutChange{Curve::Kind::easeInOut, 0.6};
// Another session is focused, or its stream turns empty or not: the side
// layouts' header row is replaced and the lyrics give way to the narration.
inline constexpr Curve focusChange{Curve::Kind::spring, 0.8, 0.85};
// Another session on the classic card: its header is replaced.
inline constexpr Curve cardChange{Curve::Kind::spring, 0.6, 1.0};
// The up-next list takes a new order.
inline constexpr Curve queueReorder{Curve::Kind::spring, 0.6, 1.0};
// A wallpaper picture replaces another, or goes.
inline constexpr Curve pictureChange{Curve::Kind::easeInOut, 0.8};

// The header that leaves blurs and shrinks while the one that comes grows
// out of a blur: at the start of its way the coming one is this small and
// this blurred (points at scale 1).
inline constexpr double blurReplaceScale = 0.94;
inline constexpr double blurReplaceRadius = 10;

// A named curve: one of the above by its name ("glassChange", ...), or the
// player column's "actionLineChange" and "wideFillChange"; none for another name.
[[nodiscard]] std::optional<Curve> named(std::string_view name);

// The look of a header on its way in (`coming`) or out, at `progress` along
// its curve: opacity, blur radius (points at scale 1) and scale.
struct Replace {
    double opacity = 1;
    double blur = 0;
    double scale = 1;

    bool operator==(const Replace&) const = default;
};
[[nodiscard]] Replace blurReplace(double progress, bool coming);

// A glass surface on its way from one level to another: the weight of the
// regular backdrop over the clear one, the black tint's opacity and the
// frosted veil's share (0 to 1) of its full opacity. Reduce transparency
// draws the same opaque surface at every level, so nothing moves then.
struct GlassMix {
    double regularBackdrop = 0;
    double tintOpacity = 0;
    double veil = 0;

    bool operator==(const GlassMix&) const = default;
};
[[nodiscard]] GlassMix glassMix(const LiquidGlassSurface& from, const LiquidGlassSurface& to, double progress,
                                bool increasedContrast);

} // namespace qv::SceneMotion
