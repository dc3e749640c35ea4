#include "app/wallpaper/SaliencyMasker.h"

#include "app/wallpaper/OpenCvImages.h"
#include "app/wallpaper/SubjectShape.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/saliency.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// GrabCut's cost grows fast with the pixel count; the subject's outline needs
// no more than this on the longer side.
constexpr int analysisSide = 512;
// Smaller pictures hold no subject worth cutting out.
constexpr int smallestSide = 16;
// Fine-grained saliency answers at edges and texture; blurred by this share of
// the longer side it marks regions instead.
constexpr double saliencyBlur = 0.03;
// Photographs put their subject near the middle: the weight falls off from the
// centre as a Gaussian of this share of each side.
constexpr double centreSpread = 0.35;
// Where the sure subject starts, between Otsu's threshold (0) and the most
// salient value (1). The blur spreads saliency over the subject's edge, so the
// sure part is also shrunk by the blur's size.
constexpr double sureSubjectLevel = 0.5;
// The top and side edges, this share of the longer side deep, are background:
// subjects stand on the bottom edge more often than they touch the others.
constexpr double backgroundBand = 0.05;
constexpr int grabCutRounds = 5;
// A video's subject moves little from one frame to the next: its new outline
// is sought within this share of the longer side around the old one, in a part
// of the picture that reaches a little further, with fewer rounds.
constexpr double followReach = 0.015;
constexpr double followMargin = 0.03;
constexpr int followRounds = 2;
// The edge's softness in the full picture, as a share of its longer side.
constexpr double featherShare = 0.002;
// One seed for every call, so that a picture always gives the same mask.
constexpr uint64_t randomSeed = 0x5eed5eedULL;

cv::Mat analysisCopy(const cv::Mat& picture)
{
    const double scale = std::min(1.0, double(analysisSide) / std::max(picture.cols, picture.rows));
    if (scale >= 1)
        return picture;
    cv::Mat small;
    cv::resize(picture, small, cv::Size(), scale, scale, cv::INTER_AREA);
    return small;
}

cv::Mat centreWeight(cv::Size size)
{
    cv::Mat weight(size, CV_32F);
    for (int y = 0; y < size.height; ++y) {
        const double dy = (y + 0.5 - size.height / 2.0) / (centreSpread * size.height);
        auto* row = weight.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const double dx = (x + 0.5 - size.width / 2.0) / (centreSpread * size.width);
            row[x] = static_cast<float>(std::exp(-0.5 * (dx * dx + dy * dy)));
        }
    }
    return weight;
}

double blurSize(cv::Size size)
{
    return saliencyBlur * std::max(size.width, size.height);
}

// How much each point draws the eye, from 0 to 255.
cv::Mat attention(const cv::Mat& picture)
{
    cv::Mat saliency;
    if (!cv::saliency::StaticSaliencyFineGrained::create()->computeSaliency(picture, saliency))
        return {};
    saliency.convertTo(saliency, CV_32F);
    cv::GaussianBlur(saliency, saliency, cv::Size(), blurSize(picture.size()));
    cv::Mat weighted = saliency.mul(centreWeight(picture.size()));
    cv::normalize(weighted, weighted, 0, 255, cv::NORM_MINMAX);
    cv::Mat bytes;
    weighted.convertTo(bytes, CV_8U);
    return bytes;
}

cv::Mat sureSubject(const cv::Mat& attention)
{
    cv::Mat unused;
    const double otsu = cv::threshold(attention, unused, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::Mat sure = attention > otsu + (255 - otsu) * sureSubjectLevel;
    const int radius = static_cast<int>(blurSize(attention.size()));
    if (radius >= 1)
        cv::erode(sure, sure, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1)));
    return sure;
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

// GrabCut's starting labels: the sure subject, the background bands, and the
// rest left open with the subject's benefit of the doubt.
cv::Mat seeds(const cv::Mat& sure)
{
    cv::Mat labels(sure.size(), CV_8U, cv::Scalar(cv::GC_PR_FGD));
    labels.setTo(cv::GC_FGD, sure);
    markBackgroundBands(labels);
    return labels;
}

cv::Mat grabCut(const cv::Mat& picture, cv::Mat labels, int rounds)
{
    cv::Mat backgroundModel;
    cv::Mat subjectModel;
    cv::grabCut(picture, labels, cv::Rect(), backgroundModel, subjectModel, rounds, cv::GC_INIT_WITH_MASK);
    return (labels == cv::GC_FGD) | (labels == cv::GC_PR_FGD);
}

