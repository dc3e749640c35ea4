/*
 * Decodes a file's video track into upright RGBA frames through FFmpeg's demuxer, decoder and
 * scaler. The constructor opens the input, picks the track and its decoder, then reads size,
 * orientation, rate and duration from them. Each call of next() runs a loop: take a finished frame
 * from the decoder if there is one, else feed it another packet, and at the file's end drain what
 * it still holds. The frame found stays in m_frame until convert() scales it, stamps its time and
 * turns it. m_flushing and m_ended carry the loop's state from one call to the next.
 */
#include "media/VideoReader.h"

#include "media/MediaError.h"

#include "core/sys/Files.h"

namespace qv {

namespace {

// The generic conversion with full chroma: swscale's shortcut from yuv420p
// to RGBA leaves the last columns of a frame whose width is no multiple of 8
// unwritten.
constexpr int conversionFlags = SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND;

av::Input openInput(const std::string& path)
{
    // FFmpeg opens whatever it is given: a FIFO would hold it until a writer
    // came, a device feed it without end. A missing file it reports itself.
    if (pathExists(path) && !isRegularFile(path))
        mediaFailure("open", path, "not a regular file");
    quietenFfmpeg();
    AVFormatContext* raw = nullptr;
    // On failure avformat_open_input frees the context itself, so the owning handle takes it only
    // after this check.
    avCheck(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), "open", path);
    av::Input input(raw);
    avCheck(avformat_find_stream_info(input.get(), nullptr), "read the streams of", path);
    return input;
}

double rateOf(const AVStream& stream)
{
    // The average rate comes first; the second is a fallback for tracks where the average is
    // unset, its numerator or denominator being 0.
    for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate})
        if (rate.num > 0 && rate.den > 0)
            return av_q2d(rate);
    return 0;
}

double durationOf(const AVFormatContext& input, const AVStream& stream)
{
    // The track's duration counts in its own time base, so 900000 ticks of 1/90000 are 10 seconds;
    // the container's, used next, counts in microseconds.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    if (input.duration != AV_NOPTS_VALUE && input.duration > 0)
        return static_cast<double>(input.duration) / AV_TIME_BASE;
    return 0;
}

const int32_t* displayMatrix(const AVStream& stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The size check matters because fromDisplayMatrix reads nine numbers without a length; null
    // stands for an upright video.
    return data && size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t*>(data) : nullptr;
}

// Full-range sources (JPEG-style) use every code; the rest keep to 16–235.
bool isFullRange(const AVFrame& frame)
{
    if (frame.color_range == AVCOL_RANGE_JPEG)
        return true;
    const auto format = static_cast<AVPixelFormat>(frame.format);
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

} // namespace

VideoReader::VideoReader(std::string path)
    : m_path(std::move(path)), m_input(openInput(m_path)), m_packet(av_packet_alloc()), m_frame(av_frame_alloc())
{
    if (!m_packet || !m_frame)
        mediaFailure("read", m_path, "out of memory");
    openDecoder();
    const AVStream& stream = *m_input->streams[m_stream];
    m_stored = {m_decoder->width, m_decoder->height};
    if (m_stored.width <= 0 || m_stored.height <= 0)
        mediaFailure("read", m_path, "the video has no frame size");
    m_orientation = Orientation::fromDisplayMatrix(displayMatrix(stream));
    // Needs m_stored and m_orientation, both set just above.
    m_output = uprightSize();
    m_frameRate = rateOf(stream);
    m_duration = durationOf(*m_input, stream);
}

VideoReader::~VideoReader() = default;

void VideoReader::openDecoder()
{
    const AVCodec* codec = nullptr;
    m_stream = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_stream == AVERROR_STREAM_NOT_FOUND)
        mediaFailure("read", m_path, "no video track");
    avCheck(m_stream, "find the video of", m_path);
    if (!codec)
        mediaFailure("decode", m_path, "no decoder for its video");
    // Only the chosen track is read.
    for (unsigned i = 0; i < m_input->nb_streams; ++i)
        m_input->streams[i]->discard = static_cast<int>(i) == m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder)
        mediaFailure("decode", m_path, "out of memory");
    avCheck(avcodec_parameters_to_context(m_decoder.get(), m_input->streams[m_stream]->codecpar), "decode", m_path);
    m_decoder->thread_count = 0; // as many as the processor has
    m_decoder->pkt_timebase = m_input->streams[m_stream]->time_base;
    avCheck(avcodec_open2(m_decoder.get(), codec, nullptr), "decode", m_path);
}

