#pragma once

#include <opencv2/core.hpp>

namespace qv {

// Where a picture changes sharply: the edges of what is in focus. A subject
// stands out by them; the blurred shapes of a shallow focus have none, and
// neither does a stretch of sky or fog cut off by chance.
class SharpEdges {
public:
    // `picture`: 8-bit BGR.
    explicit SharpEdges(const cv::Mat& picture);

    // The share of `region`'s outline (0/255 at the picture's size; the
    // picture's own border left out) that runs along a sharp edge: one near
    // it, and crossing it at no steep angle.
    // Where `judged` (0/255, the same size) is given, only the outline within
    // it counts.
    [[nodiscard]] double alongOutline(const cv::Mat& region, const cv::Mat& judged = {}) const;

    // The outline's direction at a pixel is read from the region blurred
    // (5 x 5) and then differentiated (3 x 3), so it depends on the region
    // within `outlineReach` pixels of the outline, and on nothing farther.
    static constexpr int blurReach = 2;
    static constexpr int gradientReach = 1;
    static constexpr int outlineReach = blurReach + gradientReach;

    // The part of a picture of size `picture` that the outline of a region
    // lying within `box` is judged from: the box with `outlineReach` pixels
    // around it, so that a small region costs its own size, not the picture's.
    [[nodiscard]] static cv::Rect partAround(cv::Rect box, cv::Size picture);

    // alongOutline of a region given by its mask over partAround its box,
    // that part's top-left corner at `origin` in the picture: the same share.
    [[nodiscard]] double alongOutlineOfPart(const cv::Mat& part, cv::Point origin) const;

    // 255 within `reach` pixels of a sharp edge: the parts of the picture
    // in focus.
    [[nodiscard]] cv::Mat within(int reach) const;

private:
    [[nodiscard]] double alongOutline(const cv::Mat& region, cv::Point origin, const cv::Mat& judged) const;
    [[nodiscard]] bool runsAlong(int x, int y, float nx, float ny, double leastAlignment) const;

    cv::Mat m_dx;
    cv::Mat m_dy;
    cv::Mat m_sharp; // 255 on a sharp edge
    cv::Mat m_near;  // 255 within a pixel of one
};

} // namespace qv
