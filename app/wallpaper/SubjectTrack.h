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
//
// A picture without a subject costs as little: once a few frames in a row
// after a cut (or after the subject was lost) have shown none, it is looked
// at afresh only every so many frames until the next cut, so that a subject
// walking in is still found; the frames between get no mask.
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
    // The frames in a row analysed afresh after a cut, or after the subject
    // was lost, before looks are spaced out: the analysis's verdict on a
    // subject near its limits changes from frame to frame, and a subject
    // found early is followed for the whole shot.
    static constexpr int eagerLooks = 3;

    // `masker` must outlive the track. While no subject is seen, past the
    // eager looks a frame that follows its predecessor without a cut is
    // analysed only when `lookAgainEvery` frames have passed since the last
    // analysis.
    explicit SubjectTrack(const ForegroundMasker& masker, int lookAgainEvery = 1);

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
    // Whether the picture is the first or follows a cut; notes its glance.
    [[nodiscard]] bool isCut(const QImage& picture);
    [[nodiscard]] bool differsFromLast(const std::vector<uint8_t>& glance) const;
    // No subject is seen and the time to look again has not come.
    [[nodiscard]] bool waitsToLookAgain(bool cut);

    const ForegroundMasker& m_masker;
    int m_lookAgainEvery;
    // The mask of the frame before; null while no subject is seen.
    QImage m_last;
    std::vector<uint8_t> m_lastGlance;
    // Frames since the last one whose subject was looked for or followed.
    int m_framesUnlooked = 0;
    // Frames still to be analysed afresh one after another.
    int m_eagerLeft = 0;
};

} // namespace qv
