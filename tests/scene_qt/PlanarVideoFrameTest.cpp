// Video frames made pictures on the processor, as players hand them over:
// YUV in the layouts and colour matrices they use, plain and layered.
#include "media/PlanarFrame.h"
#include "scene/qt/video/VideoFrameImages.h"

#include <QColor>
#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace qv::test {
namespace {

struct Yuv {
    int y, u, v;
};

// Bytes whose last one is the last readable byte: an inaccessible page
// follows, as at the end of a mapped file or a driver's buffer.
class GuardedBytes {
public:
    explicit GuardedBytes(size_t bytes)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        m_length = (bytes + page - 1) / page * page + page;
        void* map = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            return;
        m_map = static_cast<uint8_t*>(map);
        if (mprotect(m_map + m_length - page, page, PROT_NONE) == 0)
            m_data = m_map + m_length - page - bytes;
    }
    ~GuardedBytes()
    {
        if (m_map)
            munmap(m_map, m_length);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    uint8_t* data() const { return m_data; }

private:
    uint8_t* m_map = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_length = 0;
};

// Named colours in 8-bit YUV on the video range.
constexpr Yuv white{235, 128, 128};
constexpr Yuv black{16, 128, 128};
constexpr Yuv red709{63, 102, 240};
constexpr Yuv red601{81, 90, 240};

// Fills rows [top, top + rows) of a mapped frame with one colour; `top` and
// `rows` even.
void fill(QVideoFrame& frame, int top, int rows, Yuv c)
{
    const int w = frame.width();
    for (int y = top; y < top + rows; ++y)
        std::memset(frame.bits(0) + y * frame.bytesPerLine(0), c.y, w);
    for (int y = top / 2; y < (top + rows) / 2; ++y) {
        switch (frame.pixelFormat()) {
        case QVideoFrameFormat::Format_NV12:
            for (int x = 0; x < w / 2; ++x) {
                frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x] = static_cast<uchar>(c.u);
                frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x + 1] = static_cast<uchar>(c.v);
            }
            break;
        case QVideoFrameFormat::Format_YV12:
            std::memset(frame.bits(1) + y * frame.bytesPerLine(1), c.v, w / 2);
            std::memset(frame.bits(2) + y * frame.bytesPerLine(2), c.u, w / 2);
            break;
        default:
            std::memset(frame.bits(1) + y * frame.bytesPerLine(1), c.u, w / 2);
            std::memset(frame.bits(2) + y * frame.bytesPerLine(2), c.v, w / 2);
            break;
        }
    }
}

QVideoFrame frameOf(QVideoFrameFormat::PixelFormat pixels, QSize size, QVideoFrameFormat::ColorSpace space,
                    Yuv top, std::optional<Yuv> bottom = std::nullopt)
{
    QVideoFrameFormat format(size, pixels);
    format.setColorSpace(space);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    fill(frame, 0, bottom ? size.height() / 2 : size.height(), top);
    if (bottom)
        fill(frame, size.height() / 2, size.height() / 2, *bottom);
    frame.unmap();
    return frame;
}

// Every pixel, the last columns too, within the rounding of the conversion.
void expectEvery(const QImage& image, QColor expected, const std::string& what)
{
    ASSERT_FALSE(image.isNull()) << what;
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - expected.red()) > 3 || std::abs(c.green() - expected.green()) > 3 ||
                std::abs(c.blue() - expected.blue()) > 3 || std::abs(c.alpha() - expected.alpha()) > 3) {
                if (wrong++ == 0)
                    ADD_FAILURE() << what << " at " << x << "," << y << ": " << c.name(QColor::HexArgb).toStdString()
                                  << " for " << expected.name(QColor::HexArgb).toStdString();
            }
        }
}

