#pragma once

#include <vector>

namespace qv {

struct BoundarySaliency;
struct RegionGraph;
class SharpEdges;

// The subject as the regions of a picture say it: the group of salient
// regions that stands out most, or all of them together, each group's rim
// peeled where no sharp edge bounds it, its small holes filled.
struct SubjectCandidate {
    std::vector<bool> regions; // per region of the graph
    // How far it is all that draws the eye. For one group, its share of what
    // all salient groups weigh, each by saliency times area times the square
    // of its outline's share along sharp edges; for all of them together,
    // the share of the rest of the picture that is surely background.
    double share = 0;
    // Several like things together rather than one.
    bool severalThings = false;
    // What it was cut away from, per region: what it stands on. Empty for a
    // candidate that stands free.
    std::vector<bool> support;

    // The main group, all groups together where there are several, the main
    // group without what it stands on where the frame holds a support below
    // it, and, where it stands free, without the surface it rises from; none
    // when nothing stands out.
    [[nodiscard]] static std::vector<SubjectCandidate> of(const RegionGraph& graph,
                                                          const BoundarySaliency& saliency, const SharpEdges& edges);
    [[nodiscard]] bool empty() const;
};

} // namespace qv
