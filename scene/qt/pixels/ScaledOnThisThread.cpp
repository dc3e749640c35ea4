#include "scene/qt/pixels/ScaledOnThisThread.h"
#include "scene/qt/pixels/SmoothScaleSampling.h"

#include <QColorSpace>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// A pixel's four channels, one to a lane, in the order they lie in memory.
using Quad = std::uint32_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(4)));

#if defined(__SSE2__)
Quad channels(std::uint32_t pixel)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(pixel));
    return reinterpret_cast<Quad>(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// Every lane at most 255.
std::uint32_t packed(Quad c)
{
    const auto lanes = reinterpret_cast<__m128i>(c);
    const __m128i words = _mm_packs_epi32(lanes, lanes);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
#else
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
#endif

using smoothscale::blendOne;
using smoothscale::eachOfRun;
using smoothscale::runBits;
using smoothscale::Sample;
using smoothscale::Side;

// a·(1 − w) + b·w, with w in 256ths, rounded down.
Quad blend(Quad a, Quad b, std::uint32_t w) { return (a * (blendOne - w) + b * w) >> 8; }

#if !defined(__SSE2__)
// A run's weighted sum along a row: up to 255 << runBits a lane.
Quad runSum(const std::uint32_t* p, const Sample& s, std::uint32_t full)
{
    Quad sum{};
    eachOfRun(s, full, [&](int k, std::uint32_t weight) { sum += channels(p[k]) * weight; });
    return sum;
}
#endif

#if defined(__SSE2__)
// A narrowed side's runs as pairs of neighbouring pixels, each pair's four
// channels summed by one multiply-add of 16-bit weights: the same sums in a
// quarter of the multiplications. Every target pixel has as many pairs, those
// its run does not need weighing nothing, so that no branch depends on the
// run's length.
class RunPairs {
public:
    RunPairs(const Side& side, int source)
    {
        for (const Sample& s : side.samples)
            m_perPixel = std::max(m_perPixel, static_cast<size_t>(s.whole + 3) / 2);
        m_pairs.reserve(side.samples.size() * m_perPixel);
        for (const Sample& s : side.samples) {
            const int count = s.whole + 2;
            const auto weight = [&](int k) {
                return k == 0 ? s.weight : k <= s.whole ? side.full : k == count - 1 ? s.lastWeight : 0;
            };
            for (int k = 0; k < 2 * static_cast<int>(m_perPixel); k += 2) {
                // A pair may not reach past the row: one that would weighs its
                // pixel as the second of the pair before.
                if (k >= count)
                    m_pairs.push_back(pair(std::min(s.first, source - 2), 0, 0));
                else if (s.first + k + 1 < source)
                    m_pairs.push_back(pair(s.first + k, weight(k), weight(k + 1)));
                else
                    m_pairs.push_back(pair(s.first + k - 1, 0, weight(k)));
            }
        }
    }

    // Each target pixel's run along the row, shifted down by `shift`.
    void sumRow(const std::uint32_t* row, Quad* out, int shift) const
    {
        switch (m_perPixel) {
        case 1:
            return sumRow<1>(row, out, shift);
        case 2:
            return sumRow<2>(row, out, shift);
        case 3:
            return sumRow<3>(row, out, shift);
        default:
            return sumRow<0>(row, out, shift);
        }
    }

private:
    struct Pair {
        int start;
        __m128i weights;
    };

    // With as many pairs a pixel as `pairs` says, or m_perPixel when 0: a
    // count known when compiled unrolls the loop.
    template <size_t pairs>
    void sumRow(const std::uint32_t* row, Quad* out, int shift) const
    {
        const size_t count = pairs > 0 ? pairs : m_perPixel;
        const __m128i zero = _mm_setzero_si128();
        const __m128i bits = _mm_cvtsi32_si128(shift);
        const Pair* pair = m_pairs.data();
        const size_t targets = m_pairs.size() / m_perPixel;
        for (size_t x = 0; x < targets; ++x) {
            __m128i sum = zero;
            for (size_t k = 0; k < count; ++k, ++pair) {
                const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + pair->start));
                // Channel by channel, the first pixel's beside the second's.
                const __m128i interleaved = _mm_unpacklo_epi8(_mm_unpacklo_epi8(two, _mm_srli_si128(two, 4)), zero);
                sum = _mm_add_epi32(sum, _mm_madd_epi16(interleaved, pair->weights));
            }
            out[x] = reinterpret_cast<Quad>(_mm_srl_epi32(sum, bits));
        }
    }

    static Pair pair(int start, std::uint32_t first, std::uint32_t second)
    {
        const auto a = static_cast<short>(first);
        const auto b = static_cast<short>(second);
        return {start, _mm_set_epi16(b, a, b, a, b, a, b, a)};
    }

    size_t m_perPixel = 1;
    std::vector<Pair> m_pairs;
};
#endif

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
    RowSums(const Frame& frame, const Side& across, int shift)
        : m_frame(frame), m_across(across), m_shift(shift)
