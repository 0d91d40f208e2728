// The indexed point-in-outline test. Only segments whose widened height range holds the point
// and that reach its right are looked at, in list order, which is all the plain scan could find.
// When the horizontal ray passes through a vertex, the turned ray of the plain rule is found from
// the end points in a thin wedge around each direction tried, and the segments it can meet from
// the box around it.
#include "core/outline_inside.h"

#include <algorithm>
#include <cmath>

#include "core/outline_detail.h"

namespace velsorn::outline_detail {

namespace {
// Beyond the tolerance itself, room for the rounding of the distances (drawing coordinates).
constexpr long double kOnSegmentReach = 2 * kCoincide;
}  // namespace

// The ray starts horizontal, to the right, unless an end point lies within the ray-vertex angle of
// it; then the point has that end to its right, at most kRayVertex (as a slope, with room) below
// it or less than the tolerance above. Without that turn the ray meets only segments whose box,
// widened by how far IsPointOnSegment reaches, holds the point's height and reaches to its right.
bool ChainReach(const std::vector<TLineEnt>& chain, long double minX, ReachBox& box) {
    if (chain.empty() || !AllIndexable(chain) || !std::isfinite(minX)) return false;
    long double xmax = chain[0].st.x, ymin = chain[0].st.y, ymax = ymin, longest = 0, magnitude = std::fabs(minX);
    for (const TLineEnt& seg : chain) {
        for (const TAcadPoint& p : {seg.st, seg.ed}) {
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
            magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
        }
        longest = std::max(longest, Distance2D(seg.st, seg.ed));
    }
    const long double widened =
        0.5L * std::sqrt(kOnSegmentReach * (2 * longest + kOnSegmentReach)) + kOnSegmentReach + 1e-9L;
    const long double slope = 1.01L * kRayVertex * std::max<long double>(xmax - minX, 0);
    const long double margin = 1e-9L * magnitude + 2 * kCoincide;
    box.x0 = minX - margin;
    box.x1 = xmax + widened + margin;
    box.y0 = ymin - std::max(widened, slope + kCoincide) - margin;
    box.y1 = ymax + widened + margin;
    return std::isfinite(box.x1) && std::isfinite(box.y0) && std::isfinite(box.y1);
}

ChainLocator::ChainLocator(const std::vector<TLineEnt>& chain, long double span) : chain_(chain), span_(span) {
    const long double reach = span * 1000;
    if (chain.empty() || !AllIndexable(chain) || !std::isfinite(reach) || !(reach >= 0)) {
        plain_ = true;
        return;
    }
    const std::size_t n = chain.size();
    ylo_.resize(n);
    yhi_.resize(n);
    xlo_.resize(n);
    xhi_.resize(n);
    seen_.assign(n, 0);
    long double ymin = 0, ymax = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TLineEnt& s = chain[i];
        // A point on the segment by IsPointOnSegment lies in the ellipse around it whose axes
        // exceed the segment by the tolerance; this bounds its distance from the segment.
        const long double len = Distance2D(s.st, s.ed);
        const long double e = 0.5L * std::sqrt(kOnSegmentReach * (2 * len + kOnSegmentReach)) + kOnSegmentReach + 1e-9L;
        ylo_[i] = std::min(s.st.y, s.ed.y) - e;
        yhi_[i] = std::max(s.st.y, s.ed.y) + e;
        xlo_[i] = std::min(s.st.x, s.ed.x) - e;
        xhi_[i] = std::max(s.st.x, s.ed.x) + e;
        ymin = i == 0 ? ylo_[i] : std::min(ymin, ylo_[i]);
        ymax = i == 0 ? yhi_[i] : std::max(ymax, yhi_[i]);
        endsByY_.push_back(s.st);
        endsByY_.push_back(s.ed);
    }
    const auto bandCount = static_cast<std::int64_t>(std::min<std::size_t>(n, 1 << 16));
    bands_.x0 = 0;
    bands_.nx = 1;
    bands_.y0 = ymin;
    bands_.ny = bandCount;
    bands_.size = (ymax - ymin) / static_cast<long double>(bandCount);
    if (!(bands_.size > 0)) bands_.size = 1;
    lists_.Build(bands_.CellCount(), n, [&](std::size_t i, auto&& add) {
        for (std::int64_t r = bands_.Row(ylo_[i]); r <= bands_.Row(yhi_[i]); ++r) add(bands_.CellOf(0, r));
    });
    std::sort(endsByY_.begin(), endsByY_.end(), [](const TAcadPoint& a, const TAcadPoint& b) { return a.y < b.y; });
    maxEndX_ = minEndX_ = endsByY_.front().x;
    for (const TAcadPoint& e : endsByY_) {
        maxEndX_ = std::max(maxEndX_, e.x);
        minEndX_ = std::min(minEndX_, e.x);
    }
    minEndY_ = endsByY_.front().y;
    maxEndY_ = endsByY_.back().y;
}

// Whether some end point stops the ray at angle 0, as RayAngle decides it. Such a point lies to
// the right, less than the tolerance below or within an angle of about 1e-5 above.
bool ChainLocator::HorizontalRayBlocked(TAcadPoint p) const {
    const long double lo = p.y - 2 * kCoincide;
    const long double hi = p.y + 2 * kCoincide * (1 + std::max(0.0L, maxEndX_ - p.x));
    auto it = std::lower_bound(endsByY_.begin(), endsByY_.end(), lo,
                               [](const TAcadPoint& e, long double y) { return e.y < y; });
    const long double theta = 0;
    for (; it != endsByY_.end() && it->y <= hi; ++it)
        if (std::fabs(theta - Angle2D(p, *it)) < kRayVertex) return true;
    return false;
}

