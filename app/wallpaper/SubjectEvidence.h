#pragma once

#include "app/wallpaper/SubjectShape.h"

#include <vector>

namespace cv {
class Mat;
}

namespace qv {

struct BoundarySaliency;
struct RegionGraph;
class SharpEdges;

// What speaks for a candidate being the picture's subject, cue by cue. A
// cut-out of background is worse than none, so every cue must agree; the
// confidence is the weakest cue's margin over what it needs.
struct SubjectEvidence {
    // Mean saliency of the candidate's regions less that of the rest.
    double saliencyGap = 0;
    // How far the candidate is all that draws the eye (SubjectCandidate's
    // share): one main part, or several like things on a backdrop, not one of
    // many things that draw the eye as much. Set by whoever weighed them.
    double mainShare = 0;
    // The share of the candidate's area whose colour is not one met along
    // the picture's edges.
    double colourApart = 0;
    // The share of the candidate's outline across which the colour changes,
    // and its reach from side to side.
    SubjectShape shape;
    // The share of its outline that runs along a sharp edge of the picture:
    // a subject is in focus, the blurred shapes behind it are not.
    double sharpOutline = 0;
    // The share of its outline that is the picture's border: a subject
    // stands in the picture, and the frame cuts little of it off.
    double edgeContact = 0;
    // How far its extent is a band across the picture rather than a thing
    // standing in it: its width's share of the picture's, when its height's
    // share is less than 0.6 of that; 0 otherwise. A glow along the horizon,
    // a shore or a row of hills is such a band.
    double band = 0;
    // How far it has a body rather than being a stroke: the width of the
    // widest disc its largest piece holds, as a share of that piece's length.
    // A swept ribbon of an abstract wallpaper, or a strap, runs out of the
    // frame and is everywhere thin; a thing the frame cuts off is thick
    // somewhere (a body, a head, a blossom) for its length. Asked only of
    // what the frame cuts: a slender thing seen whole is one.
    double thickness = 0;
    // How well the outline found pixel by pixel agrees with the one made of
    // regions (intersection over union).
    double agreement = 0;

    static constexpr double leastSaliencyGap = 0.35;
    static constexpr double leastMainShare = 0.8;
    static constexpr double leastColourApart = 0.6;
    static constexpr double leastOutlineOnEdges = 0.7;
    static constexpr double mostSpanning = 0.25;
    static constexpr double leastSharpOutline = 0.78;
    static constexpr double mostEdgeContact = 0.15;
    static constexpr double mostBand = 0.6;
    static constexpr double leastAgreement = 0.3;
    static constexpr double leastThickness = 0.15;

    // `part` marks the candidate's regions; `refined` is its mask as the
    // pixel-level cut found it (0/255 at the graph's size).
    [[nodiscard]] static SubjectEvidence of(const cv::Mat& picture, const RegionGraph& graph,
                                            const BoundarySaliency& saliency, const SharpEdges& edges,
                                            const std::vector<bool>& part,
                                            const cv::Mat& refined);

    // The weakest cue's margin: 0 where it just meets what it needs, up to 1.
    [[nodiscard]] double confidence() const;
    // A cut-out is made only when every cue clears what it needs by this much.
    static constexpr double leastConfidence = 0.05;
    [[nodiscard]] bool isSubject() const { return confidence() >= leastConfidence; }
};

} // namespace qv
