// The processor time of one shimmer step of the classic card's bar as the
// band layer draws it at 1920×1080: the bar's picture at the step's date,
// and the frame's pixels where its band was or is now, drawn again over the
// pixels kept under the bar.
//   band-steps [--steps N] [--ratio R]
// The steps go 1/30 s apart over whole sweeps, so that the band lies over the
// bar's ends, its middle and beyond it in their share. Prints the median and
// the mean time of a step, over all steps and over those whose band shows,
// and the pixels a step hands on.
#include "scene/logic/PlayerCard.h"
#include "scene/logic/ProgressRow.h"
#include "scene/logic/Shimmer.h"
#include "scene/qt/items/ProgressBar.h"
#include "scene/qt/window/BandLayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>
#include <vector>

namespace {

using namespace qv;

// The scene's scale at 1920×1080.
constexpr double scale = 1.35;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

double mean(const std::vector<double>& values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

} // namespace

int main(int argc, char** argv)
{
    int steps = 3000;
    double ratio = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--steps") == 0)
            steps = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--ratio") == 0)
            ratio = std::max(0.5, std::atof(argv[i + 1]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    ProgressBar bar;
    const double width =
        (PlayerCard::width - 2 * PlayerCard::horizontalMargin - 2 * (ProgressRow::sideMinimumWidth + ProgressRow::spacing)) *
        scale;
    bar.setSize(QSizeF(width, ProgressRow::barHeight * scale));
    bar.setFill(QStringLiteral("shimmer"));
    QImage frame(QSize(1920, 1080) * ratio, QImage::Format_RGB32);
    frame.fill(QColor(30, 40, 50));
    frame.setDevicePixelRatio(ratio);
    // Where the renderer draws the bar's picture: on whole pixels, its own size.
    const QPointF at(760, 820);
    const QSizeF pictureSize = QSizeF(QSize(static_cast<int>(std::ceil(bar.width() * ratio)),
                                            static_cast<int>(std::ceil(bar.height() * ratio)))) /
                               ratio;
    const BandLayer::Placement placement{QTransform::fromTranslate(at.x(), at.y()),
                                         QRectF(QPointF(0, 0), pictureSize),
                                         QRectF(at, pictureSize).toAlignedRect()};
    BandLayer layer;
    (void)layer.keep(frame, bar, placement, ratio);

    std::vector<double> all;
    std::vector<double> shown;
    long long pixels = 0;
    const double start = 1'700'000'000.0;
    for (int step = 0; step < steps; ++step) {
        const double date = start + step * Shimmer::frameIntervalMs / 1000.0;
        const double begin = cpuSeconds();
        bar.setDate(date);
        const QRegion changed = layer.step(frame, ratio);
        const double took = (cpuSeconds() - begin) * 1e6;
        for (const QRect& rect : changed)
            pixels += static_cast<long long>(rect.width()) * rect.height();
        all.push_back(took);
        const QRectF band(Shimmer::bandOffset(width, date), 0, Shimmer::bandFraction * width, 1);
        if (band.right() > 0 && band.left() < width)
            shown.push_back(took);
    }
    std::printf("band-steps: %d steps of a %.1f×%.2f bar at ratio %.2f\n", steps, width,
                ProgressRow::barHeight * scale, ratio);
    std::printf("  every step      median %7.2f µs  mean %7.2f µs\n", median(all), mean(all));
    std::printf("  band over bar   median %7.2f µs  mean %7.2f µs  (%zu steps)\n", median(shown), mean(shown),
                shown.size());
    std::printf("  pixels handed on, mean a step: %lld\n", pixels / steps);
    return 0;
}
