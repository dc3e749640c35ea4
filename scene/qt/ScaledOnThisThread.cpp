#include "scene/qt/ScaledOnThisThread.h"

#include <QColorSpace>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// A pixel's four channels, one to a lane, in the order they lie in memory.
using Quad = std::uint32_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(4)));

Quad channels(std::uint32_t pixel)
{
    Bytes bytes;
    std::memcpy(&bytes, &pixel, sizeof pixel);
    return __builtin_convertvector(bytes, Quad);
}

// Every lane at most 255.
std::uint32_t packed(Quad c)
{
    const Bytes bytes = __builtin_convertvector(c, Bytes);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, &bytes, sizeof pixel);
    return pixel;
}

// Qt's weights: a step between neighbours in 256ths, a run's in 16384ths.
constexpr std::uint32_t blendOne = 256;
constexpr int runBits = 14;
constexpr std::int64_t fixedOne = 65536;

// Qt hands a band of a smooth scale to its pool per this many source pixels.
constexpr qsizetype bandPixels = 65536;

// a·(1 − w) + b·w, with w in 256ths, rounded down.
Quad blend(Quad a, Quad b, std::uint32_t w) { return (a * (blendOne - w) + b * w) >> 8; }

// How one target pixel samples the source along one side. Scaling up: the
// pixel `first`, blended with the next by `weight` (none when 0). Scaling
// down: a run from `first` of `weight` for the first pixel, then `whole`
// pixels of the side's full weight, then one of `lastWeight`; the weights
// add up to 1 << runBits.
struct Sample {
    int first = 0;
    std::uint32_t weight = 0;
    int whole = 0;
    std::uint32_t lastWeight = 0;
};

struct Side {
    bool up = false;
    std::uint32_t full = 0;
    std::vector<Sample> samples;
};

// Target pixels sit at the middles of their steps over the source, in 16.16
// fixed point; the edge pixels stand alone.
Side upSide(int source, int target)
{
    Side side{true, 0, std::vector<Sample>(static_cast<size_t>(target))};
    const std::int64_t step = (std::int64_t{source} * fixedOne) / target;
    std::int64_t at = fixedOne / 2 * source / target - fixedOne / 2;
    for (Sample& sample : side.samples) {
        const auto pixel = static_cast<int>(at >> 16);
        sample.first = std::max(0, pixel);
        sample.weight = pixel < 0 || pixel >= source - 1 ? 0 : static_cast<std::uint32_t>((at >> 8) & 0xff);
        at += step;
    }
    return side;
}

// Each target pixel covers its step of the source from the step's start, a
// whole source pixel weighing the target's share of the source, rounded up.
Side downSide(int source, int target)
{
    Side side{false, static_cast<std::uint32_t>(((std::int64_t{target} << runBits) + source - 1) / source),
              std::vector<Sample>(static_cast<size_t>(target))};
    const std::int64_t step = (std::int64_t{source} * fixedOne) / target;
    std::int64_t at = 0;
    for (Sample& sample : side.samples) {
        sample.first = static_cast<int>(at >> 16);
        sample.weight = static_cast<std::uint32_t>(((fixedOne - (at & 0xffff)) * side.full) >> 16);
        const std::uint32_t rest = (1u << runBits) - sample.weight;
        sample.whole = static_cast<int>((rest - 1) / side.full);
        sample.lastWeight = rest - static_cast<std::uint32_t>(sample.whole) * side.full;
        at += step;
    }
    return side;
}

Side sampling(int source, int target) { return target >= source ? upSide(source, target) : downSide(source, target); }

// Whether every pixel the side samples lies within the source.
bool withinSource(const Side& side, int source)
{
    return std::all_of(side.samples.begin(), side.samples.end(), [&](const Sample& s) {
        const int last = side.up ? s.first + (s.weight > 0 ? 1 : 0) : s.first + s.whole + 1;
        return s.first >= 0 && last < source;
    });
}

