#include "app/wallpaper/PixelCut.h"

#include "app/wallpaper/BoundarySaliency.h"
#include "app/wallpaper/RegionGraph.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

// GrabCut settles the outline pixel by pixel where the regions leave it
// open: within this many regions' sides of the candidate, and not where the
// background is sure or the picture out of focus.
constexpr double refineReach = 1.0;
constexpr double sureBackgroundLevel = 0.8;
constexpr double refineMargin = 0.05;
constexpr int refineRounds = 4;
// The top and side edges, this share of the longer side deep, are background
// when a subject is followed from frame to frame.
constexpr double backgroundBand = 0.05;
// A video's subject moves little from one frame to the next: its new outline
// is sought within this share of the longer side around the old one, in a part
// of the picture that reaches a little further, with fewer rounds.
constexpr double followReach = 0.015;
constexpr double followMargin = 0.03;
constexpr int followRounds = 2;
// GrabCut starts its colour models from a random draw: one seed for every
// cut, so that a picture always gives the same mask, whatever was cut before.
constexpr uint64_t randomSeed = 0x5eed5eedULL;

cv::Mat disc(int radius)
{
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
}

cv::Mat grabCut(const cv::Mat& picture, cv::Mat labels, int rounds)
{
    cv::theRNG().state = randomSeed;
    cv::Mat backgroundModel;
    cv::Mat subjectModel;
    cv::grabCut(picture, labels, cv::Rect(), backgroundModel, subjectModel, rounds, cv::GC_INIT_WITH_MASK);
    return (labels == cv::GC_FGD) | (labels == cv::GC_PR_FGD);
}

// The part of the picture GrabCut has to look at: the open labels, with a
// margin of background around them from which it learns the colours that
// surround the subject.
cv::Rect openPart(const cv::Mat& labels, double margin)
{
    const cv::Mat open = (labels == cv::GC_PR_FGD) | (labels == cv::GC_PR_BGD);
    if (cv::countNonZero(open) == 0)
        return {};
    const int reach = std::max(4, static_cast<int>(margin * std::max(labels.cols, labels.rows)));
    const cv::Rect bounds = cv::boundingRect(open);
    const cv::Rect grown(bounds.x - reach, bounds.y - reach, bounds.width + 2 * reach, bounds.height + 2 * reach);
    return grown & cv::Rect(0, 0, labels.cols, labels.rows);
}

