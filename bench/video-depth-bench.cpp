// Times the layered movie of a video wallpaper, made as the application makes
// it: every frame masked by the saliency masker, on all cores.
//   video-depth-bench [--seconds S] [--size WxH] [--rate FPS] [--threads N] [--photo FILE] [--keep]
// Generates a clip of S seconds (10) at W x H (1920x1080) and FPS frames a
// second (30) under /tmp: a photograph (Debian's python3-skimage chelsea by
// default) filling the frame and panning slowly, so that every frame differs
// and has a subject. Prints the clip's making time, then the layered movie's
// wall time, frames a second, whether it was made and its file sizes.
#include "app/wallpaper/SaliencyMasker.h"
#include "app/wallpaper/VideoDepthMasker.h"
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

#include <charconv>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct Options {
    double seconds = 10;
    int width = 1920;
    int height = 1080;
    double rate = 30;
    int threads = 0;
    std::string photo = "/usr/lib/python3/dist-packages/skimage/data/chelsea.png";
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

bool writeClip(const Options& options, const std::string& path)
{
    const QImage photo = backdrop(options);
    if (photo.isNull())
        return false;
    const int frames = static_cast<int>(options.seconds * options.rate);
    qv::VideoWriter writer(path, {.width = options.width & ~1, .height = options.height & ~1, .frameRate = options.rate});
    const int spareX = photo.width() - options.width;
    const int spareY = photo.height() - options.height;
    for (int i = 0; i < frames; ++i) {
        const double along = frames > 1 ? double(i) / (frames - 1) : 0;
        const QImage view = photo.copy(static_cast<int>(spareX * along), static_cast<int>(spareY * (1 - along)),
                                       options.width & ~1, options.height & ~1);
        qv::RgbaFrame frame(view.width(), view.height(), i / options.rate);
        for (int y = 0; y < view.height(); ++y)
            std::memcpy(frame.row(y), view.constScanLine(y), frame.stride());
        writer.write(frame);
    }
    writer.finish();
    return true;
}

qint64 fileSize(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parse(argc, argv);
    if (!options) {
        fmt::print(stderr, "usage: video-depth-bench [--seconds S] [--size WxH] [--rate FPS] [--threads N] "
                           "[--photo FILE] [--keep]\n");
        return 2;
    }
    QTemporaryDir home(QDir::tempPath() + "/video-depth-bench-XXXXXX");
    home.setAutoRemove(!options->keep);
    const std::string clip = home.filePath("clip.mp4").toStdString();

    QElapsedTimer timer;
    timer.start();
    if (!writeClip(*options, clip)) {
        fmt::print(stderr, "cannot read the photograph {}\n", options->photo);
        return 1;
    }
    const int frames = static_cast<int>(options->seconds * options->rate);
    fmt::print("clip: {} frames of {}x{} at {} a second, made in {:.1f} s\n", frames, options->width,
               options->height, options->rate, timer.elapsed() / 1000.0);

    const qv::SaliencyMasker masker;
    const int threads = options->threads > 0 ? options->threads : QThread::idealThreadCount();
    double last = 0;
    timer.restart();
    const auto made = qv::VideoDepthMasker(home.path().toStdString(), masker, threads)
                          .make(clip, [&](double value) { last = value; });
    const double seconds = timer.elapsed() / 1000.0;
    fmt::print("layered movie on {} threads: {:.1f} s, {:.1f} frames a second, last progress {}\n", threads, seconds,
               frames / seconds, last);
    if (made)
        fmt::print("made: {} ({} bytes), {} ({} bytes)\n", made->video, fileSize(made->video), made->matte,
                   fileSize(made->matte));
    else
        fmt::print("no layered movie: the subject's average coverage was out of range or a file failed\n");
    if (options->keep)
        fmt::print("kept in {}\n", home.path().toStdString());
    return 0;
}
