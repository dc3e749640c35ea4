#pragma once

#include "media/AvHandles.h"
#include "media/Orientation.h"
#include "media/RgbaFrame.h"

#include <optional>
#include <string>

namespace qv {

// Writes RGBA frames as an H.264 video (libx264, yuv420p, BT.709) in an MP4
// file. Throws MediaError naming the file and the cause. A writer dropped
// before finish() leaves an unfinished file, which its owner removes.
class VideoWriter {
public:
    struct Settings {
        int width = 0;  // even
        int height = 0; // even
        // Frames a second the encoder plans for; the frames' own times decide
        // when each is shown.
        double frameRate = 30;
        // libx264's constant rate factor: lower keeps more detail.
        int quality = 18;
        // Horizontal bands of equal height (each of even height) converted to
        // YUV on their own, so that no colour of one reaches into another.
        int bands = 1;
        // Written in the file for players to turn the picture; for tests of
        // turned videos.
        Orientation orientation;
        // The encoder's threads; 0 for FFmpeg's choice (about one and a half
        // a core). Each holds frames: fewer threads, less memory.
        int threads = 0;
    };

    VideoWriter(std::string path, const Settings& settings);
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;
    ~VideoWriter();

    // Appends a frame of the writer's size, shown at `frame.time` seconds;
    // the first at 0, each later than the one before.
    void write(const RgbaFrame& frame);

    // Writes what the encoder still holds and completes the file.
    void finish();

private:
    void openEncoder(const Settings& settings);
    void openFile(const Settings& settings);
    void convert(const RgbaFrame& frame);
    void send(const AVFrame* frame);

    std::string m_path;
    av::Output m_output;
    av::Codec m_encoder;
    av::Frame m_yuv;
    av::Packet m_packet;
    av::Scaler m_scaler;
    AVStream* m_stream = nullptr;
    int m_bands = 1;
    int64_t m_frameDuration = 1; // in the encoder's time base
    bool m_fileOpen = false;
    bool m_finished = false;
    std::optional<int64_t> m_lastPts;
};

} // namespace qv
