#include "app/wallpaper/SubjectTrack.h"

#include "app/wallpaper/ForegroundMasker.h"
#include "app/wallpaper/OpenCvImages.h"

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

QImage asGrey(const QImage& mask, QSize size)
{
    if (mask.isNull() || mask.size() != size)
        return {};
    return mask.convertToFormat(QImage::Format_Grayscale8);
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

SubjectTrack::SubjectTrack(const ForegroundMasker& masker) : m_masker(masker) {}

QImage SubjectTrack::next(const QImage& picture)
{
    std::vector<uint8_t> glance = glanceAt(picture);
    const bool changed = m_last.isNull() || differsFromLast(glance);
    m_lastGlance = std::move(glance);
    const Found now = found(picture, changed);
    const bool steady = now.overlap >= steadyOverlap;
    m_last = steady ? blended(now.mask, m_last) : now.mask;
    return m_last;
}

SubjectTrack::Found SubjectTrack::found(const QImage& picture, bool changed) const
{
    try {
        if (!changed) {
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