// GrabCut's labels around a region: sure within it shrunk by `reach`,
// background beyond it grown by `reach`, open between with the region as the
// guess.
cv::Mat bandAround(const cv::Mat& region, int reach)
{
    cv::Mat inner;
    cv::Mat outer;
    cv::erode(region, inner, disc(reach));
    cv::dilate(region, outer, disc(reach));
    cv::Mat labels(region.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    labels.setTo(cv::GC_PR_BGD, outer);
    labels.setTo(cv::GC_PR_FGD, region);
    labels.setTo(cv::GC_FGD, inner);
    return labels;
}

cv::Mat withoutHoles(const cv::Mat& region)
{
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(region.clone(), outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat filled = cv::Mat::zeros(region.size(), CV_8U);
    cv::drawContours(filled, outlines, -1, cv::Scalar(255), cv::FILLED);
    return filled;
}

// The 8-connected groups of `kept` (labels from 1; 0 outside them), and how
// many pixels of `marked` each holds.
struct Groups {
    cv::Mat labels;
    std::vector<int> marked;
};

Groups groupsOf(const cv::Mat& kept, const cv::Mat& marked)
{
    Groups groups;
    const int count = cv::connectedComponents(kept, groups.labels, 8, CV_32S);
    groups.marked.assign(static_cast<size_t>(count), 0);
    for (int y = 0; y < groups.labels.rows; ++y) {
        const int* group = groups.labels.ptr<int>(y);
        const uchar* isMarked = marked.ptr<uchar>(y);
        for (int x = 0; x < groups.labels.cols; ++x)
            if (group[x] > 0 && isMarked[x])
                ++groups.marked[static_cast<size_t>(group[x])];
    }
    groups.marked[0] = 0;
    return groups;
}

// The pixels of the refined cut that belong to the subject: the group that
// overlaps the regions' outline most, and its holes that the regions filled.
cv::Mat largestOverlap(const cv::Mat& kept, const cv::Mat& region)
{
    const Groups groups = groupsOf(kept, region);
    const auto best = std::max_element(groups.marked.begin(), groups.marked.end()) - groups.marked.begin();
    cv::Mat subject = groups.labels == static_cast<int>(best);
    if (best == 0)
        subject.setTo(0);
    // Holes the regions left open are left open here; SubjectHoles fills the smooth ones after.
    return (withoutHoles(subject) & (region | subject));
}

// The largest overlap of the refined cut with each part of the candidate:
// one for each of several things together.
cv::Mat overlapOfEachPart(const cv::Mat& kept, const RegionGraph& graph, const std::vector<bool>& candidate)
{
    cv::Mat subject = cv::Mat::zeros(kept.size(), CV_8U);
    for (const auto& part : graph.parts(candidate)) {
        std::vector<bool> in(candidate.size(), false);
        for (const int r : part)
            in[static_cast<size_t>(r)] = true;
        subject |= largestOverlap(kept, graph.maskOf(in));
    }
    return subject;
}

// GrabCut's labels from the regions: sure background where the edges' prior
// is sure or the picture out of focus, sure subject in the candidate's most
// salient regions (shrunk, so that an edge running through one of them is
// still decided), open near the candidate, background further off.
cv::Mat seedsOf(const RegionGraph& graph, const BoundarySaliency& saliency, const std::vector<bool>& part, int side)
{
    std::vector<bool> sureBackground(graph.regions.size());
    std::vector<bool> sureSubject(graph.regions.size());
    for (size_t r = 0; r < graph.regions.size(); ++r) {
        // Out of focus beside a subject in focus is background too, whatever its colour.
        sureBackground[r] = !part[r] && (saliency.background[r] >= sureBackgroundLevel ||
                                         saliency.focus[r] < BoundarySaliency::blurred);
        sureSubject[r] = part[r] && saliency.subject[r] >= BoundarySaliency::salient;
    }
    cv::Mat inner;
    cv::erode(graph.maskOf(sureSubject), inner, disc(std::max(1, side / 4)));
    cv::Mat near;
    cv::dilate(graph.maskOf(part), near, disc(std::max(2, static_cast<int>(std::lround(refineReach * side)))));
    cv::Mat labels(graph.labels.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    labels.setTo(cv::GC_PR_BGD, near);
    labels.setTo(cv::GC_BGD, graph.maskOf(sureBackground));
    labels.setTo(cv::GC_PR_FGD, graph.maskOf(part));
    labels.setTo(cv::GC_FGD, inner);
    return labels;
}

int bandDepth(cv::Size size)
{
    return std::max(1, static_cast<int>(backgroundBand * std::max(size.width, size.height)));
}

void markBackgroundBands(cv::Mat& labels)
{
    const int width = labels.cols;
    const int height = labels.rows;
    const int band = bandDepth(labels.size());
    labels(cv::Rect(0, 0, width, band)).setTo(cv::GC_BGD);
    labels(cv::Rect(0, 0, band, height)).setTo(cv::GC_BGD);
    labels(cv::Rect(width - band, 0, band, height)).setTo(cv::GC_BGD);
}

// The parts of GrabCut's answer that hold some of the sure subject: stray
// patches of a background colour elsewhere are no subject.
cv::Mat subjectAround(const cv::Mat& kept, const cv::Mat& sure)
{
    const Groups groups = groupsOf(kept, sure);
    cv::Mat subject = cv::Mat::zeros(kept.size(), CV_8U);
    for (int y = 0; y < groups.labels.rows; ++y) {
        const int* group = groups.labels.ptr<int>(y);
        uchar* out = subject.ptr<uchar>(y);
        for (int x = 0; x < groups.labels.cols; ++x)
            out[x] = groups.marked[static_cast<size_t>(group[x])] > 0 ? 255 : 0;
    }
    return withoutHoles(subject);
}

// GrabCut's starting labels around the subject of the frame before: sure
// within its outline shrunk, background beyond its outline grown and in the
// background bands, open in between with the old outline as the guess.
cv::Mat followingSeeds(const cv::Mat& before)
{
    cv::Mat labels =
        bandAround(before, std::max(2, static_cast<int>(followReach * std::max(before.cols, before.rows))));
    markBackgroundBands(labels);
    return labels;
}

} // namespace

namespace PixelCut {

cv::Mat refined(const cv::Mat& picture, const RegionGraph& graph, const BoundarySaliency& saliency,
                const std::vector<bool>& candidate, int side, bool severalThings)
{
    const cv::Mat labels = seedsOf(graph, saliency, candidate, side);
    cv::Mat kept = labels == cv::GC_FGD;
    if (cv::countNonZero(kept) == 0)
        return kept;
    if (const cv::Rect open = openPart(labels, refineMargin); !open.empty())
        grabCut(picture(open), labels(open).clone(), refineRounds).copyTo(kept(open));
    // One thing peeled into pieces is still one: its stray pieces go.
    return severalThings ? overlapOfEachPart(kept, graph, candidate) : largestOverlap(kept, graph.maskOf(candidate));
}

cv::Mat followed(const cv::Mat& picture, const cv::Mat& before)
{
    const cv::Mat labels = followingSeeds(before);
    const cv::Mat sure = labels == cv::GC_FGD;
    cv::Mat kept = sure.clone();
    if (const cv::Rect part = openPart(labels, followMargin); !part.empty())
        grabCut(picture(part), labels(part).clone(), followRounds).copyTo(kept(part));
    // A subject too thin to have a sure inside keeps the parts near its old outline.
    return subjectAround(kept, cv::countNonZero(sure) > 0 ? sure : before);
}

} // namespace PixelCut

} // namespace qv
