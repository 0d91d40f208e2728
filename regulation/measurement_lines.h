// The lines a shadow regulation measures along: the deemed boundary (the site outline moved out
// across roads, waterways and railways) and the closed lines at fixed true distances outside it,
// with a walk along those lines by length.
#pragma once

#include <vector>

#include "core/point.h"
#include "regulation/site.h"
#include "sun/boundary_offset.h"
#include "sun/point_shadow.h"

namespace velsorn {

// How far (drawing units) an edge's boundary moves outward: half the width up to 10 m, the width
// less 5 m beyond; nothing for a neighbour.
long double EdgeRelaxation(const SiteEdge& edge);

// The site outline with every edge moved out by its relaxation, counter-clockwise; neighbouring
// edges are extended to meet the moved ones.
std::vector<TAcadPoint> DeemedBoundary(const Site& site);

// 0 inside the polygon, otherwise the distance to it.
long double DistanceToPolygon(const std::vector<TAcadPoint>& polygon, long double x, long double y);
bool PolygonHolds(const std::vector<TAcadPoint>& polygon, long double x, long double y);
long double PolygonArea(const std::vector<TAcadPoint>& polygon);  // signed, counter-clockwise positive

// The closed lines at `distance` outside the polygon (round at outward corners).
std::vector<std::vector<OffsetVertex>> MeasurementLine(const std::vector<TAcadPoint>& polygon, long double distance);

// A closed loop of straight spans and arcs (bulges), walked by length.
class LoopPath {
public:
    explicit LoopPath(const std::vector<OffsetVertex>& loop);
    long double Length() const { return total_; }
    // The point at length s from the first vertex (s taken round the loop).
    PlanPoint At(long double s) const;

private:
    struct Span {
        PlanPoint a, b, centre;
        bool arc = false;
        long double radius = 0, start = 0, sweep = 0, length = 0;
    };
    std::vector<Span> spans_;
    std::vector<long double> starts_;
    long double total_ = 0;
};

}  // namespace velsorn
