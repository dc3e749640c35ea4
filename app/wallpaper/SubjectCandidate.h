#pragma once

#include <vector>

namespace qv {

struct BoundarySaliency;
struct RegionGraph;
class SharpEdges;

// The subject as the regions of a picture say it: the group of salient
// regions that stands out most, its rim peeled where no sharp edge bounds
// it, its small holes filled.
struct SubjectCandidate {
    std::vector<bool> regions; // per region of the graph; all false when none stands out
    // Its share of what all salient groups weigh, each by saliency times
    // area times the square of its outline's share along sharp edges.
    double share = 0;

    [[nodiscard]] static SubjectCandidate of(const RegionGraph& graph, const BoundarySaliency& saliency,
                                             const SharpEdges& edges);
    [[nodiscard]] bool empty() const;
};

} // namespace qv
