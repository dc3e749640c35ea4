#include "scene/qt/pixels/Blur.h"

#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace qv {
namespace {

// The box blur as it is defined: each channel of each pixel the rounded
// average of the 2h + 1 pixels around it along the row, then along the
// column, the edge pixels standing in for those beyond the edge; `passes`
// times.
QImage plainBoxBlur(QImage image, int h, int passes)
{
    const int w = image.width();
    const int height = image.height();
    const int window = 2 * h + 1;
    const auto average = [&](auto pixelAt, int count, int i) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            uint32_t sum = 0;
            for (int k = i - h; k <= i + h; ++k)
                sum += (pixelAt(std::clamp(k, 0, count - 1)) >> (8 * c)) & 0xffu;
            out |= ((sum + window / 2) / window) << (8 * c);
        }
        return out;
    };
    for (int pass = 0; pass < passes; ++pass) {
        QImage rows = image;
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            auto* out = reinterpret_cast<uint32_t*>(rows.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = average([&](int k) { return in[k]; }, w, x);
        }
        image = rows;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < height; ++y) {
                const auto at = [&](int k) { return reinterpret_cast<const uint32_t*>(rows.constScanLine(k))[x]; };
                reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = average(at, height, y);
            }
        }
    }
    return image;
}

// Premultiplied pixels: no channel above the opacity.
QImage noise(int width, int height, uint32_t seed)
{
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t a = random() % 256;
            const auto channel = [&] { return a == 0 ? 0u : static_cast<uint32_t>(random() % (a + 1)); };
            line[x] = (a << 24) | (channel() << 16) | (channel() << 8) | channel();
        }
    }
    return image;
}

struct BlurCase {
    int width;
    int height;
    int halfWidth;
    int passes;
};

// Every pixel as the definition has it, at the half-widths the scene uses,
// for pictures narrower and shorter than the window, and past the widest
// window whose sums fit the fast lanes.
TEST(Blur, TheBoxBlurIsThePlainBoxFilter)
{
    const BlurCase cases[] = {
        {37, 23, 1, 3}, {64, 9, 2, 3}, {5, 41, 2, 1}, {3, 2, 2, 3}, {1, 1, 1, 3},
        {300, 4, 128, 1}, {260, 3, 129, 1}, {17, 300, 140, 2},
    };
    uint32_t seed = 1;
    for (const BlurCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " h " << c.halfWidth << " passes "
                                        << c.passes);
        const QImage source = noise(c.width, c.height, seed++);
        QImage fast = source;
        boxBlur(fast, c.halfWidth, c.passes);
        const QImage plain = plainBoxBlur(source, c.halfWidth, c.passes);
        ASSERT_EQ(fast.format(), plain.format());
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(0, std::memcmp(fast.constScanLine(y), plain.constScanLine(y), static_cast<size_t>(c.width) * 4))
                << "row " << y;
    }
}

// Noise in a few patches on a clear picture, as a text's picture has its
// glyphs inside clear margins: some well inside, some near or on an edge.
QImage patches(int width, int height, const std::vector<QRect>& marks, uint32_t seed)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage texture = noise(width, height, seed);
    for (const QRect& mark : marks)
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            std::memcpy(image.scanLine(y) + mark.left() * 4, texture.constScanLine(y) + mark.left() * 4,
                        static_cast<size_t>(mark.width()) * 4);
    return image;
}

// The blur works only on the part of the picture it can reach: the clear
// pixels around it come out as the plain filter leaves them, whether the
// marks stand far from the edges, reach them, or stand closer to them than
// the blur spreads.
TEST(Blur, AClearMarginComesOutAsThePlainFilterLeavesIt)
{
    struct PatchCase {
        int width;
        int height;
        std::vector<QRect> marks;
        int halfWidth;
        int passes;
    };
    const PatchCase cases[] = {
        {120, 40, {QRect(40, 15, 30, 8)}, 2, 3},
        {120, 40, {QRect(0, 0, 3, 2), QRect(117, 37, 3, 3)}, 2, 3},
        {120, 40, {QRect(4, 30, 5, 5), QRect(90, 3, 20, 2)}, 2, 3},
        {64, 64, {QRect(31, 31, 1, 1)}, 1, 3},
        {64, 20, {QRect(10, 9, 44, 2)}, 5, 2},
        {30, 30, {}, 2, 3},
    };
    uint32_t seed = 11;
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " marks " << c.marks.size() << " h "
                                        << c.halfWidth);
        const QImage source = patches(c.width, c.height, c.marks, seed++);
        QImage fast = source;
        boxBlur(fast, c.halfWidth, c.passes);
        const QImage plain = plainBoxBlur(source, c.halfWidth, c.passes);
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(0, std::memcmp(fast.constScanLine(y), plain.constScanLine(y), static_cast<size_t>(c.width) * 4))
                << "row " << y;
    }
}

// A picture whose rows lie further apart than its width: only the pixels are
// blurred, what lies between the rows is left alone.
TEST(Blur, RowsFurtherApartThanTheWidthKeepWhatLiesBetween)
{
    constexpr int width = 19;
    constexpr int height = 13;
    constexpr int stride = 32; // pixels
    std::vector<uint32_t> memory(static_cast<size_t>(stride * height), 0xdeadbeef);
    const QImage source = noise(width, height, 7);
    QImage image(reinterpret_cast<uchar*>(memory.data()), width, height, stride * 4,
                 QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), source.constScanLine(y), width * 4);
    boxBlur(image, 2);
    const QImage plain = plainBoxBlur(source, 2, 3);
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(0, std::memcmp(image.constScanLine(y), plain.constScanLine(y), width * 4)) << "row " << y;
        for (int x = width; x < stride; ++x)
            EXPECT_EQ(memory[static_cast<size_t>(y * stride + x)], 0xdeadbeefu);
    }
}

} // namespace
} // namespace qv
