// The building's plan by levels: horizontal edges grouped by height, open chains pruned, and the
// even-odd rule within each level.
#include "sun/building_plan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

#include "core/tolerances.h"

namespace velsorn {
namespace {

struct End {
    long double x, y;
    int segment;
};

int Root(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// Drops, again and again, the segments with an end that no other segment of the level reaches:
// a chain that does not close encloses nothing, and counting its crossings would turn the
// parity of everything beside it.
template <class Segment>
std::vector<Segment> ClosedChains(const std::vector<Segment>& segs) {
    const int n = static_cast<int>(segs.size());
    std::vector<End> ends;
    ends.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        ends.push_back({segs[i].x1, segs[i].y1, i});
        ends.push_back({segs[i].x2, segs[i].y2, i});
    }
    std::vector<int> order(ends.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return ends[a].x < ends[b].x; });
    std::vector<int> parent(ends.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t a = 0; a < order.size(); ++a)
        for (std::size_t b = a + 1; b < order.size() && ends[order[b]].x - ends[order[a]].x <= kCoincide; ++b)
            if (std::fabs(ends[order[b]].y - ends[order[a]].y) <= kCoincide)
                parent[Root(parent, order[a])] = Root(parent, order[b]);
    std::vector<int> degree(ends.size(), 0);
    std::vector<std::vector<int>> at(ends.size());  // the segments with an end at each node
    for (std::size_t e = 0; e < ends.size(); ++e) {
        const int node = Root(parent, static_cast<int>(e));
        ++degree[node];
        at[node].push_back(ends[e].segment);
    }
    std::vector<bool> removed(n, false);
    std::vector<int> queue;
    const auto check = [&](int s) {
        if (removed[s]) return;
        if (degree[Root(parent, 2 * s)] < 2 || degree[Root(parent, 2 * s + 1)] < 2) {
            removed[s] = true;
            queue.push_back(s);
        }
    };
    for (int s = 0; s < n; ++s) check(s);
    while (!queue.empty()) {
        const int s = queue.back();
        queue.pop_back();
        --degree[Root(parent, 2 * s)];
        --degree[Root(parent, 2 * s + 1)];
        // Only the segments at the two released nodes can have become open.
        for (int end : {2 * s, 2 * s + 1})
            for (int other : at[Root(parent, end)]) check(other);
    }
    std::vector<Segment> kept;
    for (int s = 0; s < n; ++s)
        if (!removed[s]) kept.push_back(segs[s]);
    return kept;
}

// Directions of the rays that look for the way out of the plan; off the axes and the diagonals,
// so that a ray meets a corner of a drawn building only by chance.
constexpr std::pair<long double, long double> kRays[] = {
    {0.99187L, 0.12725L}, {0.12725L, 0.99187L},  {-0.99187L, -0.12725L}, {-0.12725L, -0.99187L},
    {0.61566L, 0.78801L}, {-0.78801L, 0.61566L}, {-0.61566L, -0.78801L}, {0.78801L, -0.61566L},
};

// One copy of each segment of a level: a roof face drawn along a wall must not count that wall
// twice.
template <class Segment>
std::vector<Segment> WithoutDuplicates(std::vector<Segment> segs) {
    const auto key = [](Segment s) {
        if (std::tie(s.x2, s.y2) < std::tie(s.x1, s.y1)) std::swap(s.x1, s.x2), std::swap(s.y1, s.y2);
        return s;
    };
    for (Segment& s : segs) s = key(s);
    std::sort(segs.begin(), segs.end(), [](const Segment& a, const Segment& b) {
        return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
    });
    std::vector<Segment> out;
    for (const Segment& s : segs) {
        bool seen = false;
        // Equal within the coincidence tolerance: the sort puts such copies close together.
        for (auto it = out.rbegin(); it != out.rend() && s.x1 - it->x1 <= kCoincide; ++it)
            if (std::fabs(s.y1 - it->y1) <= kCoincide && std::fabs(s.x2 - it->x2) <= kCoincide &&
                std::fabs(s.y2 - it->y2) <= kCoincide) {
                seen = true;
                break;
            }
        if (!seen) out.push_back(s);
    }
    return out;
}

bool OnSegment(long double px, long double py, long double x1, long double y1, long double x2, long double y2) {
    const long double dx = x2 - x1, dy = y2 - y1;
    const long double len2 = dx * dx + dy * dy;
    const long double t = len2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0L, 1.0L) : 0.0L;
    const long double ex = x1 + t * dx - px, ey = y1 + t * dy - py;
    return ex * ex + ey * ey <= 1e-12L;
}

}  // namespace

BuildingPlan::BuildingPlan(const std::vector<TLineEnt>& BuildingEdges) {
    std::map<long double, std::vector<Segment>> by_height;
    for (const TLineEnt& e : BuildingEdges) {
        if (e.st.z != e.ed.z) continue;  // sloping and vertical edges bound no floor
        if (e.st.x == e.ed.x && e.st.y == e.ed.y) continue;
        by_height[e.st.z].push_back({e.st.x, e.st.y, e.ed.x, e.ed.y});
    }
    for (const auto& [z, segs] : by_height) {
        std::vector<Segment> closed = ClosedChains(WithoutDuplicates(segs));
        if (!closed.empty()) levels_.push_back(std::move(closed));
    }
}

bool BuildingPlan::Holds(long double x, long double y) const {
    for (const std::vector<Segment>& level : levels_) {
        for (const Segment& s : level)
            if (OnSegment(x, y, s.x1, s.y1, s.x2, s.y2)) return true;
        // The fewest walls a ray crosses on its way out: one where a wing stands beside another
        // (the shared wall is passed by the ray that leaves the other way), two from a courtyard.
        int fewest = INT_MAX;
        for (const auto& [dx, dy] : kRays) {
            int crossings = 0;
            for (const Segment& s : level) {
                const long double ex = s.x2 - s.x1, ey = s.y2 - s.y1;
                const long double det = ex * dy - ey * dx;
                if (det == 0) continue;
                // x + t d = s1 + u e, solved for the ray parameter t and the segment parameter u.
                const long double wx = s.x1 - x, wy = s.y1 - y;
                const long double t = (ex * wy - ey * wx) / det;
                const long double u = (dx * wy - dy * wx) / det;
                if (t > 0 && u >= 0 && u < 1) ++crossings;
            }
            fewest = std::min(fewest, crossings);
        }
        if (fewest % 2 == 1) return true;
    }
    return false;
}

}  // namespace velsorn
