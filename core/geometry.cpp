// Geometric primitives: each formula, tolerance and special case is part of the results the
// diagrams reproduce, so nothing here is "simplified".
#include "core/geometry.h"

#include <cmath>

#include "core/tolerances.h"

namespace velsorn {

TAcadPoint SetPoint(long double x, long double y, long double z) { return {x, y, z}; }

// The height of base is kept. A negative distance leads the opposite way, which BulgeToArc relies
// on.
TAcadPoint PolarPoint(TAcadPoint base, double angle, long double distance) {
    if (angle == 0) return {base.x + distance, base.y, base.z};
    const long double a = angle;
    return {base.x + distance * std::cos(a), base.y + distance * std::sin(a), base.z};
}

long double Distance2D(TAcadPoint a, TAcadPoint b) {
    const long double dy = a.y - b.y;
    const long double dx = a.x - b.x;
    return std::sqrt(dy * dy + dx * dx);
}

// The arctangent of |dy / dx| gives an angle within the first quadrant, and the signs of dx and dy
// then place it: towards (-1, 1) from the origin, r is pi/4 and the result 3pi/4.
long double Angle2D(TAcadPoint from, TAcadPoint to) {
    const long double dx = to.x - from.x;
    const long double dy = to.y - from.y;
    // This test comes first so that the division below never meets a dx near zero. Directions this
    // close to an axis are snapped exactly onto it.
    if (std::fabs(dx) < kCoincide) return to.y > from.y ? kPi / 2 : 3 * kPi / 2;
    if (std::fabs(dy) < kCoincide) return to.x > from.x ? 0.0L : kPi;
    const long double r = std::fabs(std::atan(dy / dx));
    if (dx < 0 && dy >= 0) return kPi - r;
    if (dx >= 0 && dy < 0) return 2 * kPi - r;
    if (dx < 0 && dy < 0) return kPi + r;
    return r;
}

bool IntersectSegments(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3, TAcadPoint p4, bool bounded, TAcadPoint& out) {
    const long double dx1 = p2.x - p1.x, dy1 = p2.y - p1.y;
    const long double dx2 = p4.x - p3.x, dy2 = p4.y - p3.y;
    const long double den = dx2 * dy1 - dx1 * dy2;
    // den is the cross product of the two directions, so it grows with both lengths; a segment of
    // no length gives 0 and is refused here.
    if (std::fabs(den) <= kParallel) return false;
    // t is the position along p1-p2 and u along p3-p4, as fractions of their lengths. For
    // (0,0)-(2,2) and (0,2)-(2,0), den is 8 and both are 0.5, so the crossing is (1,1).
    const long double t = ((p3.y - p1.y) * dx2 - (p3.x - p1.x) * dy2) / den;
    const long double u = ((p3.y - p1.y) * dx1 - (p3.x - p1.x) * dy1) / den;
    const bool inside = u >= kParallel && u <= 1 && t >= kParallel && t <= 1;
    // Unbounded calls accept a crossing anywhere on the two infinite lines. out is left alone
    // whenever the result is false.
    if (!inside && bounded) return false;
    out = {p1.x + dx1 * t, p1.y + dy1 * t, p1.z};
    return true;
}

// A bulge is the tangent of a quarter of the arc's angle, so h is half that angle. With bulge 1
// from (0,0) to (2,0), h is pi/2, R is 1 and the centre (1,0). The bulge must not be 0, for which
// R has no finite value.
ArcFromBulge BulgeToArc(TAcadPoint p1, TAcadPoint p2, long double bulge) {
    const long double h = 2 * std::atan(bulge);
    const long double L = Distance2D(p1, p2);
    const long double R = (L / 2) / std::sin(h);
    ArcFromBulge arc;
    arc.radius = std::fabs(R);
    // R keeps the sign of the bulge: a negative one puts the centre on the other side of the
    // chord.
    arc.center = PolarPoint(p1, static_cast<double>(Angle2D(p1, p2) + (kPi / 2 - h)), R);
    if (bulge >= 0) {
        arc.start = Angle2D(arc.center, p1);
        arc.end = Angle2D(arc.center, p2);
    } else {
        // A negative bulge runs clockwise from p1 to p2, so the ends are swapped to keep the arc
        // counter-clockwise.
        arc.start = Angle2D(arc.center, p2);
        arc.end = Angle2D(arc.center, p1);
    }
    return arc;
}

// The tolerance applies to the extra length of the detour a-p-b, not to the sideways distance: 1
// unit off the middle of a 1000-unit segment adds only about 0.002.
bool IsPointOnSegment(TAcadPoint p, TAcadPoint a, TAcadPoint b) {
    return std::fabs(Distance2D(a, b) - Distance2D(p, a) - Distance2D(p, b)) < kCoincide;
}

// Both c and d are measured from the infinite line through a and b, as distance from a times the
// sine of the angle between. Changing the rounding of alpha or the snapping in Angle2D also
// changes the error that CollinearByDistance must bound.
bool AreCollinear(TAcadPoint a, TAcadPoint b, TAcadPoint c, TAcadPoint d) {
    const long double alpha = static_cast<double>(Angle2D(a, b));
    if (std::fabs(Distance2D(a, c) * std::sin(alpha - Angle2D(a, c))) >= kCollinear) return false;
    return std::fabs(Distance2D(a, d) * std::sin(alpha - Angle2D(a, d))) < kCollinear;
}

int CollinearByDistance(TAcadPoint a, TAcadPoint b, TAcadPoint c, TAcadPoint d) {
    const long double dx = b.x - a.x, dy = b.y - a.y;
    const long double la = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that nan is caught together with coincident a and b.
    if (!(la > 0) || !std::isfinite(la)) return -1;
    // How far Angle2D may turn the direction (ex, ey): onto an axis when within kCoincide of it.
    const auto snap = [](long double ex, long double ey) -> long double {
        const long double ax = std::fabs(ex), ay = std::fabs(ey);
        // The ratio is at least the angle it stands for, so it is a valid upper bound. Where there
        // is no direction at all, 4 exceeds pi and covers any turn.
        if (ax < kCoincide) return ay > 0 ? ax / ay : 4;
        if (ay < kCoincide) return ax > 0 ? ay / ax : 4;
        return 0;
    };
    // The direction of a-b, rounded to a double as AreCollinear rounds it.
    const long double e1 = snap(dx, dy) + 1e-15L;
    // 1 when AreCollinear finds x nearer than the tolerance, 0 when not, -1 when unsure.
    const auto below = [&](TAcadPoint x) {
        const long double ex = x.x - a.x, ey = x.y - a.y;
        const long double D = std::sqrt(ex * ex + ey * ey);
        const long double distance = std::fabs(dx * ey - dy * ex) / la;
        // An error in direction shifts the measured distance in proportion to D: at 1000 units
        // with nothing snapped, the bound is about 4e-12.
        const long double bound = D * (e1 + snap(ex, ey) + 2e-15L) + 1e-12L;
        if (!std::isfinite(distance) || !std::isfinite(bound)) return -1;
        if (distance + bound < kCollinear) return 1;
        if (distance - bound >= kCollinear) return 0;
        return -1;
    };
    const int c_below = below(c);
    if (c_below == 0) return 0;
    const int d_below = below(d);
    if (c_below == 1) return d_below;
    // One point that is surely too far settles the answer as false, even while the other is
    // unsure.
    return d_below == 0 ? 0 : -1;
}

void FarthestPair(TAcadPoint p0, TAcadPoint p1, TAcadPoint p2, TAcadPoint p3, TAcadPoint& out1, TAcadPoint& out2) {
    const TAcadPoint p[4] = {p0, p1, p2, p3};
    static constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    long double best = 0;
    int found = -1;
    for (int k = 0; k < 6; ++k) {
        const long double d = Distance2D(p[kPairs[k][0]], p[kPairs[k][1]]);
        // The strict comparison lets the earlier pair win a tie: for a square's corners in order,
        // that is p0 and p2.
        if (d > best) {
            best = d;
            found = k;
        }
    }
    if (found < 0) return;
    out1 = p[kPairs[found][0]];
    out2 = p[kPairs[found][1]];
}

TAcadPoint ScalePoint(TAcadPoint p, long double f) { return {p.x * f, p.y * f, p.z * f}; }
// Multiplies coordinate by coordinate; this is neither a dot nor a cross product.
TAcadPoint MultiplyPoints(TAcadPoint a, TAcadPoint b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
TAcadPoint AddPoints(TAcadPoint a, TAcadPoint b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Each axis is compared on its own, and strictly, so a tolerance of 0 matches nothing, not even
// equal points.
bool SamePoint2D(TAcadPoint a, TAcadPoint b, long double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

bool SamePoint3D(TAcadPoint a, TAcadPoint b, long double tol) {
    return SamePoint2D(a, b, tol) && std::fabs(a.z - b.z) < tol;
}

// The cast cuts towards zero, so halves round away from it: 2.5 gives 3 and -2.5 gives -3.
long long RoundToInt(long double x) {
    return x >= 0 ? static_cast<long long>(x + 0.5L) : static_cast<long long>(x - 0.5L);
}

}  // namespace velsorn
