#pragma once

#include <QImage>
#include <QSize>

#include <optional>
#include <string>
#include <vector>

namespace qv::bench {

// One photograph of the labelled set (bench/cutout-photos.json): where it
// comes from and its subject as outlined by hand.
struct LabelledPhoto {
    // One piece of the outline, in percentages of the picture's width and
    // height: a polygon, or an ellipse (centre and radii) when `ellipse`.
    struct Shape {
        bool ellipse = false;
        std::vector<double> values; // x, y pairs; or cx, cy, rx, ry
    };

    std::string name;
    std::string package;
    std::string path;
    std::string kind; // "subject", "landscape" or "busy"
    std::vector<Shape> subject; // empty: no subject, no cut-out wanted

    // The outline filled at `size`: 255 on the subject, 0 elsewhere.
    [[nodiscard]] QImage outline(QSize size) const;
};

// The set in the file at `path`; an error message on stderr and nothing when
// it cannot be read.
[[nodiscard]] std::optional<std::vector<LabelledPhoto>> readLabelledSet(const std::string& path);

// How a mask sits on a hand-made outline. A hand cannot follow an edge to
// the pixel, so the outline counts as grown by `slack` of the picture's
// shorter side when the mask is judged for what lies outside it.
struct MaskFit {
    static constexpr double slack = 0.01;

    double subjectShare = 0; // of the picture, by the outline
    double outside = 0;      // of the mask, beyond the grown outline
    double kept = 0;         // of the outline, covered by the mask

    [[nodiscard]] static MaskFit of(const QImage& mask, const QImage& outline);
};

} // namespace qv::bench
