#include "scene/qt/pixels/SmoothScaleSampling.h"

#include <algorithm>

namespace qv::smoothscale {

namespace {

constexpr std::int64_t fixedOne = 65536;

// Target pixels sit at the middles of their steps over the source, in 16.16
// fixed point; the edge pixels stand alone.
Side upSide(int source, int target)
{
    Side side{true, 0, std::vector<Sample>(static_cast<size_t>(target))};
    const std::int64_t step = (std::int64_t{source} * fixedOne) / target;
    std::int64_t at = fixedOne / 2 * source / target - fixedOne / 2;
    for (Sample& sample : side.samples) {
        const auto pixel = static_cast<int>(at >> 16);
        sample.first = std::max(0, pixel);
        sample.weight = pixel < 0 || pixel >= source - 1 ? 0 : static_cast<std::uint32_t>((at >> 8) & 0xff);
        at += step;
    }
    return side;
}

// Each target pixel covers its step of the source from the step's start, a
// whole source pixel weighing the target's share of the source, rounded up.
Side downSide(int source, int target)
{
    Side side{false, static_cast<std::uint32_t>(((std::int64_t{target} << runBits) + source - 1) / source),
              std::vector<Sample>(static_cast<size_t>(target))};
    const std::int64_t step = (std::int64_t{source} * fixedOne) / target;
    std::int64_t at = 0;
    for (Sample& sample : side.samples) {
        sample.first = static_cast<int>(at >> 16);
        sample.weight = static_cast<std::uint32_t>(((fixedOne - (at & 0xffff)) * side.full) >> 16);
        const std::uint32_t rest = (1u << runBits) - sample.weight;
        sample.whole = static_cast<int>((rest - 1) / side.full);
        sample.lastWeight = rest - static_cast<std::uint32_t>(sample.whole) * side.full;
        at += step;
    }
    return side;
}

} // namespace

Side sampling(int source, int target) { return target >= source ? upSide(source, target) : downSide(source, target); }

bool withinSource(const Side& side, int source)
{
    return std::all_of(side.samples.begin(), side.samples.end(), [&](const Sample& s) {
        const int last = side.up ? s.first + (s.weight > 0 ? 1 : 0) : s.first + s.whole + 1;
        return s.first >= 0 && last < source;
    });
}

} // namespace qv::smoothscale