TEST(PlanarVideoFrame, EachLayoutAndMatrixGivesTheColoursQtGives)
{
    using F = QVideoFrameFormat;
    struct Case {
        F::PixelFormat pixels;
        QSize size;
        F::ColorSpace space;
        Yuv yuv;
        QColor rgb;
    };
    const Case cases[] = {
        {F::Format_YUV420P, {32, 16}, F::ColorSpace_BT709, white, Qt::white},
        {F::Format_YUV420P, {32, 16}, F::ColorSpace_BT709, black, Qt::black},
        {F::Format_YUV420P, {32, 16}, F::ColorSpace_BT709, red709, QColor(255, 0, 0)},
        {F::Format_YUV420P, {32, 16}, F::ColorSpace_BT601, red601, QColor(255, 0, 0)},
        // Unnamed: BT.709 for HD pictures, BT.601 below.
        {F::Format_YUV420P, {16, 720}, F::ColorSpace_Undefined, red709, QColor(255, 0, 0)},
        {F::Format_YUV420P, {32, 16}, F::ColorSpace_Undefined, red601, QColor(255, 0, 0)},
        // The chroma planes swapped, or interleaved.
        {F::Format_YV12, {32, 16}, F::ColorSpace_BT709, red709, QColor(255, 0, 0)},
        {F::Format_NV12, {32, 16}, F::ColorSpace_BT709, red709, QColor(255, 0, 0)},
        // A width that is no multiple of 16 takes swscale's generic path.
        {F::Format_YUV420P, {18, 10}, F::ColorSpace_BT709, red709, QColor(255, 0, 0)},
        {F::Format_NV12, {18, 10}, F::ColorSpace_BT709, white, Qt::white},
    };
    PlanarConverter converter;
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.pixels) + " " + std::to_string(c.size.width()) + "x" +
                                 std::to_string(c.size.height()) + " space " + std::to_string(c.space);
        const auto images = VideoFrameImages::images(frameOf(c.pixels, c.size, c.space, c.yuv), false, converter);
        EXPECT_EQ(images.picture.size(), c.size) << what;
        expectEvery(images.picture, c.rgb, what);
        EXPECT_TRUE(images.subject.isNull()) << what;
    }
}

TEST(PlanarVideoFrame, ALayeredFrameIsThePictureSeenThroughItsGreyMatte)
{
    using F = QVideoFrameFormat;
    PlanarConverter converter;
    // Luminance 126 on the video range is half opacity on the full scale.
    const auto images = VideoFrameImages::images(
        frameOf(F::Format_YUV420P, {32, 32}, F::ColorSpace_BT709, red709, Yuv{126, 128, 128}), true, converter);
    EXPECT_EQ(images.picture.size(), QSize(32, 16));
    expectEvery(images.picture, QColor(255, 0, 0), "picture");
    ASSERT_EQ(images.subject.format(), QImage::Format_ARGB32_Premultiplied);
    expectEvery(images.subject.convertToFormat(QImage::Format_ARGB32), QColor(255, 0, 0, 128), "subject");

    const auto opaque = VideoFrameImages::images(
        frameOf(F::Format_NV12, {18, 20}, F::ColorSpace_BT709, white, white), true, converter);
    expectEvery(opaque.subject.convertToFormat(QImage::Format_ARGB32), Qt::white, "opaque subject");
    const auto clear = VideoFrameImages::images(
        frameOf(F::Format_NV12, {18, 20}, F::ColorSpace_BT709, white, black), true, converter);
    expectEvery(clear.subject, QColor(0, 0, 0, 0), "clear subject");
}

TEST(PlanarVideoFrame, RowsThatCutThroughChromaOrLeaveTheFrameAreRefused)
{
    PlanarConverter converter;
    std::vector<uint8_t> luma(16 * 8, 200), chroma(8 * 4, 128);
    PlanarFrame frame;
    frame.width = 16;
    frame.height = 8;
    frame.planes[0] = luma.data();
    frame.planes[1] = chroma.data();
    frame.planes[2] = chroma.data();
    frame.strides[0] = 16;
    frame.strides[1] = frame.strides[2] = 8;
    std::vector<uint8_t> out(16 * 8 * 4);
    EXPECT_TRUE(converter.toRgb32(frame, 2, 4, out.data(), 64));
    EXPECT_FALSE(converter.toRgb32(frame, 1, 4, out.data(), 64));
    EXPECT_FALSE(converter.toRgb32(frame, 6, 4, out.data(), 64));
    EXPECT_FALSE(converter.toGrey(frame, 0, 0, out.data(), 16));
    frame.planes[2] = nullptr;
    EXPECT_FALSE(converter.toRgb32(frame, 0, 8, out.data(), 64));
}

