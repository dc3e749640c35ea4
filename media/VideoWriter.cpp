/*
 * Encodes RGBA frames as H.264 in an MP4 file. The constructor checks the settings, then sets up
 * the container, the encoder and the file in that order, since the encoder's flags depend on the
 * container and the track's parameters are copied from the opened encoder. write() converts each
 * frame into the one reused picture m_yuv, gives it a rising time stamp and passes it to send(),
 * which moves finished packets into the file. finish() must come last: it drains the encoder and
 * writes the trailer.
 */
#include "media/VideoWriter.h"

#include "media/MediaError.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace qv {

namespace {

// Fine enough that any frame rate's times land within a tenth of a
// millisecond; MP4 keeps it as the track's time scale.
constexpr AVRational timeBase{1, 90000};

// Here the path goes into the container context and the error text; the file itself is created
// later, in openFile.
av::Output allocateOutput(const std::string& path)
{
    AVFormatContext* raw = nullptr;
    avCheck(avformat_alloc_output_context2(&raw, nullptr, "mp4", path.c_str()), "write", path);
    return av::Output(raw);
}

void checkSettings(const std::string& path, const VideoWriter::Settings& settings)
{
    const int bands = settings.bands;
    // Each band must be even in height as well, as one row of 4:2:0 chroma covers two rows of
    // pixels: 720 rows in 2 bands give 360 each, but 722 give 361 and are refused. Testing bands <
    // 1 first keeps the divisions after it from dividing by zero.
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2 || bands < 1 ||
        settings.height % bands || (settings.height / bands) % 2)
        mediaFailure("write", path,
                     fmt::format("unsuitable frame size {}x{} in {} bands", settings.width, settings.height, bands));
}

AVRational rateOf(double frameRate)
{
    // A rate of zero, below zero, infinite or NaN becomes 30; the limit bounds the fraction's
    // terms, so 29.97 becomes 2997/100.
    return av_d2q(frameRate > 0 && std::isfinite(frameRate) ? frameRate : 30, 100000);
}

} // namespace

VideoWriter::VideoWriter(std::string path, const Settings& settings)
    : m_path(std::move(path)), m_packet(av_packet_alloc()), m_bands(settings.bands)
{
    quietenFfmpeg();
    checkSettings(m_path, settings);
    if (!m_packet)
        mediaFailure("write", m_path, "out of memory");
    m_output = allocateOutput(m_path);
    openEncoder(settings);
    openFile(settings);
}

// Closes the file if finish() has not done so, but writes no trailer.
VideoWriter::~VideoWriter()
{
    if (m_fileOpen)
        avio_closep(&m_output->pb);
}

