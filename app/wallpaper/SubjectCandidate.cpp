#include "app/wallpaper/SubjectCandidate.h"

#include "app/wallpaper/BoundarySaliency.h"
#include "app/wallpaper/RegionGraph.h"
#include "app/wallpaper/SharpEdges.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace qv {

namespace {

// Regions at least BoundarySaliency::salient belong to the subject, and so
// do those at least this salient that join them.
constexpr double alsoSalient = 0.3;
// A region on the candidate's rim whose border with the rest runs less than
// this share along sharp edges is out of focus, and taken off; so on inwards
// for at most this many rounds.
constexpr double leastSharpRim = 0.3;
constexpr int peelRounds = 6;
// A hole in the subject smaller than this share of it is a speck of shadow
// or light, filled; a larger one is background seen through it, kept out
// unless it draws the eye as the subject does.
constexpr double smallHole = 0.02;
constexpr double salientHole = 0.25;
// Several like things make one subject together when at least this many
// groups are salient on the whole and have at least this share of their
// outlines along sharp edges, and the main group weighs less than this share
// of all: none stands out from the others. A region at least `backdropLevel`
// background is surely so.
constexpr size_t leastThings = 3;
constexpr double leastSharpThing = 0.8;
constexpr double mostMainShareOfThings = 1.0 / 3;
constexpr double backdropLevel = 0.8;
// What a subject stands on (a perch, a branch, a table) reaches the frame
// below it: the candidate's regions at the picture's edges and those joined
// to them by one surface, where colour changes by less than `sameSurface`, or
// by less than `shadedSurface` across a border without a sharp edge (the
// lit top of a rounded perch). It is cut away when it lies at least
// `standsBelow` of the picture's height lower than what is left, differs from
// it by at least `apartFromSubject` in colour, and at least `leastLeft` of
// the candidate remains. A thing the frame cuts off sideways, or one of a
// piece with what is left, is no such support: a ribbon running out of the
// picture stays whole.
constexpr double sameSurface = 12;
constexpr double shadedSurface = 20;
constexpr double standsBelow = 0.2;
constexpr double apartFromSubject = 25;
constexpr double leastLeft = 0.5;
// A thing standing free in the picture may rise from a surface below it: the
// water a splash stands in, the lit stretch its reflection falls on. Such a
// piece lies below the middle of the rest, across a sharp edge (a border at
// least `sharpBorder` of whose length runs along one), and is at least
// `likerAround` times nearer in colour to what surrounds it than to the thing
// across that edge: it is cut away.
constexpr double sharpBorder = 0.5;
constexpr double likerAround = 2;

double areaOf(const RegionGraph& graph, const std::vector<int>& part)
{
    double area = 0;
    for (const int r : part)
        area += graph.regions[static_cast<size_t>(r)].area;
    return area;
}

// The lengths of the borders between neighbouring regions, and how much of
// each runs along a sharp edge of the picture.
class RegionBorders {
public:
    RegionBorders(const RegionGraph& graph, const cv::Mat& nearSharp)
    {
        for (int y = 0; y < graph.labels.rows; ++y) {
            const int* row = graph.labels.ptr<int>(y);
            const int* below = y + 1 < graph.labels.rows ? graph.labels.ptr<int>(y + 1) : nullptr;
            const uchar* sharp = nearSharp.ptr<uchar>(y);
            for (int x = 0; x < graph.labels.cols; ++x) {
                if (x + 1 < graph.labels.cols && row[x] != row[x + 1])
                    add(row[x], row[x + 1], sharp[x] != 0);
                if (below && row[x] != below[x])
                    add(row[x], below[x], sharp[x] != 0);
            }
        }
    }

    struct Border {
        int length = 0;
        int sharp = 0;
    };

    [[nodiscard]] Border between(int a, int b) const
    {
        const auto found = m_borders.find(key(a, b));
        return found == m_borders.end() ? Border{} : found->second;
    }

private:
    static uint64_t key(int a, int b)
    {
        return (uint64_t(std::min(a, b)) << 32) | uint32_t(std::max(a, b));
    }
    void add(int a, int b, bool sharp)
    {
        Border& border = m_borders[key(a, b)];
        ++border.length;
        border.sharp += sharp ? 1 : 0;
    }

