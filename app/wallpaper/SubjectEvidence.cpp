#include "app/wallpaper/SubjectEvidence.h"

#include "app/wallpaper/BoundarySaliency.h"
#include "app/wallpaper/MaskOutline.h"
#include "app/wallpaper/RegionGraph.h"
#include "app/wallpaper/SharpEdges.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// A region's colour is apart from the picture's edges when less of them
// than this has it, by BoundarySaliency's measure.
constexpr double edgeColourLevel = 0.5;

double saliencyGapOf(const RegionGraph& graph, const BoundarySaliency& saliency, const std::vector<bool>& part)
{
    double in = 0;
    double inArea = 0;
    double out = 0;
    double outArea = 0;
    for (size_t r = 0; r < graph.regions.size(); ++r) {
        const double area = graph.regions[r].area;
        (part[r] ? in : out) += saliency.subject[r] * area;
        (part[r] ? inArea : outArea) += area;
    }
    return (inArea > 0 ? in / inArea : 0) - (outArea > 0 ? out / outArea : 0);
}

double colourApartOf(const RegionGraph& graph, const BoundarySaliency& saliency, const std::vector<bool>& part)
{
    double apart = 0;
    double area = 0;
    for (size_t r = 0; r < graph.regions.size(); ++r) {
        if (!part[r])
            continue;
        area += graph.regions[r].area;
        apart += saliency.edgeColour[r] < edgeColourLevel ? graph.regions[r].area : 0;
    }
    return area > 0 ? apart / area : 0;
}

// The share of the mask's outline that is the picture's border: where the
// frame cuts it off rather than an edge of its own.
double edgeContactOf(const cv::Mat& mask)
{
    const cv::Mat outline = outlineOf(mask, true);
    const int length = cv::countNonZero(outline);
    if (length == 0)
        return 0;
    const int framed = cv::countNonZero(outline.row(0)) + cv::countNonZero(outline.row(outline.rows - 1)) +
                       cv::countNonZero(outline.col(0)) + cv::countNonZero(outline.col(outline.cols - 1));
    return double(framed) / length;
}

// A band is less tall, as a share of the picture's height, than this share
// of its width's share of the picture's width.
constexpr double flatBand = 0.6;

double bandOf(const cv::Mat& mask)
{
    const cv::Rect extent = cv::boundingRect(mask);
    const double wide = double(extent.width) / mask.cols;
    const double tall = double(extent.height) / mask.rows;
    return tall < wide * flatBand ? wide : 0;
}

// The mask's largest piece, as a 0/255 mask.
cv::Mat largestPiece(const cv::Mat& mask)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centres;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centres, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i)
        if (largest == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA))
            largest = i;
    return largest > 0 ? cv::Mat(labels == largest) : cv::Mat::zeros(mask.size(), CV_8U);
}

double thicknessOf(const cv::Mat& mask)
{
    const cv::Mat piece = largestPiece(mask);
    std::vector<cv::Point> points;
    cv::findNonZero(piece, points);
    if (points.empty())
        return 0;
    const cv::Size2f extent = cv::minAreaRect(points).size;
    const double length = std::max(extent.width, extent.height);
    cv::Mat inside;
    cv::distanceTransform(piece, inside, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    double radius = 0;
    cv::minMaxLoc(inside, nullptr, &radius);
    return length > 0 ? std::min(1.0, 2 * radius / length) : 0;
}

double agreementOf(const cv::Mat& a, const cv::Mat& b)
{
    const int either = cv::countNonZero(a | b);
    return either > 0 ? double(cv::countNonZero(a & b)) / either : 0;
}

// How far `value` clears `least`, from 0 there to 1 at 1; negative below it.
double aboveLeast(double value, double least)
{
    return (value - least) / (1 - least);
}

// How far `value` clears `least`, in shares of `least` up to 1: for a cue
// whose usual values lie far above what it needs, so that it speaks only
// near its bound and never outweighs the cues that tell one candidate from
// another.
double wellAboveLeast(double value, double least)
{
    return std::min(1.0, (value - least) / least);
}

// How far `value` stays under `most`, from 0 there to 1 at 0; negative above it.
double belowMost(double value, double most)
{
    return (most - value) / most;
}

} // namespace

SubjectEvidence SubjectEvidence::of(const cv::Mat& picture, const RegionGraph& graph, const BoundarySaliency& saliency,
                                    const SharpEdges& edges, const std::vector<bool>& part, const cv::Mat& refined)
{
    SubjectEvidence evidence;
    evidence.saliencyGap = saliencyGapOf(graph, saliency, part);
    evidence.colourApart = colourApartOf(graph, saliency, part);
    evidence.shape = SubjectShape::of(picture, refined, 1);
    evidence.sharpOutline = edges.alongOutline(refined);
    evidence.edgeContact = edgeContactOf(refined);
    evidence.band = bandOf(refined);
    evidence.thickness = thicknessOf(refined);
    evidence.agreement = agreementOf(graph.maskOf(part), refined);
    return evidence;
}

double SubjectEvidence::confidence() const
{
    // Slender and seen whole (a rocket, a tower) is a thing; only what the
    // frame cuts off must show a body.
    const double body = edgeContact > 0 ? wellAboveLeast(thickness, leastThickness) : 1;
    return std::min({aboveLeast(saliencyGap, leastSaliencyGap), aboveLeast(mainShare, leastMainShare),
                     aboveLeast(colourApart, leastColourApart),
                     aboveLeast(1 - shape.seamlessOutline, leastOutlineOnEdges),
                     belowMost(shape.spanning, mostSpanning), aboveLeast(sharpOutline, leastSharpOutline),
                     belowMost(edgeContact, mostEdgeContact), belowMost(band, mostBand),
                     body, aboveLeast(agreement, leastAgreement)});
}

} // namespace qv
