// What the masker fills in a subject's mask: its smooth inside, where the cut
// left it out, and not the background seen through it.
#include "app/wallpaper/SharpEdges.h"
#include "app/wallpaper/SubjectHoles.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
} // namespace qv
