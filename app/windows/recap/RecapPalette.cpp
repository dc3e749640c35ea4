#include "app/windows/recap/RecapPalette.h"

#include "scene/logic/StatusTint.h"

namespace qv {

namespace {

constexpr double secondaryOpacity = 0.6;
constexpr Rgba deepOrange{0.85, 0.45, 0.0, 1.0};
constexpr Rgba deepGreen{0.11, 0.56, 0.29, 1.0};

} // namespace

RecapPalette recapPalette(bool dark)
{
    if (dark) {
        return {Rgba::black(),
                Rgba::white(),
                Rgba::white(secondaryOpacity),
                Rgba::white(0.16),
                Rgba::white(0.25),
                StatusTint::color(AgentStatus::waiting),
                StatusTint::color(AgentStatus::done)};
    }
    return {Rgba::white(), Rgba::black(0.88),     Rgba::black(secondaryOpacity), Rgba::black(0.12),
            Rgba::black(0.2), deepOrange, deepGreen};
}

} // namespace qv
