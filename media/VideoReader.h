#pragma once

#include "media/AvHandles.h"
#include "media/Orientation.h"
#include "media/RgbaFrame.h"

#include <optional>
#include <string>

namespace qv {

// Reads the first video track of a file frame by frame, in presentation
// order, as upright RGBA pictures of a chosen size. Throws MediaError naming
// the file and the cause when it cannot be opened (anything but a regular
// file, links followed, is refused unopened), has no video track or a frame
// cannot be decoded.
class VideoReader {
public:
    explicit VideoReader(std::string path);
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;
    ~VideoReader();

    // The frame's size as stored and how it is turned to stand upright.
    [[nodiscard]] FrameSize storedSize() const { return m_stored; }
    [[nodiscard]] Orientation orientation() const { return m_orientation; }
    [[nodiscard]] FrameSize uprightSize() const { return m_orientation.upright(m_stored); }
    // Frames a second as the track states it; 0 when it does not.
    [[nodiscard]] double frameRate() const { return m_frameRate; }
    // Seconds; 0 when the file does not say.
    [[nodiscard]] double duration() const { return m_duration; }

    // The size, upright, of the frames next() gives; the upright size until set.
    void setOutputSize(FrameSize upright);

    // The next frame, or nothing after the last one.
    [[nodiscard]] std::optional<RgbaFrame> next();

private:
    void openDecoder();
    [[nodiscard]] bool receive();
    [[nodiscard]] bool feed();
    [[nodiscard]] RgbaFrame convert();
    [[nodiscard]] double timeOf(const AVFrame& frame);

    std::string m_path;
    av::Input m_input;
    av::Codec m_decoder;
    av::Packet m_packet;
    av::Frame m_frame;
    av::Scaler m_scaler;
    int m_stream = -1;
    FrameSize m_stored;
    Orientation m_orientation;
    FrameSize m_output;
    double m_frameRate = 0;
    double m_duration = 0;
    bool m_flushing = false;
    bool m_ended = false;
    std::optional<double> m_lastTime;
};

} // namespace qv
