#include "scene/logic/ClockStyle.h"

#include <cmath>
#include <string>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace qv {

namespace {

// Lower-cased by Unicode's rules, not the process's locale: a Turkish locale
// must not turn "SERIF" into "serıf" with a dotless i.
std::string lowercased(std::string_view text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

FontDesign clockDesign(const std::optional<std::string_view>& font)
{
    const std::string name = lowercased(font.value_or(defaultClockFont));
    if (contains(name, "serif") || contains(name, "new york") || contains(name, "ny"))
        return FontDesign::serif;
    if (contains(name, "mono"))
        return FontDesign::monospaced;
    if (name == "soft" || name == "rounded")
        return FontDesign::rounded;
    return FontDesign::default_;
}

FontWeight clockWeight(const std::optional<double>& weight)
{
    // The appearance document cannot hold NaN; if one came, it is no weight.
    if (!weight || std::isnan(*weight))
        return defaultClockWeight;
    for (const WeightBand& band : weightBands) {
        if (*weight < band.below)
            return band.weight;
    }
    return heaviestWeight;
}

ClockStyle ClockStyle::make(const std::optional<std::string_view>& font, const std::optional<double>& weight)
{
    return ClockStyle{clockDesign(font), clockWeight(weight)};
}

int numericWeight(FontWeight weight)
{
    return 100 * (static_cast<int>(weight) + 1);
}

} // namespace qv