    std::unordered_map<uint64_t, Border> m_borders;
};

// Takes off the candidate's rim what is not bounded by a sharp edge: the
// blurred shapes behind a subject in focus that touch it, peeled region by
// region until the outline runs along the subject's own edges.
void peelBlurredRim(const RegionGraph& graph, const RegionBorders& borders, std::vector<bool>& part)
{
    for (int round = 0; round < peelRounds; ++round) {
        std::vector<int> peeled;
        for (size_t r = 0; r < part.size(); ++r) {
            if (!part[r])
                continue;
            int length = 0;
            int sharp = 0;
            for (const int n : graph.regions[r].neighbours)
                if (!part[static_cast<size_t>(n)]) {
                    const auto border = borders.between(static_cast<int>(r), n);
                    length += border.length;
                    sharp += border.sharp;
                }
            if (length > 0 && sharp < leastSharpRim * length)
                peeled.push_back(static_cast<int>(r));
        }
        if (peeled.empty())
            return;
        for (const int r : peeled)
            part[static_cast<size_t>(r)] = false;
    }
}

// A salient group, peeled of its blurred rim, and what it weighs: its
// saliency times its area, times the square of its outline's share along
// sharp edges, so that what is out of focus weighs little.
struct Group {
    std::vector<bool> regions;
    double saliency = 0; // mean, by area
    double sharp = 0;
    double weight = 0;
};

// The salient groups: each holds the regions at least `salient` and those at
// least `alsoSalient` joined to them.
std::vector<Group> salientGroups(const RegionGraph& graph, const BoundarySaliency& saliency, const SharpEdges& edges,
                                 const RegionBorders& borders)
{
    std::vector<bool> chosen(graph.regions.size());
    for (size_t r = 0; r < chosen.size(); ++r)
        chosen[r] = saliency.subject[r] >= alsoSalient;
    std::vector<Group> groups;
    for (const auto& part : graph.parts(chosen)) {
        const bool seeded = std::any_of(part.begin(), part.end(), [&](int r) {
            return saliency.subject[static_cast<size_t>(r)] >= BoundarySaliency::salient;
        });
        if (!seeded)
            continue;
        Group group{std::vector<bool>(graph.regions.size(), false), 0, 0, 0};
        for (const int r : part)
            group.regions[static_cast<size_t>(r)] = true;
        peelBlurredRim(graph, borders, group.regions);
        double mass = 0;
        double area = 0;
        for (size_t r = 0; r < group.regions.size(); ++r) {
            mass += group.regions[r] ? saliency.subject[r] * graph.regions[r].area : 0;
            area += group.regions[r] ? graph.regions[r].area : 0;
        }
        if (mass <= 0)
            continue;
        group.saliency = mass / area;
        group.sharp = edges.alongOutline(graph.maskOf(group.regions));
        group.weight = mass * group.sharp * group.sharp;
        groups.push_back(std::move(group));
    }
    return groups;
}

// The group that weighs most, and its share of what all weigh.
SubjectCandidate mainGroup(const RegionGraph& graph, const std::vector<Group>& groups)
{
    SubjectCandidate found;
    found.regions.assign(graph.regions.size(), false);
    double best = 0;
    double all = 0;
    for (const Group& group : groups) {
        all += group.weight;
        if (group.weight > best) {
            best = group.weight;
            found.regions = group.regions;
        }
    }
    found.share = all > 0 ? best / all : 0;
    return found;
}

// Several like things as one subject, such as sweets strewn on a
// tablecloth: the salient groups bounded by sharp edges, when none of them
// weighs more than half as much as the others together. Its share is that of
// the rest of the picture that is surely background: a backdrop, not more
// things. Nothing when there are no such things.
SubjectCandidate likeThings(const RegionGraph& graph, const BoundarySaliency& saliency, const std::vector<Group>& groups,
                            double mainShare)
{
    SubjectCandidate found;
    found.regions.assign(graph.regions.size(), false);
    if (mainShare >= mostMainShareOfThings)
        return found;
    size_t things = 0;
    for (const Group& group : groups) {
        if (group.sharp < leastSharpThing || group.saliency < BoundarySaliency::salient)
            continue;
        ++things;
        for (size_t r = 0; r < group.regions.size(); ++r)
            found.regions[r] = found.regions[r] || group.regions[r];
    }
    if (things < leastThings) {
        found.regions.assign(graph.regions.size(), false);
        return found;
    }
    double rest = 0;
    double backdrop = 0;
    for (size_t r = 0; r < found.regions.size(); ++r) {
        if (found.regions[r])
            continue;
        rest += graph.regions[r].area;
        backdrop += saliency.background[r] >= backdropLevel ? graph.regions[r].area : 0;
    }
    found.share = rest > 0 ? backdrop / rest : 0;
    found.severalThings = true;
    return found;
}

// The regions of `candidate` that the frame holds: those at the picture's
// edges and those one surface with them.
std::vector<bool> framedSurface(const RegionGraph& graph, const RegionBorders& borders, const std::vector<bool>& candidate)
{
    std::vector<bool> framed(graph.regions.size(), false);
    std::vector<int> open;
    for (size_t r = 0; r < graph.regions.size(); ++r)
        if (candidate[r] && graph.regions[r].edgePixels > 0) {
            framed[r] = true;
            open.push_back(static_cast<int>(r));
        }
    const auto oneSurface = [&](int a, int b) {
        const double step = graph.colourDistance(a, b);
        if (step < sameSurface)
            return true;
        const auto border = borders.between(a, b);
        return step < shadedSurface && border.length > 0 && border.sharp < leastSharpRim * border.length;
    };
    while (!open.empty()) {
        const int r = open.back();
        open.pop_back();
        for (const int n : graph.regions[static_cast<size_t>(r)].neighbours)
            if (candidate[static_cast<size_t>(n)] && !framed[static_cast<size_t>(n)] && oneSurface(r, n)) {
                framed[static_cast<size_t>(n)] = true;
                open.push_back(n);
            }
    }
    return framed;
}

// The mean colour and height of the regions `chosen`, weighed by area.
struct Extent {
    cv::Vec3d colour{0, 0, 0};
    double height = 0;
    double area = 0;
};

Extent extentOf(const RegionGraph& graph, const std::vector<bool>& chosen)
{
    Extent extent;
    for (size_t r = 0; r < chosen.size(); ++r) {
        if (!chosen[r])
            continue;
        const auto& region = graph.regions[r];
        extent.colour += cv::Vec3d(region.colour) * region.area;
        extent.height += region.centre.y * region.area;
        extent.area += region.area;
    }
    if (extent.area > 0) {
        extent.colour /= extent.area;
        extent.height /= extent.area;
    }
    return extent;
}

// The candidate without what it stands on, its blurred rim peeled again
// where that support hid it; nothing when it stands on nothing.
SubjectCandidate withoutSupport(const RegionGraph& graph, const RegionBorders& borders,
                                const SubjectCandidate& candidate)
{
    SubjectCandidate found;
    found.share = candidate.share;
    found.regions.assign(graph.regions.size(), false);
    const std::vector<bool> framed = framedSurface(graph, borders, candidate.regions);
    std::vector<bool> left(graph.regions.size());
    for (size_t r = 0; r < left.size(); ++r)
        left[r] = candidate.regions[r] && !framed[r];
    std::vector<int> largest;
    double largestArea = 0;
    for (const auto& part : graph.parts(left))
        if (const double area = areaOf(graph, part); area > largestArea) {
            largestArea = area;
            largest = part;
        }
    const Extent support = extentOf(graph, framed);
    if (support.area <= 0 || largestArea < leastLeft * extentOf(graph, candidate.regions).area)
        return found;
    for (const int r : largest)
        found.regions[static_cast<size_t>(r)] = true;
    peelBlurredRim(graph, borders, found.regions);
    std::vector<bool> cutAway(graph.regions.size());
    for (size_t r = 0; r < cutAway.size(); ++r)
        cutAway[r] = candidate.regions[r] && !found.regions[r];
    const Extent subject = extentOf(graph, found.regions);
    const Extent away = extentOf(graph, cutAway);
    if (subject.area <= 0 || away.height < subject.height + standsBelow ||
        cv::norm(away.colour - subject.colour) < apartFromSubject)
        found.regions.assign(graph.regions.size(), false);
    else
        found.support = cutAway;
    return found;
}

// The candidate's pieces: its regions joined across borders that no sharp
// edge runs along. Each region's piece, and the pieces' regions.
struct Pieces {
    std::vector<int> of;
    std::vector<std::vector<int>> regions;
};

Pieces piecesOf(const RegionGraph& graph, const RegionBorders& borders, const std::vector<bool>& candidate)
{
    Pieces pieces{std::vector<int>(graph.regions.size(), -1), {}};
    for (size_t start = 0; start < candidate.size(); ++start) {
        if (!candidate[start] || pieces.of[start] >= 0)
            continue;
        const int id = static_cast<int>(pieces.regions.size());
        std::vector<int> piece{static_cast<int>(start)};
        pieces.of[start] = id;
        for (size_t next = 0; next < piece.size(); ++next)
            for (const int n : graph.regions[static_cast<size_t>(piece[next])].neighbours) {
                const auto border = borders.between(piece[next], n);
                if (!candidate[static_cast<size_t>(n)] || pieces.of[static_cast<size_t>(n)] >= 0 ||
                    border.sharp >= sharpBorder * border.length)
                    continue;
                pieces.of[static_cast<size_t>(n)] = id;
                piece.push_back(n);
            }
        pieces.regions.push_back(std::move(piece));
    }
    return pieces;
}

// The mean colour step from a piece to its neighbours around it and to the
// rest of the candidate, each weighed by the length of the borders.
struct Steps {
    double around = 0;
    double toRest = 0;
};

Steps stepsOf(const RegionGraph& graph, const RegionBorders& borders, const std::vector<bool>& candidate,
              const Pieces& pieces, int piece)
{
    double around = 0;
    double aroundLength = 0;
    double toRest = 0;
    double restLength = 0;
    for (const int r : pieces.regions[static_cast<size_t>(piece)])
        for (const int n : graph.regions[static_cast<size_t>(r)].neighbours) {
            const double length = borders.between(r, n).length;
            const double step = length * graph.colourDistance(r, n);
            if (!candidate[static_cast<size_t>(n)]) {
                around += step;
                aroundLength += length;
            } else if (pieces.of[static_cast<size_t>(n)] != piece) {
                toRest += step;
                restLength += length;
            }
        }
    if (aroundLength <= 0 || restLength <= 0)
        return {};
    return {around / aroundLength, toRest / restLength};
}

// Whether the piece lies below the middle of the rest of the candidate.
bool liesBelowTheRest(const RegionGraph& graph, const std::vector<bool>& candidate, const Pieces& pieces, int piece)
{
    double top = 1;
    for (const int r : pieces.regions[static_cast<size_t>(piece)])
        top = std::min(top, double(graph.regions[static_cast<size_t>(r)].centre.y));
    std::vector<bool> rest(candidate.size());
    for (size_t r = 0; r < rest.size(); ++r)
        rest[r] = candidate[r] && pieces.of[r] != piece;
    const Extent extent = extentOf(graph, rest);
    return extent.area > 0 && top > extent.height;
}

// The candidate without the surface it rises from; nothing when it stands on
// none, or when the frame holds it (what it stands on is then withoutSupport's).
SubjectCandidate withoutSurfaceBelow(const RegionGraph& graph, const RegionBorders& borders,
                                     const SubjectCandidate& candidate)
{
    SubjectCandidate found;
    found.share = candidate.share;
    found.regions.assign(graph.regions.size(), false);
    for (size_t r = 0; r < graph.regions.size(); ++r)
        if (candidate.regions[r] && graph.regions[r].edgePixels > 0)
            return found;
    const Pieces pieces = piecesOf(graph, borders, candidate.regions);
    found.regions = candidate.regions;
    bool cut = false;
    for (int piece = 0; piece < static_cast<int>(pieces.regions.size()); ++piece) {
        const Steps steps = stepsOf(graph, borders, candidate.regions, pieces, piece);
        if (steps.around * likerAround >= steps.toRest ||
            !liesBelowTheRest(graph, candidate.regions, pieces, piece))
            continue;
        for (const int r : pieces.regions[static_cast<size_t>(piece)])
            found.regions[static_cast<size_t>(r)] = false;
        cut = true;
    }
    if (!cut)
        found.regions.assign(graph.regions.size(), false);
    return found;
}

void fillHoles(const RegionGraph& graph, const BoundarySaliency& saliency, std::vector<bool>& part)
{
    std::vector<int> members;
    for (size_t r = 0; r < part.size(); ++r)
        if (part[r])
            members.push_back(static_cast<int>(r));
    const double area = areaOf(graph, members);
    for (const auto& hole : graph.holes(part)) {
        double eye = 0;
        for (const int r : hole)
            eye += saliency.subject[static_cast<size_t>(r)] * graph.regions[static_cast<size_t>(r)].area;
        const double holeArea = areaOf(graph, hole);
        if (holeArea < smallHole * area || eye / holeArea >= salientHole)
            for (const int r : hole)
                part[static_cast<size_t>(r)] = true;
    }
}

} // namespace

std::vector<SubjectCandidate> SubjectCandidate::of(const RegionGraph& graph, const BoundarySaliency& saliency,
                                                   const SharpEdges& edges)
{
    const RegionBorders borders(graph, edges.within(1));
    const std::vector<Group> groups = salientGroups(graph, saliency, edges, borders);
    std::vector<SubjectCandidate> found;
    if (groups.empty())
        return found;
    found.push_back(mainGroup(graph, groups));
    if (SubjectCandidate things = likeThings(graph, saliency, groups, found.front().share); !things.empty())
        found.push_back(std::move(things));
    if (SubjectCandidate standing = withoutSupport(graph, borders, found.front());
        !standing.empty())
        found.push_back(std::move(standing));
    if (SubjectCandidate risen = withoutSurfaceBelow(graph, borders, found.front()); !risen.empty())
        found.push_back(std::move(risen));
    for (SubjectCandidate& candidate : found)
        fillHoles(graph, saliency, candidate.regions);
    return found;
}

bool SubjectCandidate::empty() const
{
    return std::none_of(regions.begin(), regions.end(), [](bool in) { return in; });
}

} // namespace qv
