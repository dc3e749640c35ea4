#include "app/wallpaper/VideoDepthMasker.h"

#include "app/wallpaper/DepthFiles.h"
#include "app/wallpaper/ForegroundMasker.h"
#include "app/wallpaper/InOrderPool.h"
#include "app/wallpaper/OpenCvImages.h"
#include "app/wallpaper/SubjectTrack.h"
#include "core/store/Depth.h"
#include "core/sys/Files.h"
#include "media/LayeredFrame.h"
#include "media/VideoReader.h"
#include "media/VideoWriter.h"

#include <QColorSpace>
#include <QThread>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <unistd.h>

namespace qv {

namespace {

// Jobs under way beyond the threads, so that none waits for the next frame.
constexpr int extraDepth = 2;
// Masking is slower than encoding: two encoder threads keep pace and hold far
// fewer frames than FFmpeg's own choice (some 400 MB less at 1920 x 2160).
constexpr int encoderThreads = 2;

// Each frame's subject mask as the movie needs it (the picture's size) and,
// for the frames the matte samples, as the matte's grid needs it.
struct MaskedFrame {
    RgbaFrame packed;
    std::vector<uint8_t> matteSample;
};

// The sum of the sampled masks, cell by cell.
class MatteGrid {
public:
    static constexpr size_t cellCount = size_t{VideoDepthMasker::matteSide} * VideoDepthMasker::matteSide;

    void add(const std::vector<uint8_t>& sample)
    {
        for (size_t i = 0; i < cellCount; ++i)
            m_sum[i] += sample[i] / 255.0;
        ++m_samples;
    }

    // Each cell's share of the sampled frames in which the subject covers it.
    [[nodiscard]] std::vector<double> cells() const
    {
        std::vector<double> cells(m_sum);
        for (double& cell : cells)
            cell /= std::max(1, m_samples);
        return cells;
    }

private:
    std::vector<double> m_sum = std::vector<double>(cellCount, 0.0);
    int m_samples = 0;
};

double mean(const std::vector<double>& cells)
{
    double sum = 0;
    for (const double cell : cells)
        sum += cell;
    return cells.empty() ? 0 : sum / static_cast<double>(cells.size());
}

// The copy of a picture frame on which its subject is found: at most
// `maskSide` large.
QImage analysisCopy(const RgbaFrame& picture)
{
    const QImage view(picture.pixels.data(), picture.width, picture.height, static_cast<qsizetype>(picture.stride()),
                      QImage::Format_RGBX8888);
    constexpr int side = VideoDepthMasker::maskSide;
    const FrameSize small = fittedWithin({picture.width, picture.height}, {side, side});
    return small == FrameSize{picture.width, picture.height}
               ? view.copy()
               : view.scaled(small.width, small.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The mask at `size`, bytes packed row after row; all 0 without a mask.
std::vector<uint8_t> maskAt(const QImage& mask, FrameSize size, int interpolation)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(size.width) * size.height, 0);
    if (mask.isNull())
        return bytes;
    cv::Mat out(size.height, size.width, CV_8UC1, bytes.data());
    cv::resize(greyView(mask), out, out.size(), 0, 0, interpolation);
    return bytes;
}

// Removes a file being made unless it is kept: every way out of a failed run
// leaves nothing behind.
class PartFile {
public:
    explicit PartFile(std::string path) : m_path(std::move(path)) {}
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile()
    {
        if (!m_kept)
            (void)::unlink(m_path.c_str());
    }

    [[nodiscard]] const std::string& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

double frameRateOf(const VideoReader& reader)
{
    return reader.frameRate() > 0 ? reader.frameRate() : VideoDepthMasker::assumedFrameRate;
}

// Frames between two looks for a subject where none was seen.
int lookAgainEvery(const VideoReader& reader)
{
    return std::max(1, static_cast<int>(std::lround(frameRateOf(reader) * VideoDepthMasker::lookAgainAfter)));
}

// How far a run has come, as the settings page shows it.
class ProgressCount {
public:
    ProgressCount(const VideoReader& reader, const VideoDepthMasker::Progress& progress)
        : m_expected(std::max(1.0, frameRateOf(reader) * reader.duration())), m_progress(progress)
    {
    }

    void written(int count) const
    {
        if (count % VideoDepthMasker::progressEvery == 0 && m_progress)
            m_progress(std::min(VideoDepthMasker::lastProgressBeforeEnd, count / m_expected));
    }
    void complete() const
    {
        if (m_progress)
            m_progress(1.0);
    }

private:
    double m_expected;
    const VideoDepthMasker::Progress& m_progress;
};

MaskedFrame packFrame(const RgbaFrame& picture, const QImage& mask, bool sampled)
{
    MaskedFrame masked;
    masked.packed = LayeredFrame::pack(picture, maskAt(mask, {picture.width, picture.height}, cv::INTER_LINEAR));
    if (sampled)
        masked.matteSample = maskAt(mask, {VideoDepthMasker::matteSide, VideoDepthMasker::matteSide}, cv::INTER_AREA);
    return masked;
}

struct NewFiles {
    std::string movie;
    std::string matte;
};

// A movie and a matte under one stem that names neither file yet.
std::optional<NewFiles> newFiles(const std::string& folder)
{
    const auto stem = DepthFiles::freshStem([&](const std::string& stem) {
        return !pathExists(joinPath(folder, LayeredFrame::movieName(stem))) &&
               !pathExists(joinPath(folder, LayeredFrame::matteName(stem)));
    });
    if (!stem)
        return std::nullopt;
    return NewFiles{joinPath(folder, LayeredFrame::movieName(*stem)), joinPath(folder, LayeredFrame::matteName(*stem))};
}

VideoWriter::Settings movieSettings(FrameSize picture, double frameRate)
{
    const FrameSize frame = LayeredFrame::frameSize(picture);
    VideoWriter::Settings settings;
    settings.width = frame.width;
    settings.height = frame.height;
    settings.frameRate = frameRate;
    // The halves are converted apart, so that no colour of the picture
    // reaches the mask.
    settings.bands = 2;
    settings.threads = encoderThreads;
    return settings;
}

// The movie being written, frame by frame in order: times from the first
// frame's, the matte's samples summed, progress reported.
class LayeredMovie {
public:
    LayeredMovie(const std::string& path, FrameSize picture, const VideoReader& reader,
                 const VideoDepthMasker::Progress& progress)
        : m_writer(path, movieSettings(picture, reader.frameRate())), m_count(reader, progress)
    {
    }

