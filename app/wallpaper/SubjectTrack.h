#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace qv {

class ForegroundMasker;

// Follows a video's subject from frame to frame. The first frame, and any
// frame where the picture changed (a cut: the frame differs much from the one
// before, or the subject followed no longer overlaps the one before), is
// analysed afresh; every other frame starts from the subject of the frame
// before, which is cheaper and keeps its outline steady. While the subject
// barely moves, its mask is also averaged with the one before, so that its
// edge does not flicker. Frames are given in order, one at a time.
class SubjectTrack {
public:
    // The mean difference of the frames' small grey copies, from 0 to 255,
    // above which the picture changed.
    static constexpr double cutDifference = 24;
    // The overlap (intersection over union) of the subject followed with the
    // one before, below which the subject was lost: a small subject moving
    // briskly still overlaps itself more than this from frame to frame.
    static constexpr double leastOverlap = 0.5;
    // The overlap with the one before from which the subject counts as
    // standing still and its mask is averaged over time.
    static constexpr double steadyOverlap = 0.95;

    // `masker` must outlive the track.
    explicit SubjectTrack(const ForegroundMasker& masker);

    // The subject mask of the next frame (8-bit grey, the picture's size), or
    // a null image when it has none.
    [[nodiscard]] QImage next(const QImage& picture);

private:
    // A frame's subject and how much it overlaps the one of the frame before;
    // 0 after a cut, when the two have nothing to do with each other.
    struct Found {
        QImage mask;
        double overlap = 0;
    };

    [[nodiscard]] Found found(const QImage& picture, bool changed) const;
    [[nodiscard]] bool differsFromLast(const std::vector<uint8_t>& glance) const;

    const ForegroundMasker& m_masker;
    QImage m_last;
    std::vector<uint8_t> m_lastGlance;
};

} // namespace qv
