#pragma once

#include <opencv2/imgproc.hpp>

namespace qv {

// The pixels of a 0/255 mask that touch one outside it. Where the mask meets
// the picture's border, the border is outside only when `frameCounts`: a
// measure of the subject's own edges leaves out where the frame cuts it.
[[nodiscard]] inline cv::Mat outlineOf(const cv::Mat& mask, bool frameCounts)
{
    cv::Mat eroded;
    cv::erode(mask, eroded, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
              cv::Scalar(frameCounts ? 0 : 255));
    return mask & ~eroded;
}

} // namespace qv