bool ChainLocator::Inside(TAcadPoint p) const {
    if (plain_ || !Indexable(p)) return PointInsideChainPlain(p, chain_, span_);
    if (HorizontalRayBlocked(p)) return InsideAlong(p, TurnedRayAngle(p));
    const TAcadPoint r = PolarPoint(p, 0.0, span_ * 1000);
    CrossingCounter counter;
    TAcadPoint x;
    const std::size_t band = bands_.CellOf(0, bands_.Row(p.y));
    for (const int* it = lists_.begin(band); it != lists_.end(band); ++it) {
        const std::size_t i = static_cast<std::size_t>(*it);
        if (p.y < ylo_[i] || p.y > yhi_[i] || p.x > xhi_[i]) continue;
        const RayHit hit = RayAgainstSegment(p, r, chain_[i], x);
        if (hit == RayHit::Boundary) return true;
        if (hit == RayHit::Crossing) counter.Add(x);
    }
    return counter.Odd();
}

long double ChainLocator::FarthestCorner(TAcadPoint p) const {
    const long double dx = std::max(std::fabs(p.x - minEndX_), std::fabs(p.x - maxEndX_));
    const long double dy = std::max(std::fabs(p.y - minEndY_), std::fabs(p.y - maxEndY_));
    // The margin also covers the bulge of a thin sector beyond the chord of its triangle.
    return 1.01L * std::hypot(dx, dy) + 1;
}

bool ChainLocator::RayBlocked(TAcadPoint p, long double theta) const {
    // Near the axes Angle2D answers 0, pi/2, pi or 3pi/2 for points that are not in the wedge.
    constexpr long double kAxisMargin = 4 * kRayVertex;
    for (int k = 0; k <= 4; ++k)
        if (std::fabs(theta - k * kPi / 2) < kAxisMargin) {
            for (const TAcadPoint& e : endsByY_)
                if (std::fabs(theta - Angle2D(p, e)) < kRayVertex) return true;
            return false;
        }
    // Elsewhere a blocking point lies in the wedge of twice the ray-vertex angle around theta,
    // and so within the triangle of that wedge reaching past every end point.
    const long double d = FarthestCorner(p), w = 2 * kRayVertex;
    const long double ya = p.y + d * std::sin(theta - w), yb = p.y + d * std::sin(theta + w);
    const long double margin = 1e-9L * (d + std::fabs(p.y));
    const long double lo = std::min({p.y, ya, yb}) - margin, hi = std::max({p.y, ya, yb}) + margin;
    auto it = std::lower_bound(endsByY_.begin(), endsByY_.end(), lo,
                               [](const TAcadPoint& e, long double y) { return e.y < y; });
    for (; it != endsByY_.end() && it->y <= hi; ++it)
        if (std::fabs(theta - Angle2D(p, *it)) < kRayVertex) return true;
    return false;
}

long double ChainLocator::TurnedRayAngle(TAcadPoint p) const {
    // The same sums as RayAngle, so the same directions to the bit. The horizontal ray is known to
    // be blocked (that is why we are here), so the search starts one step on: asking again would
    // test every end point, the ray along an axis being the one the wedge cannot narrow.
    long double theta = 0 + kRayStep;
    while (theta < 2 * kPi) {
        if (!RayBlocked(p, theta)) return theta;
        theta += kRayStep;
    }
    return theta;
}

template <class Fn>
void ChainLocator::ForEachInBox(long double x0, long double y0, long double x1, long double y1, Fn&& fn) const {
    ++stamp_;
    found_.clear();
    for (std::int64_t r = bands_.Row(y0); r <= bands_.Row(y1); ++r) {
        const std::size_t band = bands_.CellOf(0, r);
        for (const int* it = lists_.begin(band); it != lists_.end(band); ++it) {
            const auto i = static_cast<std::size_t>(*it);
            if (seen_[i] == stamp_) continue;
            seen_[i] = stamp_;
            if (yhi_[i] < y0 || ylo_[i] > y1 || xhi_[i] < x0 || xlo_[i] > x1) continue;
            found_.push_back(*it);
        }
    }
    std::sort(found_.begin(), found_.end());
    for (int i : found_) fn(static_cast<std::size_t>(i));
}

bool ChainLocator::InsideAlong(TAcadPoint p, long double theta) const {
    const TAcadPoint r = PolarPoint(p, static_cast<double>(theta), span_ * 1000);
    // Beyond the farthest corner the ray meets no segment, so the box stops there.
    const long double d = std::min(FarthestCorner(p), Distance2D(p, r) + 1);
    const long double c = std::cos(static_cast<double>(theta)), s = std::sin(static_cast<double>(theta));
    const long double ex = p.x + d * c, ey = p.y + d * s;
    const long double margin = 1e-9L * (d + std::fabs(p.x) + std::fabs(p.y)) + kCoincide;
    bool boundary = false;
    CrossingCounter counter;
    TAcadPoint x;
    ForEachInBox(std::min(p.x, ex) - margin, std::min(p.y, ey) - margin, std::max(p.x, ex) + margin,
                 std::max(p.y, ey) + margin, [&](std::size_t i) {
                     if (boundary) return;
                     const RayHit hit = RayAgainstSegment(p, r, chain_[i], x);
                     if (hit == RayHit::Boundary) boundary = true;
                     else if (hit == RayHit::Crossing) counter.Add(x);
                 });
    return boundary || counter.Odd();
}

}  // namespace velsorn::outline_detail
