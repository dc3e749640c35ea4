// What the masker fills in a subject's mask: its smooth inside, where the cut
// left it out, and not the background seen through it.
#include "app/wallpaper/SharpEdges.h"
#include "app/wallpaper/SubjectHoles.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

const cv::Scalar backdrop(160, 90, 40); // BGR: blue
const cv::Scalar ring(40, 120, 220);    // orange

constexpr int outerRadius = 100;
constexpr int innerRadius = 50;

// An orange ring on blue. Inside it either the blue seen through it, or a
// surface going on smoothly from the ring's orange, as the still water in a
// splash's crown goes on from its rim.
cv::Mat ringPicture(cv::Point centre, bool smoothInside)
{
    cv::Mat picture(300, 400, CV_8UC3, backdrop);
    cv::circle(picture, centre, outerRadius, ring, cv::FILLED);
    if (!smoothInside) {
        cv::circle(picture, centre, innerRadius, backdrop, cv::FILLED);
        return picture;
    }
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x) {
            const double r = std::hypot(x - centre.x, y - centre.y);
            if (r >= innerRadius)
                continue;
            const double toCentre = 1 - r / innerRadius;
            auto& pixel = picture.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c)
                pixel[c] = cv::saturate_cast<uchar>(ring[c] + toCentre * (150 - ring[c]));
        }
    return picture;
}

cv::Mat disc(cv::Size size, cv::Point centre, int radius)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    cv::circle(mask, centre, radius, cv::Scalar(255), cv::FILLED);
    return mask;
}

TEST(SubjectHolesTest, OnlyASmoothInsideOfASubjectStandingFreeIsFilled)
{
    const struct {
        const char* name;
        cv::Point centre;
        bool smoothInside;
        bool filled;
    } cases[] = {
        {"smooth inside", {200, 150}, true, true},
        {"backdrop seen through", {200, 150}, false, false},
        // A ring the frame cuts may enclose anything.
        {"smooth inside, the frame cutting the ring", {60, 150}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat picture = ringPicture(c.centre, c.smoothInside);
        // The ring as the cut found it: its inside left out.
        const cv::Mat outline = disc(picture.size(), c.centre, outerRadius);
        const cv::Mat mask = outline & ~disc(picture.size(), c.centre, innerRadius);
        const cv::Mat result = SubjectHoles::withSmoothInsideFilled(mask, SharpEdges(picture));
        EXPECT_EQ(cv::countNonZero(result & ~mask) > 0, c.filled);
        EXPECT_EQ(result.at<uchar>(c.centre) != 0, c.filled);
        EXPECT_EQ(cv::countNonZero(result & ~outline), 0) << "nothing outside the ring is ever added";
    }
}

// A speckled cut: many small holes, some a pixel or two from the picture's
// border or from each other, edges crossing them at every angle. Each hole's
// outline must read the same judged from the part of the picture around it
// as from the whole picture: too little room around it bends the outline's
// direction, and a part placed wrongly reads another place's edges.
TEST(SubjectHolesTest, AHoleJudgedFromThePartAroundItReadsAsFromTheWholePicture)
{
    const cv::Size size(160, 120);
    cv::Mat picture(size, CV_8UC3, backdrop);
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    const cv::Rect body({1, 1}, size - cv::Size(2, 2));
    picture(body).setTo(ring);
    mask(body).setTo(255);
    cv::RNG rng(36);
    std::vector<cv::Point> centres;
    for (int i = 0; i < 150; ++i)
        centres.emplace_back(rng.uniform(3, size.width - 3), rng.uniform(3, size.height - 3));
    for (int x = 4; x < size.width - 4; x += 9)
        centres.emplace_back(x, 3);
    for (int k = 0; k < 6; ++k)
        centres.emplace_back(size.width - 4, 20 + 4 * k);
    for (const cv::Point& centre : centres) {
        cv::circle(mask, centre, rng.uniform(0, 6), cv::Scalar(0), cv::FILLED);
        const double angle = rng.uniform(0.0, CV_PI);
        const cv::Point reach(static_cast<int>(8 * std::cos(angle)), static_cast<int>(8 * std::sin(angle)));
        cv::line(picture, centre - reach, centre + reach, backdrop, rng.uniform(1, 3));
    }
    const SharpEdges edges(picture);
    cv::Mat labels;
    const int count = cv::connectedComponents(~mask, labels, 4);
    int judged = 0;
    int between = 0;
    for (int label = 1; label < count; ++label) {
        const cv::Mat hole = labels == label;
        if (hole.at<uchar>(0, 0))
            continue; // what lies around the subject
        const cv::Rect part = SharpEdges::partAround(cv::boundingRect(hole), size);
        const double whole = edges.alongOutline(hole);
        EXPECT_EQ(edges.alongOutlineOfPart(hole(part).clone(), part.tl()), whole) << "hole " << label;
        ++judged;
        between += whole > 0 && whole < 1 ? 1 : 0;
    }
    EXPECT_GT(judged, 50);
    EXPECT_GT(between, judged / 2) << "most outlines partly along an edge, where a bent direction shows";
}

} // namespace
} // namespace qv
