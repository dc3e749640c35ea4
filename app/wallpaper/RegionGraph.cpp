#include "app/wallpaper/RegionGraph.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/slic.hpp>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr int slicRounds = 10;

cv::Mat segmented(const cv::Mat& picture, int regionSide)
{
    cv::Mat lab;
    cv::cvtColor(picture, lab, cv::COLOR_BGR2Lab);
    const auto slic = cv::ximgproc::createSuperpixelSLIC(lab, cv::ximgproc::SLICO, regionSide);
    slic->iterate(slicRounds);
    slic->enforceLabelConnectivity();
    cv::Mat labels;
    slic->getLabels(labels);
    return labels;
}

// The regions' sums, turned into means.
void measure(const cv::Mat& picture, const cv::Mat& labels, std::vector<RegionGraph::Region>& regions)
{
    cv::Mat lab;
    picture.convertTo(lab, CV_32FC3, 1.0 / 255);
    cv::cvtColor(lab, lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Vec3d> colours(regions.size());
    std::vector<cv::Point2d> centres(regions.size());
    for (int y = 0; y < labels.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        const auto* colour = lab.ptr<cv::Vec3f>(y);
        const bool edgeRow = y == 0 || y == labels.rows - 1;
        for (int x = 0; x < labels.cols; ++x) {
            const auto r = static_cast<size_t>(label[x]);
            colours[r] += cv::Vec3d(colour[x]);
            centres[r] += cv::Point2d(x + 0.5, y + 0.5);
            ++regions[r].area;
            if (edgeRow || x == 0 || x == labels.cols - 1) {
                ++regions[r].edgePixels;
                regions[r].footPixels += y == labels.rows - 1 ? 1 : 0;
            }
        }
    }
    for (size_t r = 0; r < regions.size(); ++r) {
        const double area = std::max(1, regions[r].area);
        regions[r].colour = cv::Vec3f(colours[r] / area);
        regions[r].centre = cv::Point2f(static_cast<float>(centres[r].x / area / labels.cols),
                                        static_cast<float>(centres[r].y / area / labels.rows));
    }
}

void link(std::vector<RegionGraph::Region>& regions, int a, int b)
{
    if (a == b)
        return;
    auto& from = regions[static_cast<size_t>(a)].neighbours;
    if (std::find(from.begin(), from.end(), b) != from.end())
        return;
    from.push_back(b);
    regions[static_cast<size_t>(b)].neighbours.push_back(a);
}

void connect(const cv::Mat& labels, std::vector<RegionGraph::Region>& regions)
{
    for (int y = 0; y < labels.rows; ++y) {
        const int* row = labels.ptr<int>(y);
        const int* below = y + 1 < labels.rows ? labels.ptr<int>(y + 1) : nullptr;
        for (int x = 0; x < labels.cols; ++x) {
            if (x + 1 < labels.cols)
                link(regions, row[x], row[x + 1]);
            if (below)
                link(regions, row[x], below[x]);
        }
    }
}

} // namespace

RegionGraph RegionGraph::of(const cv::Mat& picture, int regionSide)
{
    RegionGraph graph;
    graph.labels = segmented(picture, regionSide);
    double most = 0;
    cv::minMaxLoc(graph.labels, nullptr, &most);
    graph.regions.resize(static_cast<size_t>(most) + 1);
    measure(picture, graph.labels, graph.regions);
    connect(graph.labels, graph.regions);
    return graph;
}

double RegionGraph::colourDistance(int a, int b) const
{
    return cv::norm(regions[static_cast<size_t>(a)].colour - regions[static_cast<size_t>(b)].colour);
}

std::vector<std::vector<int>> RegionGraph::parts(const std::vector<bool>& chosen) const
{
    std::vector<std::vector<int>> found;
    std::vector<bool> seen(regions.size(), false);
    for (size_t start = 0; start < regions.size(); ++start) {
        if (!chosen[start] || seen[start])
            continue;
        std::vector<int> part{static_cast<int>(start)};
        seen[start] = true;
        for (size_t next = 0; next < part.size(); ++next)
            for (const int n : regions[static_cast<size_t>(part[next])].neighbours)
                if (chosen[static_cast<size_t>(n)] && !seen[static_cast<size_t>(n)]) {
                    seen[static_cast<size_t>(n)] = true;
                    part.push_back(n);
                }
        found.push_back(std::move(part));
    }
    return found;
}

std::vector<std::vector<int>> RegionGraph::holes(const std::vector<bool>& chosen) const
{
    std::vector<bool> open(regions.size());
    for (size_t r = 0; r < regions.size(); ++r)
        open[r] = !chosen[r];
    std::vector<std::vector<int>> found;
    for (auto& part : parts(open)) {
        const bool reachesEdge = std::any_of(part.begin(), part.end(), [&](int r) {
            return regions[static_cast<size_t>(r)].edgePixels > 0;
        });
        if (!reachesEdge)
            found.push_back(std::move(part));
    }
    return found;
}

cv::Mat RegionGraph::maskOf(const std::vector<bool>& chosen) const
{
    cv::Mat mask(labels.size(), CV_8U);
    for (int y = 0; y < labels.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        auto* out = mask.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            out[x] = chosen[static_cast<size_t>(label[x])] ? 255 : 0;
    }
    return mask;
}

} // namespace qv