void VideoWriter::openEncoder(const Settings& settings)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        mediaFailure("write", m_path, "FFmpeg has no libx264 encoder");
    m_encoder.reset(avcodec_alloc_context3(codec));
    m_yuv.reset(av_frame_alloc());
    if (!m_encoder || !m_yuv)
        mediaFailure("write", m_path, "out of memory");
    AVCodecContext& encoder = *m_encoder;
    encoder.width = settings.width;
    encoder.height = settings.height;
    encoder.pix_fmt = AV_PIX_FMT_YUV420P;
    encoder.time_base = timeBase;
    encoder.framerate = rateOf(settings.frameRate);
    // One frame's length in ticks of the time base: 3000 at 30 frames a second. The floor of 1
    // keeps very high rates from rounding to 0.
    m_frameDuration = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(encoder.framerate), timeBase));
    // These tags must agree with the conversion set up below, which writes limited-range BT.709;
    // players choose their way back to RGB by them.
    encoder.color_range = AVCOL_RANGE_MPEG;
    encoder.colorspace = AVCOL_SPC_BT709;
    encoder.color_primaries = AVCOL_PRI_BT709;
    encoder.color_trc = AVCOL_TRC_BT709;
    encoder.thread_count = settings.threads;
    // Has to be set before the encoder opens: its parameter sets then go into the codec's extra
    // data, which openFile copies to the track.
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av::Options options;
    options.set("preset", "veryfast");
    options.set("crf", std::to_string(settings.quality).c_str());
    avCheck(avcodec_open2(m_encoder.get(), codec, options.get()), "encode", m_path);

    m_yuv->format = encoder.pix_fmt;
    m_yuv->width = encoder.width;
    m_yuv->height = encoder.height;
    avCheck(av_frame_get_buffer(m_yuv.get(), 0), "encode", m_path);

    // The scaler is made for a single band, so its chroma filter sees each band as a whole picture
    // and blends no colour across a seam between two.
    const int bandHeight = settings.height / m_bands;
    m_scaler.reset(sws_getContext(settings.width, bandHeight, AV_PIX_FMT_RGBA, settings.width, bandHeight,
                                  AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_scaler)
        mediaFailure("encode", m_path, "no RGBA to YUV conversion");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(m_scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
}

void VideoWriter::openFile(const Settings& settings)
{
    m_stream = avformat_new_stream(m_output.get(), nullptr);
    if (!m_stream)
        mediaFailure("write", m_path, "out of memory");
    // A request only: avformat_write_header may choose another time base, which is why send()
    // rescales each packet.
    m_stream->time_base = timeBase;
    avCheck(avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get()), "write", m_path);
    // The matrix has to be in place before the header is written. An upright video gets none,
    // which reads back as upright.
    if (settings.orientation.quarterTurns != 0) {
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(m_stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (!matrix)
            mediaFailure("write", m_path, "out of memory");
        settings.orientation.toDisplayMatrix(matrix);
    }
    avCheck(avio_open(&m_output->pb, m_path.c_str(), AVIO_FLAG_WRITE), "create", m_path);
    m_fileOpen = true;
    // Videos of the state folder are the user's own.
    ::chmod(m_path.c_str(), 0600);
    avCheck(avformat_write_header(m_output.get(), nullptr), "write", m_path);
}

void VideoWriter::write(const RgbaFrame& frame)
{
    if (m_finished)
        mediaFailure("write", m_path, "the video is already finished");
    if (frame.width != m_encoder->width || frame.height != m_encoder->height)
        mediaFailure("write", m_path,
                     fmt::format("a {}x{} frame in a {}x{} video", frame.width, frame.height, m_encoder->width,
                                 m_encoder->height));
    // The encoder may still hold a reference to the last picture's buffers; this gives m_yuv its
    // own in that case, so the conversion does not overwrite a frame waiting to be encoded.
    avCheck(av_frame_make_writable(m_yuv.get()), "encode", m_path);
    convert(frame);
    // Seconds to ticks: 0.5 s is 45000. A second frame at the same time would get 45001 below.
    int64_t pts = std::llround(frame.time / av_q2d(timeBase));
    // The encoder refuses a time that does not move on.
    if (m_lastPts && pts <= *m_lastPts)
        pts = *m_lastPts + 1;
    m_lastPts = pts;
    m_yuv->pts = pts;
    send(m_yuv.get());
}

void VideoWriter::convert(const RgbaFrame& frame)
{
    const int bandHeight = frame.height / m_bands;
    for (int band = 0; band < m_bands; ++band) {
        // Chroma planes have half the rows, hence top / 2: with 720 rows in 2 bands the second
        // starts at luma row 360 and chroma row 180. checkSettings made the band height even, so
        // the halving is exact.
        const int top = band * bandHeight;
        const uint8_t* source[4] = {frame.row(top), nullptr, nullptr, nullptr};
        const int sourceStride[4] = {static_cast<int>(frame.stride()), 0, 0, 0};
        uint8_t* target[4] = {m_yuv->data[0] + static_cast<ptrdiff_t>(m_yuv->linesize[0]) * top,
                              m_yuv->data[1] + static_cast<ptrdiff_t>(m_yuv->linesize[1]) * (top / 2),
                              m_yuv->data[2] + static_cast<ptrdiff_t>(m_yuv->linesize[2]) * (top / 2), nullptr};
        sws_scale(m_scaler.get(), source, sourceStride, 0, bandHeight, target, m_yuv->linesize);
    }
}

// Hands the encoder a frame (none: the end) and writes every packet it has ready.
void VideoWriter::send(const AVFrame* frame)
{
    avCheck(avcodec_send_frame(m_encoder.get(), frame), "encode", m_path);
    // Emptying the encoder until it asks for more leaves room for the next frame. One frame may
    // yield no packet or several, since the encoder looks ahead and reorders.
    for (;;) {
        const int result = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        avCheck(result, "encode", m_path);
        // The encoder leaves durations out; MP4 needs the last frame's, else
        // the track ends as that frame begins and players drop it.
        if (m_packet->duration <= 0)
            m_packet->duration = m_frameDuration;
        av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        // This call takes over the packet's data and leaves m_packet blank, ready for the next
        // round.
        avCheck(av_interleaved_write_frame(m_output.get(), m_packet.get()), "write", m_path);
    }
}

void VideoWriter::finish()
{
    if (m_finished)
        return;
    // Set before the work, so after a failure below a second call does nothing and write() still
    // refuses frames.
    m_finished = true;
    // The delayed packets must be in the file before the trailer, which indexes them.
    send(nullptr);
    avCheck(av_write_trailer(m_output.get()), "complete", m_path);
    // Cleared first because avio_closep lets go of the file even when it reports an error, and the
    // destructor must not close it again.
    m_fileOpen = false;
    avCheck(avio_closep(&m_output->pb), "close", m_path);
}

} // namespace qv
