#pragma once

namespace cv {
class Mat;
}

namespace qv {

class SharpEdges;

// What a cut leaves open inside a subject: background seen through it, or
// the subject's own smooth inside (the still water in a splash's crown, a
// bird's pale belly) that stood out less than its rim.
namespace SubjectHoles {

// Background seen through a subject is framed by the subject's edges, which
// are sharp; a hole whose outline runs along a sharp edge for less than this
// share of its length is the subject's inside.
constexpr double mostSharpInside = 0.5;

// `subject` (0/255, of the picture `edges` were found in) with its smooth
// inside filled. Only in a subject standing free in the picture: one the
// frame cuts, like a ribbon running out of it, may enclose anything, and
// keeps its holes.
[[nodiscard]] cv::Mat withSmoothInsideFilled(const cv::Mat& subject, const SharpEdges& edges);

} // namespace SubjectHoles

} // namespace qv
