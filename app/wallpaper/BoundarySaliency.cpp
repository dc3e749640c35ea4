#include "app/wallpaper/BoundarySaliency.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

namespace qv {

namespace {

// Colour differences in Lab units at which two regions stop counting as one
// surface.
constexpr double colourSpread = 10;
// Boundary connectivity at which a region is surely background.
constexpr double connectivitySpread = 1;
// Neighbours keep a little of each other's saliency whatever their colours.
constexpr double leastSmoothing = 0.1;
// A colour along this share of the picture's edges is the background's.
constexpr double edgeColourShare = 0.1;
// What is out of focus counts this much as a subject: the blurred shapes
// behind one in focus are not it, the smooth inside of one in focus is,
// through its neighbours.
constexpr double blurredWeight = 0.1;
// Focus tells a subject from its background when at least this share of the
// picture is out of focus.
constexpr double leastBlurredShare = 0.3;
// A region this much of whose pixels lie on sharp edges is all detail.
constexpr double fullDetail = 0.2;

double gauss(double d, double spread)
{
    return std::exp(-d * d / (2 * spread * spread));
}

// The colour step below which neighbours count as one surface: the mean of
// each region's smallest step to a neighbour. Steps that small are the
// texture of grass, sand or a crowd, and cost nothing on the way to the edges.
double textureStep(const RegionGraph& graph)
{
    double sum = 0;
    for (size_t r = 0; r < graph.regions.size(); ++r) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const int n : graph.regions[r].neighbours)
            nearest = std::min(nearest, graph.colourDistance(static_cast<int>(r), n));
        sum += std::isfinite(nearest) ? nearest : 0;
    }
    return sum / double(graph.regions.size());
}

// The cheapest sum of colour steps from `from` to every region, steps
// smaller than `texture` free.
std::vector<double> geodesic(const RegionGraph& graph, int from, double texture)
{
    std::vector<double> cost(graph.regions.size(), std::numeric_limits<double>::infinity());
    using Step = std::pair<double, int>;
    std::priority_queue<Step, std::vector<Step>, std::greater<>> open;
    cost[static_cast<size_t>(from)] = 0;
    open.emplace(0, from);
    while (!open.empty()) {
        const auto [at, r] = open.top();
        open.pop();
        if (at > cost[static_cast<size_t>(r)])
            continue;
        for (const int n : graph.regions[static_cast<size_t>(r)].neighbours) {
            const double step = graph.colourDistance(r, n);
            const double next = at + (step < texture ? 0 : step);
            if (next < cost[static_cast<size_t>(n)]) {
                cost[static_cast<size_t>(n)] = next;
                open.emplace(next, n);
            }
        }
    }
    return cost;
}

// A region's length along the picture's edges, in regions' sides.
double edgeLength(const RegionGraph::Region& region, double side)
{
    return region.edgePixels / side;
}

std::vector<double> backgroundOf(const RegionGraph& graph)
{
    const size_t count = graph.regions.size();
    double meanArea = 0;
    for (const auto& region : graph.regions)
        meanArea += region.area;
    const double side = std::sqrt(std::max(1.0, meanArea / double(count)));
    const double texture = textureStep(graph);
    std::vector<double> background(count);
    for (size_t p = 0; p < count; ++p) {
        const std::vector<double> cost = geodesic(graph, static_cast<int>(p), texture);
        double area = 0;
        double length = 0;
        for (size_t i = 0; i < count; ++i) {
            const double like = gauss(cost[i], colourSpread);
            area += like;
            length += like * edgeLength(graph.regions[i], side);
        }
        const double connectivity = length / std::sqrt(std::max(area, 1.0));
        background[p] = 1 - gauss(connectivity, connectivitySpread);
    }
    return background;
}

// Minimises sum of bg_i s_i^2 + fg_i (s_i - 1)^2 + w_ij (s_i - s_j)^2 over
// neighbours: the saliency that agrees best with both priors and is smooth
// over regions of one colour.
std::vector<double> optimised(const RegionGraph& graph, const std::vector<double>& background,
                              const std::vector<double>& foreground)
{
    const int count = static_cast<int>(graph.regions.size());
    cv::Mat system = cv::Mat::zeros(count, count, CV_64F);
    cv::Mat wanted(count, 1, CV_64F);
    for (int p = 0; p < count; ++p) {
        system.at<double>(p, p) += background[static_cast<size_t>(p)] + foreground[static_cast<size_t>(p)];
        wanted.at<double>(p) = foreground[static_cast<size_t>(p)];
        for (const int n : graph.regions[static_cast<size_t>(p)].neighbours) {
            const double w = gauss(graph.colourDistance(p, n), colourSpread) + leastSmoothing;
            system.at<double>(p, p) += w;
            system.at<double>(p, n) -= w;
        }
    }
    cv::Mat solution;
    if (!cv::solve(system, wanted, solution, cv::DECOMP_CHOLESKY))
        return foreground;
    std::vector<double> saliency(static_cast<size_t>(count));
    for (int p = 0; p < count; ++p)
        saliency[static_cast<size_t>(p)] = std::clamp(solution.at<double>(p), 0.0, 1.0);
    return saliency;
}