void VideoReader::setOutputSize(FrameSize upright)
{
    if (upright.width <= 0 || upright.height <= 0)
        mediaFailure("scale the video of", m_path, "empty frame size");
    m_output = upright;
}

std::optional<RgbaFrame> VideoReader::next()
{
    while (!m_ended) {
        if (receive())
            return convert();
        if (!m_ended && !feed()) {
            // An empty packet tells the decoder that no more input comes. It then releases the
            // frames it held back for reordering or threading, and the loop goes on collecting
            // them until receive() sets m_ended.
            m_flushing = true;
            avCheck(avcodec_send_packet(m_decoder.get(), nullptr), "decode", m_path);
        }
    }
    return std::nullopt;
}

// Whether a decoded frame waits in m_frame.
bool VideoReader::receive()
{
    const int result = avcodec_receive_frame(m_decoder.get(), m_frame.get());
    if (result == AVERROR_EOF) {
        m_ended = true;
        return false;
    }
    if (result == AVERROR(EAGAIN)) {
        // EAGAIN asks for more input. While flushing there is none to give, so it counts as the
        // end; otherwise next() answers it with feed().
        if (m_flushing)
            m_ended = true;
        return false;
    }
    avCheck(result, "decode", m_path);
    return true;
}

// Hands the decoder the next packet of the track; false at the file's end.
bool VideoReader::feed()
{
    if (m_flushing)
        return true;
    for (;;) {
        const int result = av_read_frame(m_input.get(), m_packet.get());
        if (result == AVERROR_EOF)
            return false;
        avCheck(result, "read", m_path);
        const bool ours = m_packet->stream_index == m_stream;
        const int sent = ours ? avcodec_send_packet(m_decoder.get(), m_packet.get()) : 0;
        // Released before the result is checked, so packets of other tracks and refused ones alike
        // leave m_packet empty for the next read.
        av_packet_unref(m_packet.get());
        avCheck(sent, "decode", m_path);
        if (ours)
            return true;
    }
}

// Uses the frame's timestamp, else one frame step after the previous time: at 25 frames a second a
// frame without one after 2.0 s gets 2.04. A first frame without one gets 0. It updates
// m_lastTime, so call it once for each frame, in order.
double VideoReader::timeOf(const AVFrame& frame)
{
    const double step = m_frameRate > 0 ? 1.0 / m_frameRate : 1.0 / 30;
    double time = 0;
    if (frame.best_effort_timestamp != AV_NOPTS_VALUE)
        time = static_cast<double>(frame.best_effort_timestamp) * av_q2d(m_input->streams[m_stream]->time_base);
    else if (m_lastTime)
        time = *m_lastTime + step;
    m_lastTime = time;
    return time;
}

RgbaFrame VideoReader::convert()
{
    const AVFrame& frame = *m_frame;
    // Scaling comes before turning, so the upright size is turned back first: an output of 1080 x
    // 1920 with one quarter turn is scaled to 1920 x 1080 here, and turned() then swaps the sides.
    const FrameSize target = m_orientation.stored(m_output);
    // sws_getCachedContext keeps the old context if it still fits and otherwise frees it, hence
    // the release(). Asking for every frame also covers a size or format that changes midway.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame.width, frame.height,
                                        static_cast<AVPixelFormat>(frame.format), target.width, target.height,
                                        AV_PIX_FMT_RGBA, conversionFlags, nullptr, nullptr, nullptr));
    if (!m_scaler)
        mediaFailure("convert the frames of", m_path, "unsupported pixel format");
    const int space = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame.colorspace;
    const int* coefficients = sws_getCoefficients(space);
    // The 1 after the second table asks for full-range RGB; the last three values leave
    // brightness, contrast and saturation unchanged.
    sws_setColorspaceDetails(m_scaler.get(), coefficients, isFullRange(frame) ? 1 : 0, coefficients, 1, 0, 1 << 16,
                             1 << 16);
    RgbaFrame out(target.width, target.height, timeOf(frame));
    uint8_t* planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(out.stride()), 0, 0, 0};
    sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    av_frame_unref(m_frame.get());
    return turned(std::move(out), m_orientation);
}

} // namespace qv
