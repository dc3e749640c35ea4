// Times the layered movie of a video wallpaper, made as the application makes
// it: each frame's subject followed from the frame before by the saliency
// masker, the frames packed on all cores unless --threads says otherwise.
//   video-depth-bench [--seconds S] [--size WxH] [--rate FPS] [--threads N] [--photo FILE] [--clip FILE] [--keep]
// Generates a clip of S seconds (10) at W x H (1920x1080) and FPS frames a
// second (30) under /tmp: a photograph (Debian's python3-skimage chelsea by
// default) filling the frame and panning slowly, so that every frame differs.
// Prints the clip's making time, then the layered movie's wall time, frames
// a second, processor time a frame, in how many frames the subject was looked
// for afresh and in how many followed, whether the movie was made and
// its file sizes, and how steady the subject's mask is: the overlap
// (intersection over union) of each frame's mask with the one before, moved
// by the pan between them so that only the mask's own changes count. With
// --clip it works on that video instead (one made with ffmpeg, say), whose
// mask's steadiness it cannot measure without knowing how it moves.
#include "app/wallpaper/SaliencyMasker.h"
#include "app/wallpaper/VideoDepthMasker.h"
#include "media/LayeredFrame.h"
#include "media/VideoReader.h"
#include "media/VideoWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Options {
    double seconds = 10;
    int width = 1920;
    int height = 1080;
    double rate = 30;
    int threads = 0;
    std::string photo = "/usr/lib/python3/dist-packages/skimage/data/chelsea.png";
    std::optional<std::string> clip;
    bool keep = false;
};

template <typename T>
bool number(const char* text, T& out)
{
    const char* end = text + std::strlen(text);
    return std::from_chars(text, end, out).ptr == end;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--keep")
            options.keep = true;
        else if (arg == "--seconds" && hasValue && number(argv[++i], options.seconds))
            continue;
        else if (arg == "--rate" && hasValue && number(argv[++i], options.rate))
            continue;
        else if (arg == "--threads" && hasValue && number(argv[++i], options.threads))
            continue;
        else if (arg == "--photo" && hasValue)
            options.photo = argv[++i];
        else if (arg == "--clip" && hasValue)
            options.clip = argv[++i];
        else if (arg == "--size" && hasValue) {
            const std::string size = argv[++i];
            const auto x = size.find('x');
            if (x == std::string::npos || !number(size.substr(0, x).c_str(), options.width) ||
                !number(size.substr(x + 1).c_str(), options.height))
                return std::nullopt;
        } else
            return std::nullopt;
    }
    if (options.seconds <= 0 || options.rate <= 0 || options.width <= 0 || options.height <= 0)
        return std::nullopt;
    return options;
}

// The photograph a little larger than the frame, so that it can pan.
QImage backdrop(const Options& options)
{
    const QImage photo(QString::fromStdString(options.photo));
    if (photo.isNull())
        return {};
    return photo
        .scaled(QSize(options.width, options.height) * 1.1, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGBX8888);
}

int frameCount(const Options& options)
{
    return static_cast<int>(options.seconds * options.rate);
}

// Where frame `index` starts in the photograph: the view pans from the bottom
// left to the top right over the whole clip.
QPoint panAt(const Options& options, QSize photo, int index)
{
    const int frames = frameCount(options);
    const double along = frames > 1 ? double(index) / (frames - 1) : 0;
    return {static_cast<int>((photo.width() - options.width) * along),
            static_cast<int>((photo.height() - options.height) * (1 - along))};
}

bool writeClip(const Options& options, const std::string& path)
{
    const QImage photo = backdrop(options);
    if (photo.isNull())
        return false;
    const int frames = frameCount(options);
    qv::VideoWriter writer(path, {.width = options.width & ~1, .height = options.height & ~1, .frameRate = options.rate});
    for (int i = 0; i < frames; ++i) {
        const QPoint pan = panAt(options, photo.size(), i);
        const QImage view = photo.copy(pan.x(), pan.y(), options.width & ~1, options.height & ~1);
        qv::RgbaFrame frame(view.width(), view.height(), i / options.rate);
        for (int y = 0; y < view.height(); ++y)
            std::memcpy(frame.row(y), view.constScanLine(y), frame.stride());
        writer.write(frame);
    }
    writer.finish();
    return true;
}

// The saliency masker, counting the frames it analyses afresh and those it
// follows from the frame before: where the processor time goes.
class CountingMasker final : public qv::ForegroundMasker {
public:
    QImage mask(const QImage& picture) const override
    {
        ++m_analysed;
        return m_masker.mask(picture);
    }
    QImage follow(const QImage& picture, const QImage& previous) const override
    {
        ++m_followed;
        return m_masker.follow(picture, previous);
    }
    [[nodiscard]] int analysed() const { return m_analysed; }
    [[nodiscard]] int followed() const { return m_followed; }

private:
    qv::SaliencyMasker m_masker;
    mutable std::atomic<int> m_analysed = 0;
    mutable std::atomic<int> m_followed = 0;
};

// The frames of a video of the user's; 0 when it cannot be read.
int framesIn(const std::string& path)
{
    try {
        qv::VideoReader reader(path);
        int frames = 0;
        while (reader.next())
            ++frames;
        return frames;
    } catch (const std::exception&) {
        return 0;
    }
}

