#include "app/wallpaper/SaliencyMasker.h"

#include "app/wallpaper/BoundarySaliency.h"
#include "app/wallpaper/OpenCvImages.h"
#include "app/wallpaper/PixelCut.h"
#include "app/wallpaper/RegionGraph.h"
#include "app/wallpaper/SharpEdges.h"
#include "app/wallpaper/SubjectCandidate.h"
#include "app/wallpaper/SubjectHoles.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The subject's outline needs no more than this on the longer side, and
// GrabCut's cost grows fast with the pixel count.
constexpr int analysisSide = 512;
// Smaller pictures hold no subject worth cutting out.
constexpr int smallestSide = 16;
// About this many superpixels: enough to follow a subject's outline, few
// enough to compare each with every other.
constexpr int regionCount = 600;
// The mask is carried to the picture's full size along the picture's own
// edges (a guided filter) over this many pixels of the analysis copy, at
// this smoothness (in 8-bit units squared).
constexpr double guideRadius = 1.5;
constexpr double guideSmoothness = 20.0 * 20.0;
// A followed subject's edge is feathered by this share of the picture's
// longer side.
constexpr double featherShare = 0.002;
// The outline this many regions' sides from what a subject stands on is
// where it was cut from it.
constexpr double supportReach = 0.3;

cv::Mat analysisCopy(const cv::Mat& picture)
{
    const double scale = std::min(1.0, double(analysisSide) / std::max(picture.cols, picture.rows));
    if (scale >= 1)
        return picture;
    cv::Mat small;
    cv::resize(picture, small, cv::Size(), scale, scale, cv::INTER_AREA);
    return small;
}

int regionSide(cv::Size size)
{
    return std::max(6, static_cast<int>(std::lround(std::sqrt(double(size.area()) / regionCount))));
}

QImage asImage(const cv::Mat& mask)
{
    QImage image(mask.cols, mask.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.rows; ++y)
        std::copy_n(mask.ptr<uchar>(y), mask.cols, image.scanLine(y));
    return image;
}

// The mask at the picture's full size, its edge following the picture's.
QImage fullSize(const cv::Mat& subject, const cv::Mat& full)
{
    cv::Mat mask;
    cv::resize(subject, mask, full.size(), 0, 0, cv::INTER_LINEAR);
    const double scale = double(std::max(full.cols, full.rows)) / std::max(subject.cols, subject.rows);
    const int radius = std::max(1, static_cast<int>(std::lround(guideRadius * scale)));
    cv::Mat guided;
    cv::ximgproc::guidedFilter(full, mask, guided, radius, guideSmoothness);
    return asImage(guided);
}

// What the analysis copy is seen as, once for every candidate weighed.
struct Seen {
    cv::Mat picture;
    int side;
    RegionGraph graph;
    SharpEdges edges;

    explicit Seen(cv::Mat small)
        : picture(std::move(small)), side(regionSide(picture.size())), graph(RegionGraph::of(picture, side)),
          edges(picture)
    {
    }
};

// A candidate found by one prior, settled pixel by pixel, and what speaks for it.
struct Weighed {
    cv::Mat subject;
    SubjectEvidence evidence;
};

