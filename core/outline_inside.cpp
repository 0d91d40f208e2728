// The indexed point-in-outline test. A point is answered by the plain scan whenever the
// horizontal ray would pass through a vertex (the ray is then turned, rarely); otherwise only
// segments whose widened height range holds the point and that reach its right are looked at,
// in list order, which is all the plain scan could find.
#include "core/outline_inside.h"

#include <cmath>

#include "core/outline_detail.h"

namespace velsorn::outline_detail {

namespace {
// Beyond the tolerance itself, room for the rounding of the distances (drawing coordinates).
constexpr long double kOnSegmentReach = 2 * kCoincide;
}  // namespace

ChainLocator::ChainLocator(const std::vector<TLineEnt>& chain, long double span) : chain_(chain), span_(span) {
    const long double reach = span * 1000;
    if (chain.empty() || !AllIndexable(chain) || !std::isfinite(reach) || !(reach >= 0)) {
        plain_ = true;
        return;
    }
    const std::size_t n = chain.size();
    ylo_.resize(n);
    yhi_.resize(n);
    xhi_.resize(n);
    long double ymin = 0, ymax = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TLineEnt& s = chain[i];
        // A point on the segment by IsPointOnSegment lies in the ellipse around it whose axes
        // exceed the segment by the tolerance; this bounds its distance from the segment.
        const long double len = Distance2D(s.st, s.ed);
        const long double e =
            0.5L * std::sqrt(kOnSegmentReach * (2 * len + kOnSegmentReach)) + kOnSegmentReach + 1e-9L;
        ylo_[i] = std::min(s.st.y, s.ed.y) - e;
        yhi_[i] = std::max(s.st.y, s.ed.y) + e;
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
    maxEndX_ = endsByY_.front().x;
    for (const TAcadPoint& e : endsByY_) maxEndX_ = std::max(maxEndX_, e.x);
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
    if (plain_ || !Indexable(p) || HorizontalRayBlocked(p)) return PointInsideChainPlain(p, chain_, span_);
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

}  // namespace velsorn::outline_detail