    void add(MaskedFrame masked)
    {
        if (!m_firstTime)
            m_firstTime = masked.packed.time;
        masked.packed.time -= *m_firstTime;
        if (!masked.matteSample.empty())
            m_grid.add(masked.matteSample);
        m_writer.write(masked.packed);
        m_count.written(++m_written);
    }

    [[nodiscard]] int written() const { return m_written; }
    [[nodiscard]] std::vector<double> matte() const { return m_grid.cells(); }

    void finish()
    {
        m_writer.finish();
        m_count.complete();
    }

private:
    VideoWriter m_writer;
    ProgressCount m_count;
    MatteGrid m_grid;
    std::optional<double> m_firstTime;
    int m_written = 0;
};

} // namespace

VideoDepthMasker::VideoDepthMasker(std::string home, const ForegroundMasker& masker, int threads,
                                   const std::atomic<bool>* stop)
    : m_home(std::move(home)), m_masker(masker), m_threads(threads > 0 ? threads : QThread::idealThreadCount()),
      m_stop(stop)
{
}

void VideoDepthMasker::prepare(const std::string& path, const Progress& progress) const
{
    if (Depth::currentEntry(m_home, path))
        return;
    const double stamp = Depth::stamp(path);
    const auto made = make(path, progress);
    // A finished movie is kept whenever the stop came; an unfinished one
    // leaves the video to be tried again.
    if (!made && stopped())
        return;
    Depth::record(m_home, path,
                  {stamp, made ? std::optional(made->matte) : std::nullopt,
                   made ? std::optional(made->video) : std::nullopt});
}

FrameSize VideoDepthMasker::pictureSize(FrameSize upright)
{
    // Scaled as width times the cap over the width, so that a video twice as
    // wide as the cap halves exactly.
    const double scale = upright.width > widest ? double(widest) / upright.width : 1.0;
    const auto even = [](double side) { return static_cast<int>(side) & ~1; };
    return {even(upright.width * scale), even(scale < 1 ? double(upright.height) * widest / upright.width
                                                         : upright.height)};
}

bool VideoDepthMasker::isSubject(double meanCoverage)
{
    return meanCoverage > leastCoverage && meanCoverage < mostCoverage;
}

std::optional<VideoDepthMasker::Made> VideoDepthMasker::make(const std::string& path, const Progress& progress) const
{
    try {
        VideoReader reader(path);
        const FrameSize picture = pictureSize(reader.uprightSize());
        reader.setOutputSize(picture);
        const auto files = newFiles(DepthFiles::makeFolder(m_home));
        if (!files)
            return std::nullopt;
        PartFile movieFile(files->movie);
        LayeredMovie movie(files->movie, picture, reader, progress);
        {
            SubjectTrack track(m_masker, lookAgainEvery(reader));
            InOrderPool<MaskedFrame> pool(m_threads, m_threads + extraDepth);
            const auto take = [&](MaskedFrame masked) { movie.add(std::move(masked)); };
            for (int index = 0; !stopped(); ++index) {
                auto next = reader.next();
                if (!next)
                    break;
                // Each frame's subject is found from the one before, so one
                // after another; packing and writing go on beside.
                QImage mask = track.next(analysisCopy(*next));
                pool.submit([picture = std::move(*next), mask = std::move(mask), sampled = index % matteEvery == 0] {
                    return packFrame(picture, mask, sampled);
                }, take);
            }
            pool.drain(take);
        }
        if (movie.written() == 0 || stopped())
            return std::nullopt;
        movie.finish();
        const std::vector<double> cells = movie.matte();
        if (!isSubject(mean(cells)) || !writeMatte(cells, matteSide, picture, files->matte))
            return std::nullopt;
        movieFile.keep();
        return Made{files->movie, files->matte};
    } catch (const std::exception&) {
        // Unreadable or unwritable: the video gets no layered movie.
        return std::nullopt;
    }
}

bool VideoDepthMasker::writeMatte(std::span<const double> cells, int side, FrameSize aspect, const std::string& path)
{
    if (side <= 0 || aspect.width <= 0 || aspect.height <= 0 || cells.size() != size_t(side) * size_t(side))
        return false;
    const int rows = std::max(1, static_cast<int>(std::lround(double(side) * aspect.height / aspect.width)));
    QImage image(side, rows, QImage::Format_RGBA8888_Premultiplied);
    for (int r = 0; r < rows; ++r) {
        const int q = std::min(side * r / rows, side - 1);
        uchar* row = image.scanLine(r);
        for (int c = 0; c < side; ++c) {
            const double value = std::clamp(cells[size_t(q) * side + c] * 255, 0.0, 255.0);
            std::fill_n(row + 4 * c, 4, static_cast<uchar>(value));
        }
    }
    image.setColorSpace(QColorSpace::SRgb);
    return DepthFiles::writePng(image, path);
}

} // namespace qv
