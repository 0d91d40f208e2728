// Points in the building's shadow at one moment: the direct test (plan, then the quadrilaterals
// of the point's band across the shadow direction), its plain reference, and the outline forms.
#include "sun/point_shadow.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/feedback.h"
#include "sun/shadow.h"

namespace velsorn {
namespace {

// Widening of a quadrilateral's band and reach before the exact test; far above the rounding of
// the projections, so that the index never drops a quadrilateral that holds the point.
constexpr long double kBandMargin = 1e-3L;

}  // namespace

bool ShadowQuad::Holds(long double x, long double y) const {
    long double area2 = 0;
    for (int i = 0; i < 4; ++i) {
        const TAcadPoint& a = c[i];
        const TAcadPoint& b = c[(i + 1) & 3];
        area2 += a.x * b.y - b.x * a.y;
    }
    if (area2 == 0) return false;
    const long double sign = area2 > 0 ? 1 : -1;
    // The quadrilateral is convex (both ends are cast the same way), so the point is inside when
    // it lies on the inner side of every side; a side of length zero says nothing.
    for (int i = 0; i < 4; ++i) {
        const TAcadPoint& a = c[i];
        const TAcadPoint& b = c[(i + 1) & 3];
        const long double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (cross * sign < 0) return false;
    }
    return true;
}

PointShadowTest::PointShadowTest(const std::vector<TLineEnt>& BuildingEdges, std::vector<PlanPoint> points,
                                 long double h)
    : points_(std::move(points)), h_(h) {
    for (const TLineEnt& e : BuildingEdges) {
        if (!(e.st.z > h || e.ed.z > h)) continue;
        if (e.st.x == e.ed.x && e.st.y == e.ed.y) continue;  // a vertical edge casts a line, no area
        casting_.push_back(&e);
    }
    const BuildingPlan plan(BuildingEdges);
    in_plan_.reserve(points_.size());
    for (const PlanPoint& p : points_) in_plan_.push_back(plan.Holds(p.x, p.y) ? 1 : 0);
}

PointShadowTest::Moment PointShadowTest::MomentAt(const SunValues& sun, double hour) {
    double azimuth, factor;
    SunAtHour(sun, hour, azimuth, factor);
    const double theta = ShadowDirection(sun, azimuth);
    Moment m;
    m.factor = factor;
    // PolarPoint's arithmetic with the direction's cosine and sine taken once per moment.
    if (theta != 0) {
        m.cos_t = std::cos(static_cast<long double>(theta));
        m.sin_t = std::sin(static_cast<long double>(theta));
    }
    return m;
}

ShadowQuad PointShadowTest::QuadOf(const TLineEnt& e, const Moment& m) const {
    const auto tip = [&](const TAcadPoint& p) -> TAcadPoint {
        if (!(p.z > h_)) return {p.x, p.y, 0};
        const long double d = (p.z - h_) * m.factor;
        return {p.x + d * m.cos_t, p.y + d * m.sin_t, 0};
    };
    ShadowQuad q;
    q.c[0] = {e.st.x, e.st.y, 0};
    q.c[1] = {e.ed.x, e.ed.y, 0};
    q.c[2] = tip(e.ed);
    q.c[3] = tip(e.st);
    return q;
}

void PointShadowTest::ShadeEveryQuad(const SunValues& sun, double hour, std::vector<char>& shaded) const {
    shaded.assign(in_plan_.begin(), in_plan_.end());
    const Moment m = MomentAt(sun, hour);
    for (const TLineEnt* e : casting_) {
        const ShadowQuad q = QuadOf(*e, m);
        for (std::size_t i = 0; i < points_.size(); ++i)
            if (!shaded[i] && q.Holds(points_[i].x, points_[i].y)) shaded[i] = 1;
    }
}

void PointShadowTest::Shade(const SunValues& sun, double hour, std::vector<char>& shaded) {
    shaded.assign(in_plan_.begin(), in_plan_.end());
    const Moment m = MomentAt(sun, hour);
    const long double cos_t = m.cos_t, sin_t = m.sin_t;
    const auto across = [&](long double x, long double y) { return y * cos_t - x * sin_t; };
    const auto along = [&](long double x, long double y) { return x * cos_t + y * sin_t; };

    // Only the points still lit need looking at, ordered across the shadow direction.
    order_.clear();
    across_.resize(points_.size());
    along_.resize(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (shaded[i]) continue;
        across_[i] = across(points_[i].x, points_[i].y);
        along_[i] = along(points_[i].x, points_[i].y);
        order_.push_back(static_cast<int>(i));
    }
    std::sort(order_.begin(), order_.end(), [&](int a, int b) { return across_[a] < across_[b]; });
    std::vector<long double>& keys = keys_;
    keys.resize(order_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) keys[k] = across_[order_[k]];
    std::size_t lit = order_.size();

    for (const TLineEnt* e : casting_) {
        if (lit == 0) break;
        const ShadowQuad q = QuadOf(*e, m);
        long double lo = across(q.c[0].x, q.c[0].y), hi = lo;
        long double near = along(q.c[0].x, q.c[0].y), far = near;
        for (int c = 1; c < 4; ++c) {
            const long double v = across(q.c[c].x, q.c[c].y), u = along(q.c[c].x, q.c[c].y);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            near = std::min(near, u);
            far = std::max(far, u);
        }
        lo -= kBandMargin;
        hi += kBandMargin;
        near -= kBandMargin;
        far += kBandMargin;
        for (auto k = std::lower_bound(keys.begin(), keys.end(), lo) - keys.begin();
             k < static_cast<long>(keys.size()) && keys[k] <= hi; ++k) {
            const int i = order_[k];
            if (shaded[i] || along_[i] < near || along_[i] > far) continue;
            if (q.Holds(points_[i].x, points_[i].y)) {
                shaded[i] = 1;
                --lit;
            }
        }
    }
}

void ShadeByOutlines(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges,
                     const std::vector<PlanPoint>& points, const SunValues& sun, double hour, long double h,
                     std::vector<char>& shaded) {
    shaded.assign(points.size(), 0);
    std::atomic<bool> active{true};
    BuildShadowSegments(ws, BuildingEdges, sun, hour, h, active, SilentFeedback());
    TraceShadowOutlines(ws, hour, active, SilentFeedback(), [&] {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!shaded[i] &&
                OutlineWorkspace::IsPointInsideChain({points[i].x, points[i].y, 0}, ws.ChainLines, 100 * ws.ChainSpan))
                shaded[i] = 1;
    });
}

bool FirstShadowOutline(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun,
                        long double h, double t) {
    if (BuildingEdges.empty()) return false;
    std::atomic<bool> active{true};
    BuildShadowSegments(ws, BuildingEdges, sun, t, h, active, SilentFeedback());
    ws.MergeOverlappingSegments(false);
    ws.ComputeChainSpan();
    ws.ChainSpan *= 1000;
    ws.SplitLines.clear();
    ws.SplitAtIntersections();
    ws.RemoveDuplicateSegments();
    return ws.TraceNextOutline(false);
}

}  // namespace velsorn
