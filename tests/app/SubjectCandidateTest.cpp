// The candidates the masker weighs, from a picture's regions and how salient
// each is: here what a thing standing free rises from is cut away.
#include "app/wallpaper/BoundarySaliency.h"
#include "app/wallpaper/RegionGraph.h"
#include "app/wallpaper/SharpEdges.h"
#include "app/wallpaper/SubjectCandidate.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

const cv::Scalar water(220, 190, 160); // BGR: pale blue
const cv::Scalar drop(60, 40, 30);     // dark blue
const cv::Scalar lit(235, 215, 200);  // paler still
const cv::Scalar rim(150, 120, 100);  // its sharp edge

constexpr int regionSide = 12;

struct Splash {
    cv::Mat picture;
    cv::Mat drop;
    cv::Mat below;
};

// A dark drop in pale water, and just below it the lit stretch of water it
// rises from, its edge as sharp as the drop's.
Splash splash(int dropY)
{
    Splash made;
    made.picture = cv::Mat(320, 480, CV_8UC3, water);
    const cv::Point centre(240, dropY);
    made.drop = cv::Mat::zeros(made.picture.size(), CV_8U);
    cv::circle(made.drop, centre, 70, cv::Scalar(255), cv::FILLED);
    made.picture.setTo(drop, made.drop);
    const cv::Rect below(centre.x - 40, centre.y + 70, 80, 50);
    made.below = cv::Mat::zeros(made.picture.size(), CV_8U);
    made.below(below).setTo(255);
    made.below &= ~made.drop;
    made.picture(below).setTo(lit);
    cv::rectangle(made.picture, below, rim);
    made.picture.setTo(drop, made.drop);
    return made;
}

// What a focus prior makes of it: the drop and the lit water below it
// stand out alike, the rest of the water is background.
BoundarySaliency saliencyOf(const RegionGraph& graph, const cv::Mat& salient)
{
    BoundarySaliency saliency;
    const size_t count = graph.regions.size();
    std::vector<int> inside(count, 0);
    for (int y = 0; y < graph.labels.rows; ++y)
        for (int x = 0; x < graph.labels.cols; ++x)
            inside[static_cast<size_t>(graph.labels.at<int>(y, x))] += salient.at<uchar>(y, x) ? 1 : 0;
    for (size_t r = 0; r < count; ++r) {
        const bool in = 2 * inside[r] > graph.regions[r].area;
        saliency.subject.push_back(in ? 0.9 : 0.0);
        saliency.background.push_back(in ? 0.0 : 1.0);
        saliency.edgeColour.push_back(0.0);
        saliency.focus.push_back(1.0);
        saliency.alongEdges.push_back(graph.regions[r].edgePixels);
    }
    return saliency;
}

double shareIn(const cv::Mat& mask, const cv::Mat& of)
{
    return double(cv::countNonZero(mask & of)) / cv::countNonZero(of);
}

TEST(SubjectCandidateTest, AThingStandingFreeIsCutAwayFromTheSurfaceItRisesFrom)
{
    const struct {
        const char* name;
        int dropY;
        bool cutAway;
    } cases[] = {
        {"standing free", 110, true},
        // A thing the frame cuts may be held by what is below it: a support,
        // cut away only where it differs from the thing and reaches the frame.
        {"cut by the frame", 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Splash made = splash(c.dropY);
        const RegionGraph graph = RegionGraph::of(made.picture, regionSide);
        const SharpEdges edges(made.picture);
        const auto candidates = SubjectCandidate::of(graph, saliencyOf(graph, made.drop | made.below), edges);
        ASSERT_FALSE(candidates.empty());
        EXPECT_GT(shareIn(graph.maskOf(candidates.front().regions), made.below), 0.8)
            << "the main group holds the water below";
        const bool anyWithout = std::any_of(candidates.begin(), candidates.end(), [&](const SubjectCandidate& found) {
            const cv::Mat mask = graph.maskOf(found.regions);
            return shareIn(mask, made.drop) > 0.9 && shareIn(mask, made.below) < 0.1;
        });
        EXPECT_EQ(anyWithout, c.cutAway);
    }
}

} // namespace
} // namespace qv
