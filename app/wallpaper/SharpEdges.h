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

    // 255 within `reach` pixels of a sharp edge: the parts of the picture
    // in focus.
    [[nodiscard]] cv::Mat within(int reach) const;

private:
    [[nodiscard]] bool runsAlong(int x, int y, float nx, float ny, double leastAlignment) const;

    cv::Mat m_dx;
    cv::Mat m_dy;
    cv::Mat m_sharp; // 255 on a sharp edge
    cv::Mat m_near;  // 255 within a pixel of one
};

} // namespace qv
