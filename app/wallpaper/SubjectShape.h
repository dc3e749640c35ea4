#pragma once

namespace cv {
class Mat;
}

namespace qv {

// What tells a subject from a piece of the background that a colour-based cut
// kept by mistake, such as the sky around a few small kites, or the sea, beach
// and tree line below them. A subject stands apart from what surrounds it:
// its outline is a change of colour, and it does not run from one side of the
// picture to the other like a stretch of land, sea or sky.
struct SubjectShape {
    // The share of the region's area that lies in rows in which it reaches
    // both side bands: a region much of which does so is a stretch of the
    // scene, cut off only by the bands the masker holds as background.
    double spanning = 0;
    // The share of the region's outline, away from the picture's edges, across
    // which the colour does not change: there the region goes on into what
    // surrounds it, and was cut there only by a band or by chance.
    double seamlessOutline = 0;

    // Measures `region` (0 or 255, of `picture`'s size) in `picture` (8-bit
    // BGR), whose top and side bands `band` pixels deep are held as background.
    [[nodiscard]] static SubjectShape of(const cv::Mat& picture, const cv::Mat& region, int band);
};

} // namespace qv
