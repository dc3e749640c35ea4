#pragma once

#include <cstdint>
#include <vector>

// How Qt 6.4's smooth scaling samples the source along each side of a
// picture, worked out anew for scaledOnThisThread().
namespace qv::smoothscale {

// Qt's weights: a step between neighbours in 256ths, a run's in 16384ths.
inline constexpr std::uint32_t blendOne = 256;
inline constexpr int runBits = 14;

// How one target pixel samples the source along one side. Scaling up: the
// pixel `first`, blended with the next by `weight` (none when 0). Scaling
// down: a run from `first` of `weight` for the first pixel, then `whole`
// pixels of the side's full weight, then one of `lastWeight`; the weights
// add up to 1 << runBits.
struct Sample {
    int first = 0;
    std::uint32_t weight = 0;
    int whole = 0;
    std::uint32_t lastWeight = 0;
};

// A side's samples, one for each target pixel: scaled up when the target is
// as long as the source or longer, with `full` the weight of a whole source
// pixel when scaled down.
struct Side {
    bool up = false;
    std::uint32_t full = 0;
    std::vector<Sample> samples;
};

[[nodiscard]] Side sampling(int source, int target);

// Whether every pixel the side samples lies within the source.
[[nodiscard]] bool withinSource(const Side& side, int source);

// Calls visit(k, weight) for each pixel of a run, k counted from its first.
template <typename Visit>
void eachOfRun(const Sample& s, std::uint32_t full, Visit visit)
{
    visit(0, s.weight);
    for (int k = 1; k <= s.whole; ++k)
        visit(k, full);
    visit(s.whole + 1, s.lastWeight);
}

} // namespace qv::smoothscale
