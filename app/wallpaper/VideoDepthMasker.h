#pragma once

#include "media/Orientation.h"
#include "media/RgbaFrame.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

class ForegroundMasker;

// Makes the layered movie of a video wallpaper, which lets the scene put its
// clock or title between the moving picture and its subject: every frame
// upright with its subject mask packed below it (LayeredFrame), and a matte
// PNG of how much of the time the subject covers each point, from which the
// scene judges where text may sit behind it. Both files go to the depth
// folder and are recorded in its index under the video's path with the
// video's stamp, so that each video and version is worked on once. Runs off
// the main thread and takes a while: every frame is masked, each from the
// subject of the frame before (SubjectTrack); without a subject, only now
// and then and at cuts.
class VideoDepthMasker {
public:
    // Pictures are made at most this wide; portrait videos may be taller.
    static constexpr int widest = 2560;
    // Masks are found on a copy at most this large on its longer side.
    static constexpr int maskSide = 512;
    // The matte's grid, sampled from every fourth frame written.
    static constexpr int matteSide = 96;
    static constexpr int matteEvery = 4;
    // Progress after every fifth frame written, below 1 until the movie is complete.
    static constexpr int progressEvery = 5;
    static constexpr double lastProgressBeforeEnd = 0.99;
    // Frames a second assumed for a video that does not say.
    static constexpr double assumedFrameRate = 30;
    // Between cuts, a video in which no subject is seen is looked at afresh
    // after this many seconds of it: a subject walking in is found that late
    // at most, for a small share of what looking at every frame costs.
    static constexpr double lookAgainAfter = 1.0;
    // On average the subject covers more than the first share of the frame
    // and less than the second; anything else is no subject to stand in front.
    static constexpr double leastCoverage = 0.01;
    static constexpr double mostCoverage = 0.6;

    struct Made {
        std::string video;
        std::string matte;
    };
    // Called on the preparing thread with the share of the work done.
    using Progress = std::function<void(double)>;

    // `masker` must outlive this object. The subject is found frame after
    // frame on the preparing thread; `threads` pack the frames with their
    // masks side by side, 0 for as many as the processor runs at once. Once `stop` holds, a run
    // ends at the next frame, making and recording nothing: the application
    // does not wait minutes to quit.
    VideoDepthMasker(std::string home, const ForegroundMasker& masker, int threads = 0,
                     const std::atomic<bool>* stop = nullptr);

    // Makes and records the layered movie and matte of the video at `path`,
    // unless the index holds an entry for this version of it, with or
    // without files. A video without a usable subject is recorded without;
    // a stopped run is not recorded, so that the video is tried again.
    void prepare(const std::string& path, const Progress& progress) const;

    // The new movie and matte, or nothing when the video cannot be read, has
    // no usable subject, a file cannot be written or the run was stopped;
    // nothing is left behind then.
    [[nodiscard]] std::optional<Made> make(const std::string& path, const Progress& progress) const;

    // Writes the matte of a grid of `side` x `side` cells (0 to 1, row-major,
    // top row first) for a picture of `aspect`: `side` wide, rows in
    // proportion, white with the cell's value as alpha. False when the file
    // cannot be written.
    [[nodiscard]] static bool writeMatte(std::span<const double> cells, int side, FrameSize aspect,
                                         const std::string& path);

    // The picture size of a video whose frames stand upright at `upright`:
    // capped at `widest`, each side even.
    [[nodiscard]] static FrameSize pictureSize(FrameSize upright);

    [[nodiscard]] static bool isSubject(double meanCoverage);

private:
    [[nodiscard]] bool stopped() const { return m_stop && m_stop->load(); }

    std::string m_home;
    const ForegroundMasker& m_masker;
    int m_threads;
    const std::atomic<bool>* m_stop;
};

} // namespace qv
