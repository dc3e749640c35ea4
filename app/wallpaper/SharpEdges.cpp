#include "app/wallpaper/SharpEdges.h"

#include "app/wallpaper/MaskOutline.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// An edge is sharp when its gradient reaches this share of the picture's
// strongest (its 99th percentile), and never below `leastGradient` (in 8-bit
// units per pixel), so that a picture of fog and film grain has none.
constexpr double strongShare = 0.3;
constexpr double strongPercentile = 0.99;
constexpr double leastGradient = 12;
// An outline runs along an edge when the edge crosses it at no more than
// this angle from square: a cut through the planks of a deck or the stripes
// of a field crosses their edges instead.
constexpr double mostCrossing = 45 * CV_PI / 180;

float percentile(const cv::Mat& values, double share)
{
    std::vector<float> all(values.begin<float>(), values.end<float>());
    if (all.empty())
        return 0;
    const auto at = all.begin() + static_cast<std::ptrdiff_t>(share * double(all.size() - 1));
    std::nth_element(all.begin(), at, all.end());
    return *at;
}

// The gradient of an 8-bit channel, in 8-bit units per pixel.
void gradientOf(const cv::Mat& grey, cv::Mat& dx, cv::Mat& dy)
{
    constexpr int side = 2 * SharpEdges::gradientReach + 1;
    cv::Sobel(grey, dx, CV_32F, 1, 0, side, 1.0 / 8);
    cv::Sobel(grey, dy, CV_32F, 0, 1, side, 1.0 / 8);
}

} // namespace

SharpEdges::SharpEdges(const cv::Mat& picture)
{
    // In Lab, so that an edge between two colours of one lightness counts.
    cv::Mat lab;
    cv::cvtColor(picture, lab, cv::COLOR_BGR2Lab);
    cv::GaussianBlur(lab, lab, cv::Size(3, 3), 0);
    std::vector<cv::Mat> channels;
    cv::split(lab, channels);
    cv::Mat magnitude;
    for (const cv::Mat& channel : channels) {
        cv::Mat dx;
        cv::Mat dy;
        gradientOf(channel, dx, dy);
        cv::Mat step;
        cv::magnitude(dx, dy, step);
        if (magnitude.empty()) {
            m_dx = dx;
            m_dy = dy;
            magnitude = step;
            continue;
        }
        // Each pixel's edge is that of the channel that changes most there.
        const cv::Mat stronger = step > magnitude;
        dx.copyTo(m_dx, stronger);
        dy.copyTo(m_dy, stronger);
        step.copyTo(magnitude, stronger);
    }
    const double threshold = std::max(leastGradient, strongShare * percentile(magnitude, strongPercentile));
    m_sharp = magnitude >= threshold;
    cv::dilate(m_sharp, m_near, cv::Mat());
}

cv::Mat SharpEdges::within(int reach) const
{
    cv::Mat near;
    const int side = 2 * std::max(0, reach - 1) + 1;
    cv::dilate(m_near, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side)));
    return near;
}

double SharpEdges::alongOutline(const cv::Mat& region, const cv::Mat& judged) const
{
    return alongOutline(region, {0, 0}, judged);
}

cv::Rect SharpEdges::partAround(cv::Rect box, cv::Size picture)
{
    const cv::Point room(outlineReach, outlineReach);
    return cv::Rect(box.tl() - room, box.br() + room) & cv::Rect({0, 0}, picture);
}

double SharpEdges::alongOutlineOfPart(const cv::Mat& part, cv::Point origin) const
{
    return alongOutline(part, origin, {});
}

double SharpEdges::alongOutline(const cv::Mat& region, cv::Point origin, const cv::Mat& judged) const
{
    if (region.rows < 3 || region.cols < 3)
        return 0;
    const cv::Mat outline = outlineOf(region, false);
    // The outline's own direction, from the gradient of the region smoothed.
    cv::Mat soft;
    cv::GaussianBlur(region, soft, cv::Size(2 * blurReach + 1, 2 * blurReach + 1), 0);
    cv::Mat nx;
    cv::Mat ny;
    gradientOf(soft, nx, ny);
    const double leastAlignment = std::cos(mostCrossing);
    int length = 0;
    int along = 0;
    for (int y = 0; y < region.rows; ++y) {
        const uchar* onOutline = outline.ptr<uchar>(y);
        const uchar* isJudged = judged.empty() ? nullptr : judged.ptr<uchar>(y);
        for (int x = 0; x < region.cols; ++x) {
            if (!onOutline[x] || (isJudged && !isJudged[x]))
                continue;
            ++length;
            along += runsAlong(origin.x + x, origin.y + y, nx.at<float>(y, x), ny.at<float>(y, x), leastAlignment)
                         ? 1
                         : 0;
        }
    }
    return length > 0 ? double(along) / length : 0;
}

bool SharpEdges::runsAlong(int x, int y, float nx, float ny, double leastAlignment) const
{
    const double normal = std::hypot(nx, ny);
    if (normal <= 0)
        return false;
    // The edge may lie a pixel to either side of the outline drawn.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px < 0 || py < 0 || px >= m_sharp.cols || py >= m_sharp.rows || !m_sharp.at<uchar>(py, px))
                continue;
            const float gx = m_dx.at<float>(py, px);
            const float gy = m_dy.at<float>(py, px);
            if (std::abs(gx * nx + gy * ny) >= leastAlignment * std::hypot(gx, gy) * normal)
                return true;
        }
    return false;
}

} // namespace qv
