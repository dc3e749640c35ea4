#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace qv {

// A picture cut into superpixels (SLICO): small regions of one colour whose
// edges follow the picture's, and which touch which. Whatever is decided about
// a region holds for all its pixels, so a mask made of regions follows the
// edges of what it shows.
struct RegionGraph {
    struct Region {
        cv::Vec3f colour;      // mean CIE Lab: L from 0 to 100, a and b about -100 to 100
        cv::Point2f centre;    // mean position, in shares of the picture's width and height
        int area = 0;          // pixels
        int edgePixels = 0;    // pixels in the picture's outermost rows and columns
        int footPixels = 0;    // of those, in its bottom row
        std::vector<int> neighbours;
    };

    cv::Mat labels; // CV_32S: each pixel's region
    std::vector<Region> regions;

    // Cuts `picture` (8-bit BGR) into regions of about `regionSide` pixels square.
    [[nodiscard]] static RegionGraph of(const cv::Mat& picture, int regionSide);

    // The distance between two regions' colours, in Lab units.
    [[nodiscard]] double colourDistance(int a, int b) const;

    // The connected groups of the regions whose `chosen` is set.
    [[nodiscard]] std::vector<std::vector<int>> parts(const std::vector<bool>& chosen) const;

    // The connected groups of regions that `chosen` encloses: those not
    // chosen that cannot reach the picture's edge but through chosen ones.
    [[nodiscard]] std::vector<std::vector<int>> holes(const std::vector<bool>& chosen) const;

    // The pixels of the regions whose `chosen` is set, as a 0/255 mask.
    [[nodiscard]] cv::Mat maskOf(const std::vector<bool>& chosen) const;
};

} // namespace qv
