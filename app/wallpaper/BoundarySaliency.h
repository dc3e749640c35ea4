#pragma once

#include "app/wallpaper/RegionGraph.h"

#include <optional>
#include <vector>

namespace qv {

// How likely each region of a picture is its subject, with the picture's
// edges as the prior for the background: a region that reaches the edges
// cheaply (through regions of much its own colour) and along much of them is
// background, like sky, ground, water or a backdrop, whatever its colour, and
// so is a region of a colour seen along the edges. A subject stands apart
// from the edges: a change of colour all round it. Of what is not background,
// what is left, where it is in focus, is the subject; both are then made to
// agree between neighbours of like colour.
struct BoundarySaliency {
    // A region at least this salient is a subject's.
    static constexpr double salient = 0.5;
    // A region with less than this share of its pixels near a sharp edge is
    // out of focus.
    static constexpr double blurred = 0.15;

    std::vector<double> background; // per region, from 0 to 1
    std::vector<double> subject;    // per region, from 0 to 1
    // Per region, how much of the picture's edges has its colour, from 0 to
    // 1 (the background's colour).
    std::vector<double> edgeColour;
    // Per region, the share of its pixels near a sharp edge.
    std::vector<double> focus;
    // Per region, its length in pixels along the picture's edges that counts
    // for the background's colours.
    std::vector<double> alongEdges;

    // `inFocus`: 255 where the picture is sharp, at the graph's size.
    [[nodiscard]] static BoundarySaliency of(const RegionGraph& graph, const cv::Mat& inFocus);

    // The same question asked of focus alone, for a picture a good part of
    // which is out of focus: what is sharp is the subject, what is blurred
    // the background, whatever the picture's edges hold (a face or a cat cut
    // off by the frame), and the edges' colours mark the background only
    // where the edges are in focus. Nothing when too little of the picture
    // is blurred for focus to tell.
    // `onEdges`: 255 on the picture's sharp edges.
    [[nodiscard]] std::optional<BoundarySaliency> byFocus(const RegionGraph& graph, const cv::Mat& onEdges) const;
};

} // namespace qv
