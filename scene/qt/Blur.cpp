#include "scene/qt/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

// The shrunk copy keeps the radius at about this many pixels: small enough to
// be quick, large enough that the box passes smooth into a Gaussian look.
constexpr double workingRadius = 4;

// One running-sum pass over `count` pixels spaced `step` apart.
void blurLine(uint32_t* pixels, int count, int step, int halfWidth, std::vector<uint32_t>& scratch)
{
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        scratch[static_cast<size_t>(i)] = pixels[static_cast<ptrdiff_t>(i) * step];
    const int window = 2 * halfWidth + 1;
    uint32_t sum[4] = {0, 0, 0, 0};
    const auto channel = [](uint32_t p, int c) { return (p >> (8 * c)) & 0xffu; };
    const auto at = [&](int i) { return scratch[static_cast<size_t>(std::clamp(i, 0, count - 1))]; };
    for (int i = -halfWidth; i <= halfWidth; ++i) {
        for (int c = 0; c < 4; ++c)
            sum[c] += channel(at(i), c);
    }
    for (int i = 0; i < count; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= ((sum[c] + static_cast<uint32_t>(window / 2)) / static_cast<uint32_t>(window)) << (8 * c);
        pixels[static_cast<ptrdiff_t>(i) * step] = out;
        const uint32_t leaving = at(i - halfWidth);
        const uint32_t entering = at(i + halfWidth + 1);
        for (int c = 0; c < 4; ++c)
            sum[c] = sum[c] - channel(leaving, c) + channel(entering, c);
    }
}

} // namespace

void boxBlur(QImage& image, int halfWidth, int passes)
{
    if (image.isNull() || halfWidth < 1)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<uint32_t*>(image.bits());
    std::vector<uint32_t> scratch;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y)
            blurLine(bits + static_cast<ptrdiff_t>(y) * stride, width, 1, halfWidth, scratch);
        for (int x = 0; x < width; ++x)
            blurLine(bits + x, height, stride, halfWidth, scratch);
    }
}

BlurSteps blurSteps(double radius)
{
    const double shrink = std::max(1.0, radius / workingRadius);
    // Three boxes of half-width r make a Gaussian of about r standard deviations.
    return {shrink, std::max(1, static_cast<int>(std::lround(radius / shrink / 2)))};
}

QImage blurred(const QImage& source, double radius)
{
    if (source.isNull())
        return {};
    QImage work = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius <= 0)
        return work;
    const BlurSteps steps = blurSteps(radius);
    const QSize small(std::max(1, static_cast<int>(std::lround(source.width() / steps.shrink))),
                      std::max(1, static_cast<int>(std::lround(source.height() / steps.shrink))));
    if (small != source.size())
        work = work.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    boxBlur(work, steps.reach);
    if (small != source.size())
        work = work.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return work;
}

} // namespace qv
