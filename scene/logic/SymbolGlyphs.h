#pragma once

#include <string>
#include <string_view>

namespace qv::SymbolGlyphs {

// The icon font the scene draws its symbols with: Google's Material Icons
// from Debian, whose glyphs are reached by ligature names.
inline constexpr std::string_view fontFamily = "Material Icons";
// What stands in for a symbol the table does not know.
inline constexpr std::string_view fallbackGlyph = "auto_awesome";

// The icon font's ligature name for a symbol name of the scene ("sparkle",
// "hand.raised", "checkmark.circle.fill"); the fallback for unknown names.
[[nodiscard]] std::string glyph(std::string_view symbol);

// Whether the table knows the symbol.
[[nodiscard]] bool knows(std::string_view symbol);

} // namespace qv::SymbolGlyphs