// The clip worked on and its frame count: the given one, or a pan across the
// photograph written under `folder`; nothing when neither can be had.
std::optional<std::pair<std::string, int>> clipFor(const Options& options, const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    if (options.clip) {
        const int frames = framesIn(*options.clip);
        if (frames == 0) {
            fmt::print(stderr, "cannot read the video {}\n", *options.clip);
            return std::nullopt;
        }
        fmt::print("clip: {}, {} frames\n", *options.clip, frames);
        return std::pair(*options.clip, frames);
    }
    const std::string clip = (folder + "/clip.mp4").toStdString();
    if (!writeClip(options, clip)) {
        fmt::print(stderr, "cannot read the photograph {}\n", options.photo);
        return std::nullopt;
    }
    const int frames = frameCount(options);
    fmt::print("clip: {} frames of {}x{} at {} a second, made in {:.1f} s\n", frames, options.width, options.height,
               options.rate, timer.elapsed() / 1000.0);
    return std::pair(clip, frames);
}

qint64 fileSize(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).size();
}

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Intersection over union of two frames' masks (alpha above one half), the
// later one's point p compared with the earlier one's point p + `shift`.
double overlap(const qv::RgbaFrame& earlier, const qv::RgbaFrame& later, QPoint shift)
{
    long both = 0;
    long either = 0;
    for (int y = 0; y < later.height; ++y) {
        const int ey = y + shift.y();
        if (ey < 0 || ey >= earlier.height)
            continue;
        for (int x = 0; x < later.width; ++x) {
            const int ex = x + shift.x();
            if (ex < 0 || ex >= earlier.width)
                continue;
            const bool a = earlier.at(ex, ey)[3] > 127;
            const bool b = later.at(x, y)[3] > 127;
            both += a && b ? 1 : 0;
            either += a || b ? 1 : 0;
        }
    }
    return either == 0 ? 1.0 : double(both) / double(either);
}

// The overlap of each frame's mask in the movie with the one before.
std::vector<double> overlaps(const Options& options, const std::string& movie)
{
    const QSize photo = backdrop(options).size();
    qv::VideoReader reader(movie);
    std::vector<double> found;
    std::optional<qv::RgbaFrame> previous;
    for (int index = 0;; ++index) {
        auto frame = reader.next();
        if (!frame)
            break;
        qv::RgbaFrame cutout = qv::LayeredFrame::unpack(*frame);
        if (previous)
            found.push_back(overlap(*previous, cutout, panAt(options, photo, index) - panAt(options, photo, index - 1)));
        previous = std::move(cutout);
    }
    return found;
}

void printOverlaps(std::vector<double> found)
{
    if (found.empty())
        return;
    std::sort(found.begin(), found.end());
    const size_t middle = found.size() / 2;
    const double median = found.size() % 2 ? found[middle] : (found[middle - 1] + found[middle]) / 2;
    const size_t tenth = found.size() / 10;
    fmt::print("mask overlap with the frame before, pan removed: median {:.4f}, minimum {:.4f}, tenth lowest {:.4f} "
               "({} pairs)\n",
               median, found.front(), found[tenth], found.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parse(argc, argv);
    if (!options) {
        fmt::print(stderr, "usage: video-depth-bench [--seconds S] [--size WxH] [--rate FPS] [--threads N] "
                           "[--photo FILE] [--clip FILE] [--keep]\n");
        return 2;
    }
    QTemporaryDir home(QDir::tempPath() + "/video-depth-bench-XXXXXX");
    home.setAutoRemove(!options->keep);
    const auto clipAndFrames = clipFor(*options, home.path());
    if (!clipAndFrames)
        return 1;
    const auto& [clip, frames] = *clipAndFrames;

    QElapsedTimer timer;
    const CountingMasker masker;
    const int threads = options->threads > 0 ? options->threads : QThread::idealThreadCount();
    double last = 0;
    timer.start();
    const double processorAtStart = processorSeconds();
    const auto made = qv::VideoDepthMasker(home.path().toStdString(), masker, threads)
                          .make(clip, [&](double value) { last = value; });
    const double seconds = timer.elapsed() / 1000.0;
    const double processor = processorSeconds() - processorAtStart;
    fmt::print("layered movie on {} threads: {:.1f} s, {:.1f} frames a second, last progress {}\n", threads, seconds,
               frames / seconds, last);
    fmt::print("processor time: {:.1f} s, {:.3f} s a frame\n", processor, processor / frames);
    fmt::print("subject: looked for afresh in {} frames, followed in {}, of {}\n", masker.analysed(),
               masker.followed(), frames);
    if (made) {
        fmt::print("made: {} ({} bytes), {} ({} bytes)\n", made->video, fileSize(made->video), made->matte,
                   fileSize(made->matte));
        if (!options->clip)
            printOverlaps(overlaps(*options, made->video));
    } else
        fmt::print("no layered movie: the subject's average coverage was out of range or a file failed\n");
    if (options->keep)
        fmt::print("kept in {}\n", home.path().toStdString());
    return 0;
}