// Calls visit(k, weight) for each pixel of a run, k counted from its first.
template <typename Visit>
void eachOfRun(const Sample& s, std::uint32_t full, Visit visit)
{
    visit(0, s.weight);
    for (int k = 1; k <= s.whole; ++k)
        visit(k, full);
    visit(s.whole + 1, s.lastWeight);
}

// A run's weighted sum along a row: up to 255 << runBits a lane.
Quad runSum(const std::uint32_t* p, const Sample& s, std::uint32_t full)
{
    Quad sum{};
    eachOfRun(s, full, [&](int k, std::uint32_t weight) { sum += channels(p[k]) * weight; });
    return sum;
}

class Frame {
public:
    Frame(const QImage& source, QImage& target)
        : m_source(reinterpret_cast<const std::uint32_t*>(source.constBits())),
          m_sourceStride(source.bytesPerLine() / 4), m_sourceWidth(source.width()),
          m_target(reinterpret_cast<std::uint32_t*>(target.bits())), m_targetStride(target.bytesPerLine() / 4)
    {
    }

    [[nodiscard]] const std::uint32_t* source(int y) const { return m_source + m_sourceStride * y; }
    [[nodiscard]] qsizetype sourceStride() const { return m_sourceStride; }
    [[nodiscard]] int sourceWidth() const { return m_sourceWidth; }
    [[nodiscard]] std::uint32_t* target(int y) const { return m_target + m_targetStride * y; }

private:
    const std::uint32_t* m_source;
    qsizetype m_sourceStride;
    int m_sourceWidth;
    std::uint32_t* m_target;
    qsizetype m_targetStride;
};

// The runs of a narrowed side summed over source rows, the last two rows
// asked for kept: consecutive target rows share a source row at most.
class RowSums {
public:
    RowSums(const Frame& frame, const Side& across, int shift) : m_frame(frame), m_across(across), m_shift(shift)
    {
        for (Kept& kept : m_kept)
            kept.sums.resize(across.samples.size());
    }

    const Quad* of(int y)
    {
        for (const Kept& kept : m_kept)
            if (kept.row == y)
                return kept.sums.data();
        Kept& kept = m_kept[m_older];
        m_older = 1 - m_older;
        kept.row = y;
        const std::uint32_t* row = m_frame.source(y);
        for (size_t x = 0; x < kept.sums.size(); ++x) {
            const Sample& s = m_across.samples[x];
            kept.sums[x] = runSum(row + s.first, s, m_across.full) >> m_shift;
        }
        return kept.sums.data();
    }

private:
    struct Kept {
        int row = -1;
        std::vector<Quad> sums;
    };

    const Frame& m_frame;
    const Side& m_across;
    int m_shift;
    std::array<Kept, 2> m_kept;
    int m_older = 0;
};

// Narrower and lower: each row's runs, a 16th of them kept, summed down a run
// of rows.
void downBoth(const Frame& frame, const Side& across, const Side& down)
{
    RowSums rows(frame, across, 4);
    std::vector<Quad> sums(across.samples.size());
    for (size_t y = 0; y < down.samples.size(); ++y) {
        const Sample& s = down.samples[y];
        const auto add = [&](int row, std::uint32_t weight) {
            const Quad* part = rows.of(row);
            for (size_t x = 0; x < sums.size(); ++x)
                sums[x] += part[x] * weight;
        };
        std::fill(sums.begin(), sums.end(), Quad{});
        eachOfRun(s, down.full, [&](int k, std::uint32_t weight) { add(s.first + k, weight); });
        std::uint32_t* out = frame.target(static_cast<int>(y));
        for (size_t x = 0; x < sums.size(); ++x)
            out[x] = packed(sums[x] >> 24);
    }
}

