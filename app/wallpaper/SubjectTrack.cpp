#include "app/wallpaper/SubjectTrack.h"

#include "app/wallpaper/ForegroundMasker.h"
#include "app/wallpaper/OpenCvImages.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace qv {

namespace {

// The frames are compared on grey copies this small: what a cut changes is
// the whole picture, not its detail.
constexpr int glanceSide = 32;

std::vector<uint8_t> glanceAt(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<uint8_t> bytes(size_t{glanceSide} * glanceSide);
    cv::Mat out(glanceSide, glanceSide, CV_8UC1, bytes.data());
    cv::resize(greyView(grey), out, out.size(), 0, 0, cv::INTER_AREA);
    return bytes;
}

// The mask in 8-bit grey, or null when it is not of the picture's size or
// covers nothing: a mask without a point past half way is no subject either,
// and is not followed.
QImage asGrey(const QImage& mask, QSize size)
{
    if (mask.isNull() || mask.size() != size)
        return {};
    QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    return cv::countNonZero(greyView(grey) > 127) > 0 ? grey : QImage();
}

// Half the new mask and half the one before: an edge that wavers by a pixel
// from frame to frame stays put, while one that moves follows within a frame
// or two.
QImage blended(const QImage& now, const QImage& before)
{
    QImage out(now.size(), QImage::Format_Grayscale8);
    cv::Mat view(out.height(), out.width(), CV_8UC1, out.bits(), static_cast<size_t>(out.bytesPerLine()));
    cv::addWeighted(greyView(now), 0.5, greyView(before), 0.5, 0, view);
    return out;
}

// The overlap (intersection over union) of two masks of one size, values
// above one half counting, from 0 to 1; 1 when both are empty.
double overlap(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return a.isNull() && b.isNull() ? 1.0 : 0.0;
    const cv::Mat first = greyView(a) > 127;
    const cv::Mat second = greyView(b) > 127;
    const int either = cv::countNonZero(first | second);
    return either == 0 ? 1.0 : double(cv::countNonZero(first & second)) / either;
}

} // namespace

SubjectTrack::SubjectTrack(const ForegroundMasker& masker, int lookAgainEvery)
    : m_masker(masker), m_lookAgainEvery(std::max(1, lookAgainEvery))
{
}

QImage SubjectTrack::next(const QImage& picture)
{
    const bool cut = isCut(picture);
    if (waitsToLookAgain(cut))
        return {};
    const bool followed = !m_last.isNull();
    const Found now = found(picture, cut);
    const bool steady = now.overlap >= steadyOverlap;
    m_last = steady ? blended(now.mask, m_last) : now.mask;
    // This frame was the first of the eager looks.
    if (m_last.isNull() && (cut || followed))
        m_eagerLeft = eagerLooks - 1;
    return m_last;
}

bool SubjectTrack::isCut(const QImage& picture)
{
    std::vector<uint8_t> glance = glanceAt(picture);
    const bool cut = m_lastGlance.empty() || differsFromLast(glance);
    m_lastGlance = std::move(glance);
    return cut;
}

bool SubjectTrack::waitsToLookAgain(bool cut)
{
    // The whole analysis costs several times what following a subject does:
    // run on every frame of a picture without one, it would make such a
    // video the dearest of all.
    if (!cut && m_last.isNull()) {
        if (m_eagerLeft > 0)
            --m_eagerLeft;
        else if (++m_framesUnlooked < m_lookAgainEvery)
            return true;
    }
    m_framesUnlooked = 0;
    return false;
}

SubjectTrack::Found SubjectTrack::found(const QImage& picture, bool changed) const
{
    try {
        if (!changed && !m_last.isNull()) {
            QImage followed = asGrey(m_masker.follow(picture, m_last), picture.size());
            const double kept = followed.isNull() ? 0 : overlap(followed, m_last);
            if (kept >= leastOverlap)
                return {std::move(followed), kept};
        }
        QImage fresh = asGrey(m_masker.mask(picture), picture.size());
        const double kept = changed || fresh.isNull() ? 0 : overlap(fresh, m_last);
        return {std::move(fresh), kept};
    } catch (const std::exception&) {
        // A frame the masker cannot take is written without a subject; the
        // next one is analysed afresh.
        return {};
    }
}

bool SubjectTrack::differsFromLast(const std::vector<uint8_t>& glance) const
{
    if (glance.size() != m_lastGlance.size())
        return true;
    long sum = 0;
    for (size_t i = 0; i < glance.size(); ++i)
        sum += std::abs(int{glance[i]} - int{m_lastGlance[i]});
    return double(sum) / double(glance.size()) > cutDifference;
}

} // namespace qv
