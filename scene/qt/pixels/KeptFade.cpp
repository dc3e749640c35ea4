#include "scene/qt/pixels/KeptFade.h"
#include "scene/qt/pixels/ByteTimes.h"

#include <QPainter>

#include <algorithm>

namespace qv {

namespace {

// What was kept of white is the share in every channel: each channel of
// the line is multiplied by the same channel of the kept line.
void keepLine(QRgb* line, const QRgb* kept, int width)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const auto times = [](__m128i channels, __m128i shares) {
        return productsBy255(_mm_mullo_epi16(channels, shares));
    };
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const __m128i shares = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + x));
        const __m128i low = times(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi8(shares, zero));
        const __m128i high = times(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi8(shares, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x)
        line[x] = byteTimes(line[x], static_cast<uint32_t>(qAlpha(kept[x])));
}

} // namespace

KeptFade::KeptFade(QSize size, const QTransform& transform, const QRectF& area, const QBrush& brush)
    : m_kept(size, QImage::Format_ARGB32_Premultiplied), m_transform(transform), m_area(area), m_brush(brush)
{
    if (m_kept.isNull())
        return;
    m_kept.fill(0xffffffffu);
    QPainter painter(&m_kept);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(area, brush);
    painter.end();
    m_keptWhole.reserve(static_cast<size_t>(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const auto* kept = reinterpret_cast<const QRgb*>(m_kept.constScanLine(y));
        m_keptWhole.push_back(std::all_of(kept, kept + size.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }));
    }
}

bool KeptFade::fits(const QImage& picture, const QTransform& transform, const QRectF& area, const QBrush& brush) const
{
    // A picture with a pixel ratio of its own is painted through a scale the
    // painter's transform does not show.
    return !m_kept.isNull() && picture.format() == QImage::Format_ARGB32_Premultiplied &&
           picture.devicePixelRatio() == 1 && picture.size() == m_kept.size() && transform == m_transform &&
           area == m_area && brush == m_brush;
}

void KeptFade::apply(QImage& picture, int first, int end) const
{
    const int width = picture.width();
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    for (int y = std::max(0, first); y < std::min(end, picture.height()); ++y) {
        // A line kept whole is left as it is.
        if (m_keptWhole[static_cast<size_t>(y)])
            continue;
        keepLine(reinterpret_cast<QRgb*>(bits + y * stride), reinterpret_cast<const QRgb*>(m_kept.constScanLine(y)),
                 width);
    }
}

} // namespace qv