// The pixels within `supportReach` regions' sides of what the candidate stands on.
cv::Mat nearSupport(const Seen& seen, const SubjectCandidate& candidate)
{
    const int reach = std::max(1, static_cast<int>(std::lround(supportReach * seen.side)));
    cv::Mat near;
    cv::dilate(seen.graph.maskOf(candidate.support), near,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
    return near;
}

Weighed weigh(const Seen& seen, const BoundarySaliency& saliency, const SubjectCandidate& candidate)
{
    Weighed weighed;
    weighed.subject = SubjectHoles::withSmoothInsideFilled(
        PixelCut::refined(seen.picture, seen.graph, saliency, candidate.regions, seen.side, candidate.severalThings),
        seen.edges);
    weighed.evidence =
        SubjectEvidence::of(seen.picture, seen.graph, saliency, seen.edges, candidate.regions, weighed.subject);
    weighed.evidence.mainShare = candidate.share;
    // Where it was cut from what it stands on, the outline runs where the
    // cut put it (its feet, the shadow beneath it), not along edges of its
    // own: only the rest of the outline tells whether it is in focus.
    if (!candidate.support.empty())
        weighed.evidence.sharpOutline = seen.edges.alongOutline(weighed.subject, ~nearSupport(seen, candidate));
    return weighed;
}

// Each candidate a prior finds, weighed; the one the cues speak for most.
void weighAll(const Seen& seen, const BoundarySaliency& saliency, std::optional<Weighed>& best)
{
    for (const SubjectCandidate& candidate : SubjectCandidate::of(seen.graph, saliency, seen.edges))
        if (Weighed other = weigh(seen, saliency, candidate);
            !best || other.evidence.confidence() > best->evidence.confidence())
            best = std::move(other);
}

// The candidates of the picture's edges and, where much of it is blurred,
// of its focus: the one the cues speak for most.
std::optional<Weighed> strongest(const Seen& seen)
{
    const BoundarySaliency saliency = BoundarySaliency::of(seen.graph, seen.edges.within(seen.side));
    std::optional<Weighed> best;
    weighAll(seen, saliency, best);
    if (const auto focused = saliency.byFocus(seen.graph, seen.edges.within(1)))
        weighAll(seen, *focused, best);
    return best;
}

SaliencyMasker::Finding findSubject(const QImage& picture)
{
    const cv::Mat full = bgrCopy(picture);
    const Seen seen(analysisCopy(full));
    const auto weighed = strongest(seen);
    if (!weighed)
        return {};
    SaliencyMasker::Finding finding;
    finding.evidence = weighed->evidence;
    if (weighed->evidence.isSubject()) {
        finding.mask = fullSize(weighed->subject, full);
        finding.weighed = finding.mask;
        return finding;
    }
    cv::Mat refused;
    cv::resize(weighed->subject, refused, full.size(), 0, 0, cv::INTER_NEAREST);
    finding.weighed = asImage(refused);
    return finding;
}

// The subject of the frame before at the analysis size, as a 0/255 region.
cv::Mat regionOf(const QImage& mask, cv::Size size)
{
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat region;
    cv::resize(greyView(grey), region, size, 0, 0, cv::INTER_AREA);
    return region > 127;
}

QImage featheredMask(const cv::Mat& subject, cv::Size full)
{
    cv::Mat mask;
    cv::resize(subject, mask, full, 0, 0, cv::INTER_LINEAR);
    const double feather = std::max(1.0, featherShare * std::max(full.width, full.height));
    cv::GaussianBlur(mask, mask, cv::Size(), feather);
    return asImage(mask);
}

QImage followMask(const QImage& picture, const QImage& previous)
{
    const cv::Mat full = bgrCopy(picture);
    const cv::Mat small = analysisCopy(full);
    const cv::Mat before = regionOf(previous, small.size());
    if (cv::countNonZero(before) == 0)
        return {};
    const cv::Mat subject = PixelCut::followed(small, before);
    if (cv::countNonZero(subject) == 0)
        return {};
    return featheredMask(subject, full.size());
}

bool tooSmall(const QImage& picture)
{
    return picture.isNull() || std::min(picture.width(), picture.height()) < smallestSide;
}

} // namespace

SaliencyMasker::Finding SaliencyMasker::find(const QImage& picture) const
{
    if (tooSmall(picture))
        return {};
    try {
        return findSubject(picture);
    } catch (const cv::Exception&) {
        // OpenCV refuses what it cannot work on; such a picture has no subject.
        return {};
    }
}

QImage SaliencyMasker::mask(const QImage& picture) const
{
    return find(picture).mask;
}

QImage SaliencyMasker::follow(const QImage& picture, const QImage& previous) const
{
    if (previous.isNull() || previous.size() != picture.size())
        return mask(picture);
    if (tooSmall(picture))
        return {};
    try {
        return followMask(picture, previous);
    } catch (const cv::Exception&) {
        // Nothing left to learn the subject or the background from: the
        // caller looks at the frame afresh.
        return {};
    }
}

} // namespace qv
