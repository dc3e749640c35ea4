#include "scene/qt/pixels/Blur.h"
#include "scene/qt/pixels/ScaledOnThisThread.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// The shrunk copy keeps the radius at about this many pixels: small enough to
// be quick, large enough that the box passes smooth into a Gaussian look.
constexpr double workingRadius = 4;

// The sums of a window run over the four channels of a pixel at once, each
// channel in a lane of its own: 16 bits hold the sum of up to 257 bytes,
// 32 bits that of any window.
template <typename Sum>
struct Lanes;

template <>
struct Lanes<uint64_t> {
    static constexpr int width = 16;
    static uint64_t spread(uint32_t p)
    {
        uint64_t x = p;
        x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
        return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    }
};

template <>
struct Lanes<unsigned __int128> {
    static constexpr int width = 32;
    static unsigned __int128 spread(uint32_t p)
    {
        unsigned __int128 x = 0;
        for (int c = 3; c >= 0; --c)
            x = (x << 32) | ((p >> (8 * c)) & 0xffu);
        return x;
    }
};

// Rounded averages of the window's sums, one for every sum a channel can
// reach: a look-up in place of four divisions a pixel.
class Averages {
public:
    explicit Averages(int window) : m_table(static_cast<size_t>(255 * window + 1))
    {
        const auto w = static_cast<uint32_t>(window);
        for (uint32_t sum = 0; sum < m_table.size(); ++sum)
            m_table[sum] = static_cast<uint8_t>((sum + w / 2) / w);
    }

    template <typename Sum>
    [[nodiscard]] uint32_t pixel(Sum sum) const
    {
        return channel<Sum, 0>(sum) | channel<Sum, 1>(sum) | channel<Sum, 2>(sum) | channel<Sum, 3>(sum);
    }

private:
    // Spelled out channel by channel: a loop over them costs the blur a
    // third of its time in shifts by a register.
    template <typename Sum, int c>
    [[nodiscard]] uint32_t channel(Sum sum) const
    {
        constexpr int lane = Lanes<Sum>::width;
        constexpr Sum mask = (Sum{1} << lane) - 1;
        return uint32_t{m_table[static_cast<size_t>((sum >> (lane * c)) & mask)]} << (8 * c);
    }

    std::vector<uint8_t> m_table;
};

// One pass along a row, from the row's pixels spread into lanes, with the
// edge pixels repeated `halfWidth` times beyond each end.
template <typename Sum>
void blurRow(const Sum* padded, uint32_t* out, int count, int halfWidth, const Averages& averages)
{
    const int window = 2 * halfWidth + 1;
    Sum sum = 0;
    for (int i = 0; i < window; ++i)
        sum += padded[i];
    for (int i = 0; i < count; ++i) {
        out[i] = averages.pixel(sum);
        sum += padded[i + window];
        sum -= padded[i];
    }
}

// Spreads a row into `padded`, whose ends repeat the edge pixels.
template <typename Sum>
void pad(const uint32_t* row, int count, int halfWidth, std::vector<Sum>& padded)
{
    padded.resize(static_cast<size_t>(count + 2 * halfWidth + 1));
    const Sum first = Lanes<Sum>::spread(row[0]);
    const Sum last = Lanes<Sum>::spread(row[count - 1]);
    size_t at = 0;
    for (int i = 0; i < halfWidth; ++i)
        padded[at++] = first;
    for (int i = 0; i < count; ++i)
        padded[at++] = Lanes<Sum>::spread(row[i]);
    while (at < padded.size())
        padded[at++] = last;
}

