#include "app/wallpaper/SubjectShape.h"

#include "app/wallpaper/MaskOutline.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>

namespace qv {

namespace {

// Either side of an outline is judged by its mean colour over this many pixels
// square around it, enough to even out a photograph's grain.
constexpr int outlineWindow = 7;
// Below this distance between the two sides' mean colours, in OpenCV's 8-bit
// Lab (lightness counts 2.55 a unit), the eye sees one surface going on.
constexpr double seamlessDistance = 10;

double spanningOf(const cv::Mat& region, int band)
{
    const int left = band;
    const int right = region.cols - band - 1;
    if (right < left)
        return 0;
    int area = 0;
    int spanning = 0;
    for (int y = 0; y < region.rows; ++y) {
        const cv::Mat row = region.row(y);
        const int inRow = cv::countNonZero(row);
        area += inRow;
        if (row.at<uchar>(left) && row.at<uchar>(right))
            spanning += inRow;
    }
    return area ? double(spanning) / area : 0;
}

// The mean of each Lab channel over the window around every point, counting
// only the points where `weight` is 1.
std::array<cv::Mat, 3> windowMeans(const std::array<cv::Mat, 3>& lab, const cv::Mat& weight)
{
    const cv::Size window(outlineWindow, outlineWindow);
    cv::Mat count;
    cv::boxFilter(weight, count, -1, window, cv::Point(-1, -1), false);
    count += 1e-6;
    std::array<cv::Mat, 3> means;
    for (size_t c = 0; c < lab.size(); ++c) {
        cv::Mat sum;
        cv::boxFilter(lab[c].mul(weight), sum, -1, window, cv::Point(-1, -1), false);
        means[c] = sum / count;
    }
    return means;
}

double seamlessOutlineOf(const cv::Mat& picture, const cv::Mat& region)
{
    cv::Mat lab;
    cv::cvtColor(picture, lab, cv::COLOR_BGR2Lab);
    lab.convertTo(lab, CV_32FC3);
    std::array<cv::Mat, 3> channels;
    cv::split(lab, channels.data());
    cv::Mat inside;
    region.convertTo(inside, CV_32F, 1.0 / 255);
    const cv::Mat outside = 1 - inside;
    const auto in = windowMeans(channels, inside);
    const auto out = windowMeans(channels, outside);
    const cv::Mat outline = outlineOf(region, false);
    int length = 0;
    int seamless = 0;
    for (int y = 1; y + 1 < region.rows; ++y)
        for (int x = 1; x + 1 < region.cols; ++x) {
            if (!outline.at<uchar>(y, x))
                continue;
            ++length;
            double squared = 0;
            for (size_t c = 0; c < channels.size(); ++c) {
                const double step = in[c].at<float>(y, x) - out[c].at<float>(y, x);
                squared += step * step;
            }
            if (std::sqrt(squared) < seamlessDistance)
                ++seamless;
        }
    return length ? double(seamless) / length : 0;
}

} // namespace

SubjectShape SubjectShape::of(const cv::Mat& picture, const cv::Mat& region, int band)
{
    return {spanningOf(region, band), seamlessOutlineOf(picture, region)};
}

} // namespace qv