// Narrower, as high or higher: each row's runs, blended with the next row's.
void downAcross(const Frame& frame, const Side& across, const Side& down)
{
    RowSums rows(frame, across, 0);
    for (size_t y = 0; y < down.samples.size(); ++y) {
        const Sample& s = down.samples[y];
        const Quad* upper = rows.of(s.first);
        const Quad* lower = s.weight > 0 ? rows.of(s.first + 1) : upper;
        std::uint32_t* out = frame.target(static_cast<int>(y));
        for (size_t x = 0; x < across.samples.size(); ++x)
            out[x] = packed((s.weight > 0 ? blend(upper[x], lower[x], s.weight) : upper[x]) >> runBits);
    }
}

// As wide or wider, lower: each column's run down the rows, blended with the
// next column's.
void downOnly(const Frame& frame, const Side& across, const Side& down)
{
    std::vector<Quad> columns(static_cast<size_t>(frame.sourceWidth()));
    for (size_t y = 0; y < down.samples.size(); ++y) {
        const Sample& s = down.samples[y];
        const auto add = [&](int row, std::uint32_t weight) {
            const std::uint32_t* in = frame.source(row);
            for (size_t c = 0; c < columns.size(); ++c)
                columns[c] += channels(in[c]) * weight;
        };
        std::fill(columns.begin(), columns.end(), Quad{});
        eachOfRun(s, down.full, [&](int k, std::uint32_t weight) { add(s.first + k, weight); });
        std::uint32_t* out = frame.target(static_cast<int>(y));
        for (size_t x = 0; x < across.samples.size(); ++x) {
            const Sample& t = across.samples[x];
            const Quad& left = columns[static_cast<size_t>(t.first)];
            out[x] = packed((t.weight > 0 ? blend(left, columns[static_cast<size_t>(t.first) + 1], t.weight) : left) >>
                            runBits);
        }
    }
}

// As wide or wider and as high or higher: a row blended with the next, then
// each column with the next.
void upBoth(const Frame& frame, const Side& across, const Side& down)
{
    std::vector<Quad> row(static_cast<size_t>(frame.sourceWidth()));
    for (size_t y = 0; y < down.samples.size(); ++y) {
        const Sample& s = down.samples[y];
        const std::uint32_t* upper = frame.source(s.first);
        if (s.weight > 0) {
            const std::uint32_t* lower = upper + frame.sourceStride();
            for (size_t c = 0; c < row.size(); ++c)
                row[c] = blend(channels(upper[c]), channels(lower[c]), s.weight);
        } else {
            for (size_t c = 0; c < row.size(); ++c)
                row[c] = channels(upper[c]);
        }
        std::uint32_t* out = frame.target(static_cast<int>(y));
        for (size_t x = 0; x < across.samples.size(); ++x) {
            const Sample& t = across.samples[x];
            const Quad& left = row[static_cast<size_t>(t.first)];
            out[x] = packed(t.weight > 0 ? blend(left, row[static_cast<size_t>(t.first) + 1], t.weight) : left);
        }
    }
}

void keepMetadata(const QImage& from, QImage& to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setDevicePixelRatio(from.devicePixelRatio());
    to.setColorSpace(from.colorSpace());
    for (const QString& key : from.textKeys())
        to.setText(key, from.text(key));
}

} // namespace

QImage smoothScaledHere(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty() || size == image.size() ||
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const Side across = sampling(image.width(), size.width());
    const Side down = sampling(image.height(), size.height());
    if (!withinSource(across, image.width()) || !withinSource(down, image.height()))
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return scaled;
    keepMetadata(image, scaled);
    const Frame frame(image, scaled);
    if (across.up && down.up)
        upBoth(frame, across, down);
    else if (across.up)
        downOnly(frame, across, down);
    else if (down.up)
        downAcross(frame, across, down);
    else
        downBoth(frame, across, down);
    return scaled;
}

QImage scaledOnThisThread(const QImage& image, QSize size)
{
    const bool cut = qsizetype{image.width()} * image.height() / bandPixels > 1 && size.height() > 1 &&
                     !QThreadPool::globalInstance()->contains(QThread::currentThread());
    return cut ? smoothScaledHere(image, size) : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace qv