TEST(PlanarVideoFrame, PlanesEndingAtTheEndOfTheirMappingAreConvertedWithoutReadingPastIt)
{
    struct Plane {
        int rowBytes;
        int rows;
    };
    struct Case {
        YuvLayout layout;
        int width, height;
    };
    // Rows exactly as long as their pixels, each plane's last byte the last
    // readable one: swscale's vector code reads on past it unless given room.
    const auto planesOf = [](const Case& c) {
        const int halfWidth = (c.width + 1) / 2, halfHeight = (c.height + 1) / 2;
        switch (c.layout) {
        case YuvLayout::yuv420p:
            return std::vector<Plane>{{c.width, c.height}, {halfWidth, halfHeight}, {halfWidth, halfHeight}};
        case YuvLayout::nv12:
        case YuvLayout::nv21: return std::vector<Plane>{{c.width, c.height}, {2 * halfWidth, halfHeight}};
        case YuvLayout::yuv422p:
            return std::vector<Plane>{{c.width, c.height}, {halfWidth, c.height}, {halfWidth, c.height}};
        case YuvLayout::yuv444p:
            return std::vector<Plane>{{c.width, c.height}, {c.width, c.height}, {c.width, c.height}};
        case YuvLayout::yuyv:
        case YuvLayout::uyvy: return std::vector<Plane>{{4 * halfWidth, c.height}};
        }
        return std::vector<Plane>{};
    };
    std::vector<Case> cases;
    for (const YuvLayout layout : {YuvLayout::yuv420p, YuvLayout::nv12, YuvLayout::nv21, YuvLayout::yuv422p,
                                   YuvLayout::yuv444p, YuvLayout::yuyv, YuvLayout::uyvy}) {
        cases.push_back({layout, 18, 11});
        cases.push_back({layout, 1080, 35});
        cases.push_back({layout, 1920, 9});
    }
    PlanarConverter converter;
    for (const Case& c : cases) {
        const std::string what = std::to_string(static_cast<int>(c.layout)) + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height);
        const std::vector<Plane> planes = planesOf(c);
        std::vector<std::unique_ptr<GuardedBytes>> guarded;
        std::vector<std::vector<uint8_t>> roomy;
        PlanarFrame atEnd, withRoom;
        atEnd.layout = withRoom.layout = c.layout;
        atEnd.width = withRoom.width = c.width;
        atEnd.height = withRoom.height = c.height;
        for (size_t i = 0; i < planes.size(); ++i) {
            const size_t bytes = static_cast<size_t>(planes[i].rowBytes) * planes[i].rows;
            guarded.push_back(std::make_unique<GuardedBytes>(bytes));
            ASSERT_NE(guarded.back()->data(), nullptr);
            for (size_t b = 0; b < bytes; ++b)
                guarded.back()->data()[b] = static_cast<uint8_t>(b % planes[i].rowBytes * 7 +
                                                                 b / planes[i].rowBytes * 13 + i * 60);
            roomy.emplace_back(guarded.back()->data(), guarded.back()->data() + bytes);
            roomy.back().resize(bytes + 4096);
            atEnd.planes[i] = guarded.back()->data();
            withRoom.planes[i] = roomy.back().data();
            atEnd.strides[i] = withRoom.strides[i] = planes[i].rowBytes;
            atEnd.sizes[i] = bytes;
            withRoom.sizes[i] = roomy.back().size();
        }
        // The whole frame, and its lower rows alone as a layered frame's matte.
        for (const auto& [top, rows] : {std::pair{0, c.height}, std::pair{2, c.height - 2}}) {
            std::vector<uint8_t> colour(static_cast<size_t>(c.width) * rows * 4), expected(colour.size());
            ASSERT_TRUE(converter.toRgb32(atEnd, top, rows, colour.data(), c.width * 4)) << what;
            ASSERT_TRUE(converter.toRgb32(withRoom, top, rows, expected.data(), c.width * 4)) << what;
            EXPECT_TRUE(colour == expected) << what << " from row " << top;
            std::vector<uint8_t> grey(static_cast<size_t>(c.width) * rows), expectedGrey(grey.size());
            ASSERT_TRUE(converter.toGrey(atEnd, top, rows, grey.data(), c.width)) << what;
            ASSERT_TRUE(converter.toGrey(withRoom, top, rows, expectedGrey.data(), c.width)) << what;
            EXPECT_TRUE(grey == expectedGrey) << what << " from row " << top;
        }
        // A mapping shorter than the rows the frame claims is refused, not read past.
        atEnd.sizes[planes.size() - 1] -= 1;
        std::vector<uint8_t> out(static_cast<size_t>(c.width) * c.height * 4);
        EXPECT_FALSE(converter.toRgb32(atEnd, 0, c.height, out.data(), c.width * 4)) << what;
    }
}

} // namespace
} // namespace qv::test
