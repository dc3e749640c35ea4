// Runs the subject masker on photographs and tells how it does:
//   qv-cutout [--out DIR] [PICTURE...]
// For each picture: its size, the share of it the subject covers, whether that
// share makes a cut-out (more than 2 % and less than half), and the time the
// masker took. With --out, each picture's subject is written to DIR as
// NAME-subject.png over a checkerboard, to judge by eye what it kept, and its
// mask as NAME-mask.png (grey: white on the subject), to make clips of. Without
// pictures, the photographs of Debian's python3-skimage: astronaut, chelsea
// and coffee.
#include "app/wallpaper/DepthMasker.h"
#include "app/wallpaper/SaliencyMasker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* samplePhotos = "/usr/lib/python3/dist-packages/skimage/data";

struct Options {
    std::optional<std::string> out;
    std::vector<std::string> pictures;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            options.out = argv[++i];
        else if (!arg.empty() && arg[0] != '-')
            options.pictures.push_back(arg);
        else
            return std::nullopt;
    }
    if (options.pictures.empty())
        for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png"})
            options.pictures.push_back(fmt::format("{}/{}", samplePhotos, name));
    return options;
}

// The subject over a checkerboard, where the background was.
QImage subjectView(const QImage& picture, const QImage& mask)
{
    QImage view(picture.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&view);
    constexpr int cell = 16;
    for (int y = 0; y < view.height(); y += cell)
        for (int x = 0; x < view.width(); x += cell)
            painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(70, 70, 70) : QColor(110, 110, 110));
    QImage subject = picture.convertToFormat(QImage::Format_ARGB32);
    subject.setAlphaChannel(mask);
    painter.drawImage(0, 0, subject);
    return view;
}

bool measure(const qv::ForegroundMasker& masker, const std::string& path, const std::optional<std::string>& out)
{
    const QImage picture = qv::DepthMasker::load(path);
    if (picture.isNull()) {
        fmt::print(stderr, "qv-cutout: cannot read {}\n", path);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    const QImage mask = masker.mask(picture);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double coverage = qv::DepthMasker::averageAlpha(mask);
    const QFileInfo file(QString::fromStdString(path));
    fmt::print("{:<24} {:>5}x{:<5} subject {:5.3f}  {:<10}  {:5.2f} s\n", file.fileName().toStdString(), picture.width(),
               picture.height(), coverage, qv::DepthMasker::isSubject(coverage) ? "cut out" : "no cut-out", seconds);
    if (out && !mask.isNull()) {
        const QString name = file.completeBaseName() + "-subject.png";
        subjectView(picture, mask).save(QString::fromStdString(*out) + "/" + name);
        mask.save(QString::fromStdString(*out) + "/" + file.completeBaseName() + "-mask.png");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parse(argc, argv);
    if (!options) {
        fmt::print(stderr, "usage: qv-cutout [--out DIR] [PICTURE...]\n");
        return 2;
    }
    const qv::SaliencyMasker masker;
    bool all = true;
    for (const std::string& path : options->pictures)
        all = measure(masker, path, options->out) && all;
    return all ? 0 : 1;
}