cv::Mat withoutHoles(const cv::Mat& region)
{
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(region.clone(), outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat filled = cv::Mat::zeros(region.size(), CV_8U);
    cv::drawContours(filled, outlines, -1, cv::Scalar(255), cv::FILLED);
    return filled;
}

// The parts of GrabCut's answer that hold some of the sure subject: stray
// patches of a background colour elsewhere are no subject.
cv::Mat subjectAround(const cv::Mat& kept, const cv::Mat& sure)
{
    cv::Mat parts;
    const int count = cv::connectedComponents(kept, parts, 8, CV_32S);
    std::vector<uint8_t> holdsSure(static_cast<size_t>(count), 0);
    for (int y = 0; y < parts.rows; ++y) {
        const int* part = parts.ptr<int>(y);
        const uchar* isSure = sure.ptr<uchar>(y);
        for (int x = 0; x < parts.cols; ++x)
            if (isSure[x] && part[x] > 0)
                holdsSure[static_cast<size_t>(part[x])] = 1;
    }
    cv::Mat subject = cv::Mat::zeros(kept.size(), CV_8U);
    for (int y = 0; y < parts.rows; ++y) {
        const int* part = parts.ptr<int>(y);
        uchar* out = subject.ptr<uchar>(y);
        for (int x = 0; x < parts.cols; ++x)
            out[x] = holdsSure[static_cast<size_t>(part[x])] ? 255 : 0;
    }
    return withoutHoles(subject);
}

QImage featheredMask(const cv::Mat& subject, cv::Size full)
{
    cv::Mat mask;
    cv::resize(subject, mask, full, 0, 0, cv::INTER_LINEAR);
    const double feather = std::max(1.0, featherShare * std::max(full.width, full.height));
    cv::GaussianBlur(mask, mask, cv::Size(), feather);
    QImage image(mask.cols, mask.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.rows; ++y)
        std::copy_n(mask.ptr<uchar>(y), mask.cols, image.scanLine(y));
    return image;
}

QImage findMask(const QImage& picture)
{
    const cv::Mat full = bgrCopy(picture);
    const cv::Mat small = analysisCopy(full);
    const cv::Mat weight = attention(small);
    if (weight.empty())
        return {};
    const cv::Mat sure = sureSubject(weight);
    if (cv::countNonZero(sure) == 0)
        return {};
    const cv::Mat subject = subjectAround(grabCut(small, seeds(sure), grabCutRounds), sure);
    if (cv::countNonZero(subject) == 0 || SubjectShape::of(small, subject, bandDepth(small.size())).isBackground())
        return {};
    return featheredMask(subject, full.size());
}

// The subject of the frame before at the analysis size, as a 0/255 region.
cv::Mat regionOf(const QImage& mask, cv::Size size)
{
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat region;
    cv::resize(greyView(grey), region, size, 0, 0, cv::INTER_AREA);
    return region > 127;
}

// GrabCut's starting labels around the subject of the frame before: sure
// within its outline shrunk, background beyond its outline grown and in the
// background bands, open in between with the old outline as the guess.
cv::Mat followingSeeds(const cv::Mat& before)
{
    const int reach = std::max(2, static_cast<int>(followReach * std::max(before.cols, before.rows)));
    const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1));
    cv::Mat inner;
    cv::Mat outer;
    cv::erode(before, inner, disc);
    cv::dilate(before, outer, disc);
    cv::Mat labels(before.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    labels.setTo(cv::GC_PR_BGD, outer);
    labels.setTo(cv::GC_PR_FGD, before);
    labels.setTo(cv::GC_FGD, inner);
    markBackgroundBands(labels);
    return labels;
}

// The part of the picture GrabCut has to look at: the open labels, with a
// margin of background around them from which it learns the colours that
// surround the subject.
cv::Rect openPart(const cv::Mat& labels)
{
    const cv::Mat open = (labels == cv::GC_PR_FGD) | (labels == cv::GC_PR_BGD);
    if (cv::countNonZero(open) == 0)
        return {};
    const int margin = std::max(4, static_cast<int>(followMargin * std::max(labels.cols, labels.rows)));
    const cv::Rect bounds = cv::boundingRect(open);
    const cv::Rect grown(bounds.x - margin, bounds.y - margin, bounds.width + 2 * margin, bounds.height + 2 * margin);
    return grown & cv::Rect(0, 0, labels.cols, labels.rows);
}

QImage followMask(const QImage& picture, const QImage& previous)
{
    const cv::Mat full = bgrCopy(picture);
    const cv::Mat small = analysisCopy(full);
    const cv::Mat before = regionOf(previous, small.size());
    if (cv::countNonZero(before) == 0)
        return {};
    const cv::Mat labels = followingSeeds(before);
    const cv::Mat sure = labels == cv::GC_FGD;
    cv::Mat kept = sure.clone();
    if (const cv::Rect part = openPart(labels); !part.empty())
        grabCut(small(part), labels(part).clone(), followRounds).copyTo(kept(part));
    // A subject too thin to have a sure inside keeps the parts near its old outline.
    const cv::Mat subject = subjectAround(kept, cv::countNonZero(sure) > 0 ? sure : before);
    if (cv::countNonZero(subject) == 0)
        return {};
    return featheredMask(subject, full.size());
}

bool tooSmall(const QImage& picture)
{
    return picture.isNull() || std::min(picture.width(), picture.height()) < smallestSide;
}

} // namespace

QImage SaliencyMasker::mask(const QImage& picture) const
{
    if (tooSmall(picture))
        return {};
    cv::theRNG().state = randomSeed;
    try {
        return findMask(picture);
    } catch (const cv::Exception&) {
        // OpenCV refuses what it cannot work on; such a picture has no subject.
        return {};
    }
}

QImage SaliencyMasker::follow(const QImage& picture, const QImage& previous) const
{
    if (previous.isNull() || previous.size() != picture.size())
        return mask(picture);
    if (tooSmall(picture))
        return {};
    cv::theRNG().state = randomSeed;
    try {
        return followMask(picture, previous);
    } catch (const cv::Exception&) {
        // Nothing left to learn the subject or the background from: the
        // caller looks at the frame afresh.
        return {};
    }
}

} // namespace qv