// Each region's length along the picture's edges, as far as it counts for
// the background's colours: the bottom edge counts where it is background by
// its connections, since a subject standing on it lends it its own colours.
std::vector<double> alongTheEdges(const RegionGraph& graph, const std::vector<double>& connected)
{
    std::vector<double> along(graph.regions.size());
    for (size_t r = 0; r < graph.regions.size(); ++r) {
        const auto& region = graph.regions[r];
        along[r] = region.edgePixels - (connected[r] >= 0.5 ? 0 : region.footPixels);
    }
    return along;
}

// How much of the picture's edges has each region's colour, from 0 (none)
// to 1 (at least `edgeColourShare` of their length): the sky, ground or
// backdrop seen again elsewhere in the picture, beyond the subject. A colour
// met along only a short stretch of the edges is a thing the frame cuts off,
// and no background's. Each stretch of the edges counts by its `weight`,
// from 0 to 1, against their whole length.
std::vector<double> likeTheEdges(const RegionGraph& graph, const std::vector<double>& along,
                                 const std::vector<double>& weight)
{
    std::vector<std::pair<int, double>> edge; // region, weighed length along the edges
    double length = 0;
    for (size_t r = 0; r < graph.regions.size(); ++r) {
        length += along[r];
        if (along[r] > 0 && weight[r] > 0)
            edge.emplace_back(static_cast<int>(r), along[r] * weight[r]);
    }
    std::vector<double> like(graph.regions.size(), 0);
    if (length <= 0)
        return like;
    for (size_t r = 0; r < graph.regions.size(); ++r) {
        double met = 0;
        for (const auto& [e, weighed] : edge)
            met += weighed * gauss(graph.colourDistance(static_cast<int>(r), e), colourSpread);
        like[r] = std::min(1.0, met / (edgeColourShare * length));
    }
    return like;
}

// The share of each region's pixels that lie in focus.
std::vector<double> focusOf(const RegionGraph& graph, const cv::Mat& inFocus)
{
    std::vector<double> sharp(graph.regions.size(), 0);
    for (int y = 0; y < graph.labels.rows; ++y) {
        const int* label = graph.labels.ptr<int>(y);
        const uchar* focused = inFocus.ptr<uchar>(y);
        for (int x = 0; x < graph.labels.cols; ++x)
            sharp[static_cast<size_t>(label[x])] += focused[x] ? 1 : 0;
    }
    for (size_t r = 0; r < sharp.size(); ++r)
        sharp[r] /= std::max(1, graph.regions[r].area);
    return sharp;
}

} // namespace

BoundarySaliency BoundarySaliency::of(const RegionGraph& graph, const cv::Mat& inFocus)
{
    BoundarySaliency saliency;
    if (graph.regions.empty())
        return saliency;
    const std::vector<double> connected = backgroundOf(graph);
    saliency.alongEdges = alongTheEdges(graph, connected);
    saliency.edgeColour = likeTheEdges(graph, saliency.alongEdges, std::vector<double>(connected.size(), 1.0));
    const std::vector<double>& like = saliency.edgeColour;
    saliency.background.resize(connected.size());
    saliency.focus = focusOf(graph, inFocus);
    const std::vector<double>& focus = saliency.focus;
    std::vector<double> foreground(connected.size());
    for (size_t r = 0; r < connected.size(); ++r) {
        saliency.background[r] = std::max(connected[r], like[r]);
        foreground[r] = (1 - saliency.background[r]) * (blurredWeight + (1 - blurredWeight) * focus[r]);
    }
    saliency.subject = optimised(graph, saliency.background, foreground);
    return saliency;
}

std::optional<BoundarySaliency> BoundarySaliency::byFocus(const RegionGraph& graph, const cv::Mat& onEdges) const
{
    // Detail, not nearness to an edge: the inside of a sharp subject is as
    // near its outline as the blur just outside it.
    std::vector<double> detail = focusOf(graph, onEdges);
    for (double& d : detail)
        d = std::min(1.0, d / fullDetail);
    double outOfFocus = 0;
    double all = 0;
    for (size_t r = 0; r < graph.regions.size(); ++r) {
        all += graph.regions[r].area;
        outOfFocus += focus[r] < blurred ? graph.regions[r].area : 0;
    }
    if (all <= 0 || outOfFocus < leastBlurredShare * all)
        return std::nullopt;
    BoundarySaliency focused = *this;
    for (size_t r = 0; r < focus.size(); ++r)
        focused.background[r] = focus[r] < blurred ? 1 : 0;
    focused.subject = optimised(graph, focused.background, detail);
    // What is blurred is the background here, so a colour met along blurred
    // edges is no sign of it: the subject in focus may well share it (a
    // robin and the foliage behind it, a water drop and the water). The
    // edges' colours still mark the background where the edges show detail.
    focused.edgeColour = likeTheEdges(graph, alongEdges, detail);
    return focused;
}

} // namespace qv
