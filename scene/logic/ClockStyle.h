#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qv {

// `default_` is the plain system design ("default" is a C++ keyword).
enum class FontDesign { default_, serif, rounded, monospaced };
enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// Font weights on the 100 to 900 scale: a weight belongs to the first band
// whose upper edge lies above it; each band's lower edge belongs to it.
struct WeightBand {
    double below = 0;
    FontWeight weight = FontWeight::regular;
};

inline constexpr std::array<WeightBand, 8> weightBands{{
    {250, FontWeight::ultraLight},
    {350, FontWeight::thin},
    {450, FontWeight::light},
    {550, FontWeight::regular},
    {650, FontWeight::medium},
    {750, FontWeight::semibold},
    {850, FontWeight::bold},
    {950, FontWeight::heavy},
}};
// Above every band.
inline constexpr FontWeight heaviestWeight = FontWeight::black;
// What the lock screen's clock uses when no weight is known.
inline constexpr FontWeight defaultClockWeight = FontWeight::semibold;
// The font name that stands for the lock screen's default clock face.
inline constexpr std::string_view defaultClockFont = "soft";

// The big clock's digits, from the clock font and weight that the appearance
// document mirrors from the lock screen.
struct ClockStyle {
    FontDesign design = FontDesign::rounded;
    FontWeight weight = FontWeight::bold;

    bool operator==(const ClockStyle&) const = default;

    [[nodiscard]] static ClockStyle make(const std::optional<std::string_view>& font,
                                         const std::optional<double>& weight);
};

[[nodiscard]] FontDesign clockDesign(const std::optional<std::string_view>& font);
[[nodiscard]] FontWeight clockWeight(const std::optional<double>& weight);

// The weight on the 100 (ultraLight) to 900 (black) scale that font
// libraries take.
[[nodiscard]] int numericWeight(FontWeight weight);

} // namespace qv
