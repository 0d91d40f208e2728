// Geometric primitives over TAcadPoint: plan distances, angles, intersections, bulges.
#pragma once

#include "core/point.h"

namespace velsorn {

TAcadPoint SetPoint(long double x, long double y, long double z);
// angle is a 64-bit real as stored by the callers; an angle of exactly 0 uses no trigonometry.
TAcadPoint PolarPoint(TAcadPoint base, double angle, long double distance);
long double Distance2D(TAcadPoint a, TAcadPoint b);
// Plan direction in [0, 2pi); coincident points give 3pi/2.
long double Angle2D(TAcadPoint from, TAcadPoint to);
// Crossing of p1-p2 with p3-p4; a crossing at p1 or p3 is not within the segments.
bool IntersectSegments(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3, TAcadPoint p4, bool bounded, TAcadPoint& out);

struct ArcFromBulge {
    TAcadPoint center;
    long double radius = 0;
    long double start = 0;  // radians, the arc runs counter-clockwise from start to end
    long double end = 0;
};
ArcFromBulge BulgeToArc(TAcadPoint p1, TAcadPoint p2, long double bulge);

bool IsPointOnSegment(TAcadPoint p, TAcadPoint a, TAcadPoint b);
bool AreCollinear(TAcadPoint a, TAcadPoint b, TAcadPoint c, TAcadPoint d);
// AreCollinear's answer when the distances of c and d from the line a-b settle it without its
// arctangents: 1 (true) or 0 (false); -1 when only AreCollinear can tell. AreCollinear measures
// those distances through directions that Angle2D snaps onto an axis within kCoincide of it; the
// snap and the rounding are bounded, and only a distance farther than that bound from the
// tolerance is decided here.
int CollinearByDistance(TAcadPoint a, TAcadPoint b, TAcadPoint c, TAcadPoint d);
// Writes the farthest pair into out1, out2 (untouched when every distance is 0).
void FarthestPair(TAcadPoint p0, TAcadPoint p1, TAcadPoint p2, TAcadPoint p3, TAcadPoint& out1, TAcadPoint& out2);
TAcadPoint ScalePoint(TAcadPoint p, long double factor);
TAcadPoint MultiplyPoints(TAcadPoint a, TAcadPoint b);
TAcadPoint AddPoints(TAcadPoint a, TAcadPoint b);
bool SamePoint2D(TAcadPoint a, TAcadPoint b, long double tol);
bool SamePoint3D(TAcadPoint a, TAcadPoint b, long double tol);
long long RoundToInt(long double x);

}  // namespace velsorn
