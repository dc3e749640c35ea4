/*
 * Translates three appearance enums to their stored words and back by position: an enumerator's
 * number is the index of its word in the matching table. Writing indexes the table directly, while
 * reading searches it and gives nothing for an unknown word.
 */
#include "core/store/BackgroundFile.h"

#include <array>

namespace qv {

namespace {

// The order must follow the enumerators in the header. If "image" and "daily" changed places here,
// Mode::image, which is 1, would be written as "daily".
constexpr std::array<std::string_view, 4> modeWords{"desktop", "image", "daily", "black"};
constexpr std::array<std::string_view, 3> glassWords{"clear", "balanced", "frosted"};
constexpr std::array<std::string_view, 3> layoutWords{"classic", "lyrics", "queue"};

template <typename Enum, size_t N>
std::optional<Enum> fromRaw(const std::array<std::string_view, N>& words, std::string_view raw)
{
    for (size_t i = 0; i < N; ++i) {
        // The comparison is exact, so "Daily" gives nothing.
        if (words[i] == raw)
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

} // namespace

std::string_view rawValue(BackgroundFile::Mode mode) { return modeWords[static_cast<size_t>(mode)]; }
std::string_view rawValue(GlassLevel level) { return glassWords[static_cast<size_t>(level)]; }
std::string_view rawValue(SaverLayout layout) { return layoutWords[static_cast<size_t>(layout)]; }

std::optional<BackgroundFile::Mode> modeFromRaw(std::string_view raw)
{
    return fromRaw<BackgroundFile::Mode>(modeWords, raw);
}

std::optional<GlassLevel> glassFromRaw(std::string_view raw)
{
    return fromRaw<GlassLevel>(glassWords, raw);
}

std::optional<SaverLayout> layoutFromRaw(std::string_view raw)
{
    return fromRaw<SaverLayout>(layoutWords, raw);
}

} // namespace qv
