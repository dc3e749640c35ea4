#include "scene/logic/Artwork.h"

#include "core/text/Unicode.h"
#include "scene/logic/HsbColor.h"

#include <cmath>

namespace qv {

namespace {

constexpr uint32_t hashStart = 7;
constexpr uint32_t hashFactor = 31;
constexpr uint32_t hues = 360;

} // namespace

uint32_t Artwork::hash(std::string_view seed)
{
    uint32_t h = hashStart;
    for (const char32_t v : unicode::scalarValues(seed))
        h = h * hashFactor + static_cast<uint32_t>(v);
    return h;
}

double Artwork::hue(std::string_view seed)
{
    return static_cast<double>(hash(seed) % hues) / hues;
}

double Artwork::secondHue(double hue)
{
    const double shifted = hue + hueStep;
    return shifted - std::floor(shifted);
}

std::array<GradientStop, 2> Artwork::gradient(double hue)
{
    return {{
        {hsbColor(hue, firstSaturation, firstBrightness), 0},
        {hsbColor(secondHue(hue), secondSaturation, secondBrightness), 1},
    }};
}

std::optional<AgentIcon::Picture> Artwork::picture(AgentIcon& icons) const
{
    if (!agent)
        return std::nullopt;
    return icons.image(*agent);
}

} // namespace qv
