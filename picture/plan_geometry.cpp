// Affine maps, the arbitrary-axis rule for object coordinates, insert transforms and bulge arcs.
#include "picture/plan_geometry.h"

#include <cmath>

#include "core/angles.h"

namespace velsorn::gui {
namespace {

// Below this the arbitrary-axis rule takes the world y axis, as the CAD file format defines.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

// The right-handed cross product. Swapping the arguments flips the sign of the result, so the
// argument order in OcsToWcs decides which way its axes point.
Vec3 Cross(Vec3 u, Vec3 v) { return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x}; }

// A zero or non-finite length falls back to the world z axis instead of dividing, so an entity
// with normal (0,0,0) is treated as lying flat.
Vec3 Normalized(Vec3 v) {
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0 || !std::isfinite(len)) return {0, 0, 1};
    return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

// Order matters. Compose(Translate2(5, 0), Scale2(2, 2)) sends (1, 0) to (7, 0), whereas the
// swapped arguments send it to (12, 0).
Affine2 Compose(const Affine2& o, const Affine2& i) {
    return {o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,       o.a * i.c + o.c * i.d,
            o.b * i.c + o.d * i.d, o.a * i.e + o.c * i.f + o.e, o.b * i.e + o.d * i.f + o.f};
}

Affine2 Translate2(double x, double y) { return {1, 0, 0, 1, x, y}; }

// Positive angles turn from +x towards +y, so 90 degrees takes (1, 0) to (0, 1) up to rounding.
Affine2 Rotate2(double degrees) {
    double r = degrees * kPiDouble / 180.0;
    double c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

Affine2 Scale2(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

Vec3 ToVec3(const TAcadPoint& p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)};
}

Vec3 Affine3::ApplyLinear(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Vec3 Affine3::Apply(Vec3 p) const {
    Vec3 v = ApplyLinear(p);
    return {v.x + t[0], v.y + t[1], v.z + t[2]};
}

Affine3 Compose(const Affine3& o, const Affine3& i) {
    Affine3 r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            r.m[row][col] = o.m[row][0] * i.m[0][col] + o.m[row][1] * i.m[1][col] + o.m[row][2] * i.m[2][col];
        }
        // The inner translation is a point to the outer map, so it goes through the outer linear
        // part before the outer translation is added.
        r.t[row] = o.m[row][0] * i.t[0] + o.m[row][1] * i.t[1] + o.m[row][2] * i.t[2] + o.t[row];
    }
    return r;
}

Affine3 OcsToWcs(const TAcadPoint& normal) {
    Vec3 n = Normalized(ToVec3(normal));
    Affine3 r;
    if (n.x == 0 && n.y == 0 && n.z > 0) return r;  // the usual case, kept exact
    // The cross product with world z shrinks to nothing as the normal nears that axis, which is
    // why world y takes over there. For the normal (0,0,-1) this gives ax = (-1,0,0) and then ay =
    // (0,1,0): the plan is mirrored in x.
    Vec3 ax = std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit ? Cross({0, 1, 0}, n)
                                                                                           : Cross({0, 0, 1}, n);
    ax = Normalized(ax);
    Vec3 ay = Normalized(Cross(n, ax));
    const Vec3 cols[3] = {ax, ay, n};
    for (int col = 0; col < 3; ++col) {
        r.m[0][col] = cols[col].x;
        r.m[1][col] = cols[col].y;
        r.m[2][col] = cols[col].z;
    }
    return r;
}

// The elevation is constant over the plane, so the third column folds into the translation. The
// world z row is dropped, which foreshortens a tilted plane.
Affine2 PlaneToPlan(const Affine3& w, double elevation) {
    return {w.m[0][0], w.m[1][0], w.m[0][1], w.m[1][1], w.m[0][2] * elevation + w.t[0], w.m[1][2] * elevation + w.t[1]};
}

Affine3 InsertTransform(const cad::InsertGeom& insert, const TAcadPoint& normal, const TAcadPoint& block_base) {
    Vec3 base = ToVec3(block_base);
    Vec3 scale = ToVec3(insert.scale);
    Vec3 at = ToVec3(insert.insertion);
    double r = insert.rotation_deg * kPiDouble / 180.0;
    double c = std::cos(r), s = std::sin(r);
    // Within the insert's object coordinates: shift the base to the origin, scale, rotate, move.
    Affine3 local;
    local.m[0][0] = c * scale.x;
    local.m[0][1] = -s * scale.y;
    local.m[0][2] = 0;
    local.m[1][0] = s * scale.x;
    local.m[1][1] = c * scale.y;
    local.m[1][2] = 0;
    local.m[2][0] = 0;
    local.m[2][1] = 0;
    local.m[2][2] = scale.z;
    // The base must pass through scale and rotation before it is subtracted, or it would miss the
    // insertion point. With base x 10, scale 2, no rotation and insertion x 100, t[0] is 80 and
    // the base lands at 20 + 80 = 100.
    Vec3 moved_base = local.ApplyLinear(base);
    local.t[0] = at.x - moved_base.x;
    local.t[1] = at.y - moved_base.y;
    local.t[2] = at.z - moved_base.z;
    return Compose(OcsToWcs(normal), local);
}

std::optional<BulgeArc> ArcFromBulge(Point2 from, Point2 to, double bulge) {
    double dx = to.x - from.x, dy = to.y - from.y;
    double chord = std::hypot(dx, dy);
    // A zero chord has no direction to bisect and a zero bulge would divide by zero below, so both
    // return no arc.
    if (bulge == 0 || !std::isfinite(bulge) || chord == 0) return std::nullopt;
    // The centre lies on the chord's perpendicular bisector, left of the chord for a positive bulge.
    double offset = (1 - bulge * bulge) / (4 * bulge);
    BulgeArc arc;
    // From (0,0) to (2,0) with bulge 1 the offset is 0, so the centre is (1,0), the radius 1 and
    // the sweep pi, a half circle.
    arc.center = {(from.x + to.x) / 2 - dy * offset, (from.y + to.y) / 2 + dx * offset};
    arc.radius = std::hypot(from.x - arc.center.x, from.y - arc.center.y);
    arc.start_rad = std::atan2(from.y - arc.center.y, from.x - arc.center.x);
    // The bulge is the tangent of a quarter of the sweep, so its sign carries over and the sweep
    // stays within a full turn either way.
    arc.sweep_rad = 4 * std::atan(bulge);
    return arc;
}

}  // namespace velsorn::gui