// One pass down the columns, a row at a time so that memory is read in
// order; the rows still needed are kept as they were before the pass.
template <typename Sum>
void blurColumns(uint32_t* bits, int width, int height, qsizetype stride, int halfWidth, const Averages& averages)
{
    const auto row = [&](int y) { return bits + static_cast<qsizetype>(y) * stride; };
    const int kept = halfWidth + 1;
    std::vector<uint32_t> originals(static_cast<size_t>(kept) * static_cast<size_t>(width));
    const auto original = [&](int y) { return originals.data() + static_cast<size_t>(y % kept) * width; };
    // Above the top every row is the first row, and rows not yet written
    // are still as they were.
    const auto before = [&](int y, int current) {
        y = std::clamp(y, 0, height - 1);
        return y > current ? row(y) : original(y);
    };
    std::vector<Sum> sums(static_cast<size_t>(width), 0);
    for (int i = -halfWidth; i <= halfWidth; ++i) {
        const uint32_t* source = row(std::clamp(i, 0, height - 1));
        for (int x = 0; x < width; ++x)
            sums[static_cast<size_t>(x)] += Lanes<Sum>::spread(source[x]);
    }
    for (int y = 0; y < height; ++y) {
        uint32_t* target = row(y);
        std::memcpy(original(y), target, static_cast<size_t>(width) * sizeof(uint32_t));
        for (int x = 0; x < width; ++x)
            target[x] = averages.pixel(sums[static_cast<size_t>(x)]);
        if (y + 1 == height)
            break;
        const uint32_t* entering = before(y + halfWidth + 1, y);
        const uint32_t* leaving = before(y - halfWidth, y);
        for (int x = 0; x < width; ++x) {
            Sum& sum = sums[static_cast<size_t>(x)];
            sum += Lanes<Sum>::spread(entering[x]);
            sum -= Lanes<Sum>::spread(leaving[x]);
        }
    }
}

// The part of the picture a blur of `spread` pixels can change: the clear
// pixels further than that from any other stay clear, and the edge of this
// part, when it is not the picture's, stays clear through every pass, as
// the pixels beyond it are. Empty when the whole picture is clear.
QRect reachedRect(const QImage& image, int spread)
{
    const int width = image.width();
    int top = -1;
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        int first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (row[last] == 0)
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-spread, -spread, spread, spread) & image.rect();
}

template <typename Sum>
void boxPasses(QImage& image, int halfWidth, int passes)
{
    // Each pass spreads the picture by the half-width each way.
    const QRect reached = reachedRect(image, halfWidth * passes);
    if (reached.isEmpty())
        return;
    const int width = reached.width();
    const int height = reached.height();
    const qsizetype stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<uint32_t*>(image.bits()) + reached.top() * stride + reached.left();
    const Averages averages(2 * halfWidth + 1);
    std::vector<Sum> padded;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            uint32_t* row = bits + static_cast<qsizetype>(y) * stride;
            pad(row, width, halfWidth, padded);
            blurRow<Sum>(padded.data(), row, width, halfWidth, averages);
        }
        blurColumns<Sum>(bits, width, height, stride, halfWidth, averages);
    }
}

} // namespace

void boxBlur(QImage& image, int halfWidth, int passes)
{
    if (image.isNull() || halfWidth < 1)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A window of 257 bytes sums to at most 65535, the most a 16-bit lane holds.
    if (halfWidth <= 128)
        boxPasses<uint64_t>(image, halfWidth, passes);
    else
        boxPasses<unsigned __int128>(image, halfWidth, passes);
}

BlurSteps blurSteps(double radius)
{
    const double shrink = std::max(1.0, radius / workingRadius);
    // Three boxes of half-width r make a Gaussian of about r standard deviations.
    return {shrink, std::max(1, static_cast<int>(std::lround(radius / shrink / 2)))};
}

BlurForm blurForm(QSize size, double radius)
{
    if (!(radius > 0))
        return {size, 0};
    const BlurSteps steps = blurSteps(radius);
    return {QSize(std::max(1, static_cast<int>(std::lround(size.width() / steps.shrink))),
                  std::max(1, static_cast<int>(std::lround(size.height() / steps.shrink)))),
            steps.reach};
}

QImage blurred(const QImage& source, double radius)
{
    if (source.isNull())
        return {};
    QImage work = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const BlurForm form = blurForm(source.size(), radius);
    if (form.reach == 0)
        return work;
    if (form.working != source.size())
        work = scaledOnThisThread(work, form.working);
    boxBlur(work, form.reach);
    if (form.working != source.size())
        work = scaledOnThisThread(work, source.size());
    return work;
}

} // namespace qv
