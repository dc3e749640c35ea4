#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace qv {

struct BoundarySaliency;
struct RegionGraph;

// GrabCut where the regions leave the outline open: the subject settled
// pixel by pixel, starting from what the regions say or from the subject of
// the frame before.
namespace PixelCut {

// The candidate's outline settled near the regions' one, in `picture` (8-bit
// BGR, the graph's size), whose regions are `side` pixels across: sure
// background where the edges' prior is sure or the picture out of focus,
// sure subject in the candidate's most salient regions. A 0/255 mask: the
// one piece that overlaps the candidate most, or with `severalThings` the
// piece that overlaps each of the candidate's parts most.
[[nodiscard]] cv::Mat refined(const cv::Mat& picture, const RegionGraph& graph, const BoundarySaliency& saliency,
                              const std::vector<bool>& candidate, int side, bool severalThings);

// The subject of a frame that follows closely on one whose subject was
// `before` (0/255 at the picture's size): sure well inside the old outline,
// background well outside it and along the top and side edges, open along
// it. Empty when nothing of it is left.
[[nodiscard]] cv::Mat followed(const cv::Mat& picture, const cv::Mat& before);

} // namespace PixelCut

} // namespace qv
