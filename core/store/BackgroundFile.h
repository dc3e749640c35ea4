/*
 * Holds the appearance settings as plain values and declares the conversions between their enums
 * and the stored words. Only the mode has a value from the start; the other settings stay unset
 * until given one.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The enumerators count from 0 and index the word tables in BackgroundFile.cpp, so adding or
// moving one means changing its table too.
enum class GlassLevel { clear, balanced, frosted };
enum class SaverLayout { classic, lyrics, queue };

// The appearance settings kept in background.json.
struct BackgroundFile {
    enum class Mode { desktop, image, daily, black };

    Mode mode = Mode::desktop;
    std::optional<std::string> imagePath;
    std::optional<std::string> desktopLive;
    std::optional<GlassLevel> glass;
    std::optional<SaverLayout> layout;
    std::optional<bool> depth;
    std::optional<bool> ownClock;
    std::optional<std::string> clockFont;
    std::optional<double> clockWeight;

    // An unset optional differs from one that holds false.
    bool operator==(const BackgroundFile&) const = default;
};

[[nodiscard]] std::string_view rawValue(BackgroundFile::Mode mode);
[[nodiscard]] std::string_view rawValue(GlassLevel level);
[[nodiscard]] std::string_view rawValue(SaverLayout layout);
[[nodiscard]] std::optional<BackgroundFile::Mode> modeFromRaw(std::string_view raw);
[[nodiscard]] std::optional<GlassLevel> glassFromRaw(std::string_view raw);
[[nodiscard]] std::optional<SaverLayout> layoutFromRaw(std::string_view raw);

} // namespace qv