#if defined(__SSE2__)
          ,
          m_pairs(across, frame.sourceWidth())
#endif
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
#if defined(__SSE2__)
        m_pairs.sumRow(row, kept.sums.data(), m_shift);
#else
        for (size_t x = 0; x < kept.sums.size(); ++x) {
            const Sample& s = m_across.samples[x];
            kept.sums[x] = runSum(row + s.first, s, m_across.full) >> m_shift;
        }
#endif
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
#if defined(__SSE2__)
    RunPairs m_pairs;
#endif
    std::array<Kept, 2> m_kept;
    int m_older = 0;
};

// sums = part × weight for a run's first row, sums += part × weight for
// the others. Where the processor multiplies 32-bit lanes at once (SSE4.1),
// a copy that does so is chosen at load time.
#if defined(__x86_64__)
__attribute__((target_clones("sse4.1", "default")))
#endif
void addWeighed(Quad* sums, const Quad* part, size_t count, std::uint32_t weight, bool first)
{
    if (first) {
        for (size_t x = 0; x < count; ++x)
            sums[x] = part[x] * weight;
        return;
    }
    for (size_t x = 0; x < count; ++x)
        sums[x] += part[x] * weight;
}

// Narrower and lower: each row's runs, a 16th of them kept, summed down a run
// of rows.
void downBoth(const Frame& frame, const Side& across, const Side& down)
{
    RowSums rows(frame, across, 4);
    std::vector<Quad> sums(across.samples.size());
    for (size_t y = 0; y < down.samples.size(); ++y) {
        const Sample& s = down.samples[y];
        eachOfRun(s, down.full, [&](int k, std::uint32_t weight) {
            addWeighed(sums.data(), rows.of(s.first + k), sums.size(), weight, k == 0);
        });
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
#if defined(__SSE2__)
// Channels in 16-bit lanes: a channel times a weight in 256ths, and two such
// added, still fit.
__m128i blendWords(__m128i a, __m128i b, __m128i aWeight, __m128i bWeight)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, aWeight), _mm_mullo_epi16(b, bWeight)), 8);
}

// Two rows blended, four pixels at a time.
void blendRows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight, std::uint32_t* out,
               int width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperWeight = _mm_set1_epi16(static_cast<short>(blendOne - weight));
    const __m128i lowerWeight = _mm_set1_epi16(static_cast<short>(weight));
    int c = 0;
    for (; c + 4 <= width; c += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + c));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + c));
        const __m128i low =
            blendWords(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), upperWeight, lowerWeight);
        const __m128i high =
            blendWords(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), upperWeight, lowerWeight);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_packus_epi16(low, high));
    }
    for (; c < width; ++c)
        out[c] = packed(blend(channels(upper[c]), channels(lower[c]), weight));
}

void upBoth(const Frame& frame, const Side& across, const Side& down)
{
    const int width = frame.sourceWidth();
    // A pixel longer than the row: the last column's neighbour, weighed at 0.
    std::vector<std::uint32_t> row(static_cast<size_t>(width) + 1, 0);
    struct Weights {
        __m128i lanes;
    };
    std::vector<Weights> weights;
    weights.reserve(across.samples.size());
    for (const Sample& t : across.samples) {
        const auto right = static_cast<short>(t.weight);
        const auto left = static_cast<short>(blendOne - t.weight);
        weights.push_back({_mm_set_epi16(right, right, right, right, left, left, left, left)});
    }
    const __m128i zero = _mm_setzero_si128();
    for (size_t y = 0; y < down.samples.size(); ++y) {
        const Sample& s = down.samples[y];
        const std::uint32_t* upper = frame.source(s.first);
        if (s.weight > 0)
            blendRows(upper, upper + frame.sourceStride(), s.weight, row.data(), width);
        else
            std::memcpy(row.data(), upper, static_cast<size_t>(width) * sizeof(std::uint32_t));
        std::uint32_t* out = frame.target(static_cast<int>(y));
        for (size_t x = 0; x < across.samples.size(); ++x) {
            const std::uint32_t* two = row.data() + across.samples[x].first;
            const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(two)), zero);
            const __m128i weighed = _mm_mullo_epi16(words, weights[x].lanes);
            const __m128i sum = _mm_srli_epi16(_mm_add_epi16(weighed, _mm_srli_si128(weighed, 8)), 8);
            out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
        }
    }
}
#else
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

#endif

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

QImage scaledOnThisThread(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty() || size == image.size() ||
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const Side across = smoothscale::sampling(image.width(), size.width());
    const Side down = smoothscale::sampling(image.height(), size.height());
    if (!smoothscale::withinSource(across, image.width()) || !smoothscale::withinSource(down, image.height()))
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

} // namespace qv
