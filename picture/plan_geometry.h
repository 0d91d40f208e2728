// Plan-view geometry shared by the painter and the extents: 2-D and 3-D affine maps, the
// object coordinate system of planar entities, block insertion and polyline bulges.
#pragma once

#include <optional>

#include "cad/drawing.h"

namespace velsorn::gui {

struct Point2 {
    double x = 0, y = 0;
};

// x' = a*x + c*y + e, y' = b*x + d*y + f (the element order of QTransform).
struct Affine2 {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point2 Apply(Point2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};
// The map that applies inner first, then outer.
Affine2 Compose(const Affine2& outer, const Affine2& inner);
Affine2 Translate2(double x, double y);
Affine2 Rotate2(double degrees);
Affine2 Scale2(double sx, double sy);

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 ToVec3(const TAcadPoint& p);

struct Affine3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
    Vec3 Apply(Vec3 p) const;
    Vec3 ApplyLinear(Vec3 v) const;  // directions: no translation
};
Affine3 Compose(const Affine3& outer, const Affine3& inner);

// The object coordinate system of a planar entity with the given extrusion direction.
Affine3 OcsToWcs(const TAcadPoint& normal);
// Plan view (x, y of the world) of the plane z = elevation of a frame mapped by to_world.
Affine2 PlaneToPlan(const Affine3& to_world, double elevation);
// Block coordinates to the coordinates of the space holding the insert.
Affine3 InsertTransform(const cad::InsertGeom& insert, const TAcadPoint& normal, const TAcadPoint& block_base);

// The circular arc a polyline bulge puts between two vertices; none when the segment is straight.
struct BulgeArc {
    Point2 center;
    double radius = 0;
    double start_rad = 0;
    double sweep_rad = 0;  // positive counter-clockwise
};
std::optional<BulgeArc> ArcFromBulge(Point2 from, Point2 to, double bulge);

}  // namespace velsorn::gui
