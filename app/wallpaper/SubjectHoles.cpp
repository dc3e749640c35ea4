#include "app/wallpaper/SubjectHoles.h"

#include "app/wallpaper/SharpEdges.h"

#include <opencv2/imgproc.hpp>

#include <climits>
#include <vector>

namespace qv::SubjectHoles {

namespace {

bool touchesFrame(const cv::Mat& mask)
{
    return cv::countNonZero(mask.row(0)) + cv::countNonZero(mask.row(mask.rows - 1)) +
               cv::countNonZero(mask.col(0)) + cv::countNonZero(mask.col(mask.cols - 1)) >
           0;
}

} // namespace

cv::Mat withSmoothInsideFilled(const cv::Mat& subject, const SharpEdges& edges)
{
    cv::Mat filled = subject.clone();
    if (subject.empty() || touchesFrame(subject))
        return filled;
    std::vector<std::vector<cv::Point>> outlines;
    std::vector<cv::Vec4i> nesting;
    cv::findContours(subject.clone(), outlines, nesting, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    for (size_t i = 0; i < outlines.size(); ++i) {
        // Outlines with a parent are those of holes.
        if (nesting[i][3] < 0)
            continue;
        const cv::Rect part = SharpEdges::partAround(cv::boundingRect(outlines[i]), subject.size());
        cv::Mat hole = cv::Mat::zeros(part.size(), CV_8U);
        cv::drawContours(hole, outlines, static_cast<int>(i), cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(),
                         INT_MAX, -part.tl());
        hole &= ~subject(part);
        if (cv::countNonZero(hole) > 0 && edges.alongOutlineOfPart(hole, part.tl()) < mostSharpInside)
            filled(part) |= hole;
    }
    return filled;
}

} // namespace qv::SubjectHoles
